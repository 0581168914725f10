// adbtool run as a program: output, exit status and the one-line messages.
#include "core/index_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class AdbTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("adbtool-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        db_ = (dir_ / "api.adb").string();
        IndexFile file;
        ASSERT_TRUE(file.open(db_));
        for (const auto& [key, text] : kRecords) ASSERT_EQ(file.put(key, text), IndexFile::PutStatus::Ok);
        file.close();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool with the arguments and the given standard input.
    Result run(const std::vector<std::string>& args, const std::string& input = "") {
        const fs::path in = dir_ / "stdin", out = dir_ / "stdout", err = dir_ / "stderr";
        std::ofstream(in, std::ios::binary) << input;
        const std::string program = std::string(QUILL_BIN_DIR) + "/adbtool";
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        Result r;
        int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return r;
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    // A failure says why in exactly one line.
    static void expectOneLine(const Result& r) {
        EXPECT_TRUE(r.err.starts_with("adbtool: ")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.err.ends_with("\n")) << r.err;
    }

    const std::vector<std::pair<std::string, std::string>> kRecords = {
        {"justcoloring",
         "[@Key]justcoloring\n[@Function]does nothing\n[@Version]Ver0.0\n[@Includes]<example.h>\n"
         "[@Arg]int@@the result\n[@Arg]int@dummy@dummy argument\n[@Failtest]NULL==\n"},
        {"CWnd::Create", "[@Key]CWnd::Create\n[@Includes]<afxwin.h>   <b.h>\n[@Arg]BOOL@@\n[@Arg]LPCSTR@cls@\n"
                         "[@Or]NULL default class\n[@Arg]DWORD@style@\n"},
        {"CreateWindow", "[@Key]CreateWindow\n[@Errors]kept\n[@note]typo\n[@Arg]HWND@@\n"},
        {"createwindow", "[@Key]createwindow\n[@Includes]no includes\n"},
        {"Create", "[@Key]Create\n"},
    };
    fs::path dir_;
    std::string db_;
};

TEST_F(AdbTool, KeysInKeyOrder) {
    Result r = run({"keys", db_});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Create\nCWnd::Create\nCreateWindow\ncreatewindow\njustcoloring\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(AdbTool, ReadingCommands) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {{"show", "", "CreateWindow"}, 0, "[@Key]CreateWindow\n[@Errors]kept\n[@note]typo\n[@Arg]HWND@@\n"},
        {{"show", "", "Create"}, 0, "[@Key]Create\n"},
        {{"canon", "", "justcoloring"},
         0,
         "[@Key]justcoloring\n[@Version]Ver0.0\n[@Function]does nothing\n[@Failtest]NULL==\n"
         "[@Includes]<example.h>\n[@Arg]int@@the result\n[@Arg]int@dummy@dummy argument\n"},
        {{"canon", "", "Create"}, 0, "[@Key]Create\n[@Arg]void@@\n"},
        {{"includes", "", "CWnd::Create"}, 0, "#include <afxwin.h>\r\n#include <b.h>\r\n"},
        {{"includes", "", "createwindow"}, 0, ""},
        {{"call", "", "justcoloring"}, 0, "justcoloring(dummy);\n"},
        {{"call", "", "justcoloring", "--type", "x", "--cast", "--prefix"}, 0, "::justcoloring((int)x);\n"},
        {{"call", "", "justcoloring", "--cast"}, 0, "justcoloring((int));\n"},
        {{"call", "", "justcoloring", "--type", "ab", "--left", "--backspace", "--end", "--type", "c"},
         0,
         "justcoloring(bc);\n"},
        {{"call", "", "justcoloring", "--type", "abc", "--home", "--delete", "--right", "--type", "-", "--test"},
         0,
         "if(NULL==justcoloring(b-c))\n"},
        {{"call", "", "CWnd::Create", "--choose", "NULL", "--slot", "2", "--type", "0", "--prefix"},
         0,
         "CWnd::Create(NULL,0);\n"},
        {{"call", "", "Create"}, 0, "Create();\n"},
        {{"show", "", "Missing"}, 1, ""},
        {{"canon", "", "Missing"}, 1, ""},
        {{"includes", "", "create"}, 1, ""},
        {{"call", "", "Missing", "--cast"}, 1, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args[1] = db_;
        Result r = run(args);
        SCOPED_TRACE(args[0] + " " + args[2]);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        if (c.status == 0) {
            if (args[2] != "CreateWindow") { EXPECT_EQ(r.err, ""); }
        } else {
            expectOneLine(r);
        }
    }
}

TEST_F(AdbTool, CanonKeepsUnknownTagsAndSaysWhere) {
    Result r = run({"canon", db_, "CreateWindow"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[@Key]CreateWindow\n[@Errors]kept\n[@note]typo\n[@Arg]HWND@@\n");
    EXPECT_NE(r.err.find("[@note] on line 3"), std::string::npos) << r.err;
}

TEST_F(AdbTool, PutStoresAndRmRemoves) {
    const std::string record = "[@Key]CWnd::Show\r\n[@Arg]BOOL@@\r\n[@Arg]int@cmd@\r\n";
    Result put = run({"put", db_}, record);
    EXPECT_EQ(put.status, 0) << put.err;
    EXPECT_EQ(run({"show", db_, "CWnd::Show"}).out, record);
    EXPECT_EQ(run({"call", db_, "CWnd::Show", "--type", "SW_HIDE"}).out, "Show(SW_HIDE);\n");

    // A replaced record: the new text, the same keys.
    EXPECT_EQ(run({"put", db_}, "[@Key]Create\n[@Function]new\n").status, 0);
    EXPECT_EQ(run({"show", db_, "Create"}).out, "[@Key]Create\n[@Function]new\n");
    EXPECT_EQ(run({"keys", db_}).out, "Create\nCWnd::Create\nCreateWindow\ncreatewindow\njustcoloring\nCWnd::Show\n");

    Result rm = run({"rm", db_, "Create"});
    EXPECT_EQ(rm.status, 0) << rm.err;
    EXPECT_EQ(run({"show", db_, "Create"}).status, 1);
    Result again = run({"rm", db_, "Create"});
    EXPECT_EQ(again.status, 1);
    expectOneLine(again);
}

TEST_F(AdbTool, PutRefusesWhatDoesNotParse) {
    struct Case {
        const char* what;
        std::string record;
        std::string says;
    };
    const Case cases[] = {
        {"no key", "[@Function]f\n", "no [@Key]"},
        {"an empty key", "[@Key]\n[@Function]f\n", "empty"},
        {"an unknown tag", "[@Key]Foo\n[@Arg]int@@\n[@arg]int@x@\n", "[@arg] on line 3"},
        {"too long a key", "[@Key]" + std::string(300, 'k') + "\n", "299"},
        {"more arguments than a call holds", [] {
             std::string t = "[@Key]Foo\n";
             for (int i = 0; i < 80; ++i) t += "[@Arg]int@p@\n";
             return t;
         }(), "79"},
    };
    const std::string before = slurp(db_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = run({"put", db_}, c.record);
        EXPECT_EQ(r.status, 2);
        expectOneLine(r);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(slurp(db_), before);
}

TEST_F(AdbTool, MissingAndDamagedDatabases) {
    const std::string missing = (dir_ / "none.adb").string();
    const std::string damaged = (dir_ / "bad.adb").string();
    std::ofstream(damaged, std::ios::binary) << std::string("\x10\x00\x00\x00\xff\x00\x00\x00junk", 12);
    const std::vector<std::vector<std::string>> cases = {
        {"keys", missing},           {"show", missing, "Create"}, {"canon", missing, "Create"},
        {"includes", missing, "Create"}, {"call", missing, "Create"}, {"rm", missing, "Create"},
        {"keys", damaged},           {"show", damaged, "Create"}, {"rm", damaged, "Create"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        Result r = run(args);
        EXPECT_EQ(r.status, 2);
        expectOneLine(r);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(fs::file_size(damaged), 12u);
}

TEST_F(AdbTool, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"list", db_},
        {"keys"},
        {"keys", db_, "extra"},
        {"show", db_},
        {"put", db_, "Create"},
        {"call", db_},
        {"call", db_, "justcoloring", "--bogus"},
        {"call", db_, "justcoloring", "--type"},
        {"call", db_, "justcoloring", "--slot", "x"},
        {"call", db_, "justcoloring", "--slot", "-1"},
        {"call", db_, "justcoloring", "--slot", "2"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        Result r = run(args);
        EXPECT_EQ(r.status, 2);
        expectOneLine(r);
        EXPECT_EQ(r.out, "");
    }
    Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: adbtool keys DB\n"));
}

}  // namespace
