// adbtool run as a program: output, exit status and the one-line messages.
#include "core/index_file.h"
#include "program_run.h"
#include "wait_and_read.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <map>
#include <set>
#include <thread>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The status starts at -1, so a Result that nobody filled cannot pass for a successful exit.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) { return quilltest::readFile(path.string()); }

// Gives each test its own folder and a database holding kRecords. The folder name joins the
// process id and the test name, so test processes running side by side do not share files.
class AdbTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("adbtool-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would bring its old files into this
        // test.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        db_ = (dir_ / "api.adb").string();
        IndexFile file;
        ASSERT_TRUE(file.open(db_));
        for (const auto& [key, text] : kRecords) ASSERT_EQ(file.put(key, text), IndexFile::PutStatus::Ok);
        // Closed here so that the tool, a separate process, opens a finished file.
        file.close();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool with the arguments and the given standard input.
    Result run(const std::vector<std::string>& args, const std::string& input = "") {
        return runProgram("adbtool", args, input);
    }

    // Runs one of our programs; safe from several threads at once.
    Result runProgram(const std::string& name, const std::vector<std::string>& args, const std::string& input = "") {
        const quilltest::ProgramOutcome ran =
            quilltest::runProgram(quilltest::builtProgram(name), args, input);
        return {ran.exitStatus, ran.out, ran.err};
    }

    // A failure says why in exactly one line.
    static void expectOneLine(const Result& r) {
        EXPECT_TRUE(r.err.starts_with("adbtool: ")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.err.ends_with("\n")) << r.err;
    }

    // Listed out of key order on purpose of no test's convenience: KeysInKeyOrder relies on the
    // index to sort them. Two keys differ only in letter case, and one contains a class name.
    // PutOnAFullDiskKeepsTheDatabase counts its filler records from the size of this list.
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
    // The expected order compares the name after "::" without regard to case: CWnd::Create follows
    // Create and precedes CreateWindow. Of two names that differ only in case, the one with the
    // capital comes first.
    EXPECT_EQ(r.out, "Create\nCWnd::Create\nCreateWindow\ncreatewindow\njustcoloring\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(AdbTool, ReadingCommands) {
    struct Case {
        std::vector<std::string> args;
        // 0 is success and 1 a key that is not in the database. The later tests expect 2 for usage
        // errors, refused records and files that cannot be used.
        int status;
        std::string out;
    };
    // The editing options act in the order given. For "ab", left and backspace delete the a, then
    // end and "c" give "bc". For "abc", home and delete leave "bc", right steps past the b, and
    // "-" gives "b-c"; --test then wraps the call in the record's [@Failtest] text. Looking up
    // "create" fails although "Create" exists, so keys match by exact letter case.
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
        // The database path is known only at run time, so the second argument of each case is
        // replaced here.
        args[1] = db_;
        Result r = run(args);
        SCOPED_TRACE(args[0] + " " + args[2]);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        if (c.status == 0) {
            // The CreateWindow record holds the tag [@note], which can draw a remark on standard
            // error even when the command succeeds. CanonKeepsUnknownTagsAndSaysWhere checks that
            // remark.
            if (args[2] != "CreateWindow") {
                EXPECT_EQ(r.err, "");
            }
        } else {
            expectOneLine(r);
        }
    }
}

TEST_F(AdbTool, CanonKeepsUnknownTagsAndSaysWhere) {
    Result r = run({"canon", db_, "CreateWindow"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[@Key]CreateWindow\n[@Errors]kept\n[@note]typo\n[@Arg]HWND@@\n");
    // Lines count from 1 at the key line: [@Key] is 1, [@Errors] 2 and [@note] 3. The remark goes
    // to standard error, so the canonical text on standard output stays usable by itself.
    EXPECT_NE(r.err.find("[@note] on line 3"), std::string::npos) << r.err;
}

TEST_F(AdbTool, PutStoresAndRmRemoves) {
    const std::string record = "[@Key]CWnd::Show\r\n[@Arg]BOOL@@\r\n[@Arg]int@cmd@\r\n";
    Result put = run({"put", db_}, record);
    EXPECT_EQ(put.status, 0) << put.err;
    // Stored with its lines ended as the text export reads them back.
    EXPECT_EQ(run({"show", db_, "CWnd::Show"}).out, "[@Key]CWnd::Show\n[@Arg]BOOL@@\n[@Arg]int@cmd@\n");
    // Without --prefix the class name is left out of the call; the reading cases show CWnd::Create
    // keeping it when the option is given.
    EXPECT_EQ(run({"call", db_, "CWnd::Show", "--type", "SW_HIDE"}).out, "Show(SW_HIDE);\n");

    // A replaced record: the new text, the same keys.
    EXPECT_EQ(run({"put", db_}, "[@Key]Create\n[@Function]new\n").status, 0);
    EXPECT_EQ(run({"show", db_, "Create"}).out, "[@Key]Create\n[@Function]new\n");
    // Create is listed once after being replaced, and CWnd::Show sorts by "Show", which puts it
    // after justcoloring.
    EXPECT_EQ(run({"keys", db_}).out, "Create\nCWnd::Create\nCreateWindow\ncreatewindow\njustcoloring\nCWnd::Show\n");

    Result rm = run({"rm", db_, "Create"});
    EXPECT_EQ(rm.status, 0) << rm.err;
    EXPECT_EQ(run({"show", db_, "Create"}).status, 1);
    // Removing a key a second time counts as a missing key, status 1, not as a failure of the
    // database.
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
    // The sizes sit just past the limits named in the messages: a key of 300 characters against
    // 299, and 30000 filler characters that the key line and tag push over 30000. The NUL record
    // passes its length, 10 + 11 + 4 = 25, because a string built from the bare literal would stop
    // at the NUL.
    const Case cases[] = {
        {"no key", "[@Function]f\n", "no [@Key]"},
        {"an empty key", "[@Key]\n[@Function]f\n", "empty"},
        {"an unknown tag", "[@Key]Foo\n[@Arg]int@@\n[@arg]int@x@\n", "[@arg] on line 3"},
        {"too long a key", "[@Key]" + std::string(300, 'k') + "\n", "299"},
        {"more arguments than a call holds", [] {
             // Builds 80 argument lines, for a message that must name 79.
             std::string t = "[@Key]Foo\n";
             for (int i = 0; i < 80; ++i) t += "[@Arg]int@p@\n";
             return t;
         }(), "79"},
        // Each of these would come back from an export as other records.
        {"a second key line", "[@Key]Foo\n[@Function]f\n[@Key]Bar\n", "second [@Key] line (line 3)"},
        {"a second key line after a CR", "[@Key]Foo\r[@Key]Bar", "second [@Key] line (line 2)"},
        {"an end line", "[@Key]Foo\n[@EOF]\n[@Function]f\n", "[@EOF] line (line 2)"},
        {"text before the key line", "[@Function]f\n[@Key]Foo\n", "does not begin with its [@Key] line"},
        {"longer than the converter takes", "[@Key]Foo\n[@Function]" + std::string(30000, 'x') + "\n",
         "the limit is 30000"},
        {"far longer", "[@Key]Foo\n[@Function]" + std::string(1 << 20, 'x') + "\n", "limit of 30000"},
        {"a NUL", std::string("[@Key]Foo\n[@Function]a\0b\n", 25), "NUL"},
    };
    const std::string before = slurp(db_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = run({"put", db_}, c.record);
        EXPECT_EQ(r.status, 2);
        expectOneLine(r);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // One comparison after the loop is enough: no put was meant to succeed, so a change made by
    // one of them would show here.
    EXPECT_EQ(slurp(db_), before);
}

// What is stored is what is shown and exported: every line ended by a line
// feed, the last one too.
TEST_F(AdbTool, PutStoresEveryLineEndedByALineFeed) {
    // A lone CR ends a line just as LF and CRLF do, so "\r\r" leaves an empty line behind. A
    // missing last line end is added, but an empty line already there is neither dropped nor
    // doubled.
    const std::pair<std::string, std::string> cases[] = {
        {"[@Key]Alpha\n[@Function]first", "[@Key]Alpha\n[@Function]first\n"},
        {"[@Key]Alpha", "[@Key]Alpha\n"},
        {"[@Key]Alpha\r\n[@Function]x\r\n", "[@Key]Alpha\n[@Function]x\n"},
        {"[@Key]Alpha\r[@Function]x\r\r", "[@Key]Alpha\n[@Function]x\n\n"},
        {"[@Key]Alpha\n[@Function]x\n\n", "[@Key]Alpha\n[@Function]x\n\n"},
    };
    for (const auto& [given, stored] : cases) {
        SCOPED_TRACE(given);
        Result put = run({"put", db_}, given);
        ASSERT_EQ(put.status, 0) << put.err;
        EXPECT_EQ(run({"show", db_, "Alpha"}).out, stored);
    }
    // The record after it stays its own record through an export and back.
    ASSERT_EQ(run({"put", db_}, "[@Key]Alpha\n[@Function]first").status, 0);
    ASSERT_EQ(run({"put", db_}, "[@Key]Beta\n[@Function]second\n").status, 0);
    // decanter writes the text export and encanter builds the database from it again. Had Alpha's
    // last line stayed open, Beta's key line would have been joined to it in the export and Beta
    // lost as a record.
    ASSERT_EQ(runProgram("decanter", {db_}).status, 0);
    ASSERT_EQ(runProgram("encanter", {db_}).status, 0);
    EXPECT_EQ(run({"show", db_, "Alpha"}).out, "[@Key]Alpha\n[@Function]first\n");
    EXPECT_EQ(run({"show", db_, "Beta"}).out, "[@Key]Beta\n[@Function]second\n");
}

// Writers at once lose nothing: two loops of puts and a loop of readers, all
// real processes on one database. Every put that said it was done is there
// at the end, and no reader ever meets a damaged file or sees a key go.
TEST_F(AdbTool, ConcurrentWritersAndReadersLoseNothing) {
    constexpr int kPuts = 1000;
    // Atomic because the reader thread polls it while the main thread clears it.
    std::atomic<bool> writing{true};
    // Each writer appends to its own lists and the reader to failures[2], so no lock is needed.
    // The main thread looks at them after the joins.
    std::vector<std::string> stored[2];
    std::vector<std::string> failures[3];
    auto writer = [&](int w) {
        for (int i = 0; i < kPuts; ++i) {
            // Enough keys to grow the index many times, so moves and in-place
            // rewrites both happen under the readers.
            const std::string key = "W" + std::to_string(w) + "_" + std::to_string(i);
            Result r = run({"put", db_}, "[@Key]" + key + "\n[@Function]from writer " + std::to_string(w) + "\n");
            if (r.status == 0)
                stored[w].push_back(key);
            else
                failures[w].push_back(key + ": " + r.err);
        }
    };
    std::size_t reads = 0;
    // Lists the keys over and over and compares each listing with the previous one. The writers
    // only add keys, so a key that was seen once and is absent later has been lost.
    auto reader = [&] {
        std::set<std::string> seen;
        while (writing) {
            Result r = run({"keys", db_});
            ++reads;
            if (r.status != 0) {
                failures[2].push_back("keys: " + r.err);
                // Leaves seen untouched, so the next good listing is compared with the last good
                // one.
                continue;
            }
            std::set<std::string> now;
            std::size_t at = 0;
            // Cuts the output at its line feeds; text after the last one would not be taken as a
            // key.
            for (std::size_t lf; (lf = r.out.find('\n', at)) != std::string::npos; at = lf + 1)
                now.insert(r.out.substr(at, lf - at));
            for (const std::string& key : seen)
                if (!now.count(key)) failures[2].push_back("lost " + key);
            seen = std::move(now);
            if (!seen.empty()) {
                // The growing read count moves the choice through the set, so different keys are
                // shown while the index changes.
                const std::string& some = *std::next(seen.begin(), static_cast<std::ptrdiff_t>(reads % seen.size()));
                Result shown = run({"show", db_, some});
                if (shown.status != 0 || !shown.out.starts_with("[@Key]" + some + "\n"))
                    failures[2].push_back("show " + some + ": " + shown.err);
            }
        }
    };
    std::thread first(writer, 0), second(writer, 1), third(reader);
    first.join();
    second.join();
    // Cleared after both writers have finished and before the reader is joined; the reader's loop
    // would not end otherwise.
    writing = false;
    third.join();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    for (const auto& list : failures) EXPECT_TRUE(list.empty()) << list.size() << " failures, first: " << list.front();
    EXPECT_GT(reads, 0u);
    Result all = run({"keys", db_});
    ASSERT_EQ(all.status, 0) << all.err;
    for (const auto& list : stored)
        for (const std::string& key : list) EXPECT_NE(all.out.find("\n" + key + "\n"), std::string::npos) << key;
    // Together with the empty failure lists this shows that all 2000 puts reported success.
    EXPECT_EQ(stored[0].size() + stored[1].size(), 2u * kPuts);
}

// Whatever database put makes, an export and an import give it back: the
// same keys with the same texts, and an export of the result that is the
// first export byte for byte. Records are generated from a fixed seed with
// the awkward parts mixed in: members, letter case, blanks, every kind of
// line end, no last line end, empty lines, marker-like text, replacements
// and removals.
TEST_F(AdbTool, ExportThenImportGivesBackWhatPutMade) {
    // The fixed seed makes a failure repeat on the next run of the same build.
    std::mt19937 random(20261225);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // Holds names that differ only in case, in one colon or two, or in blanks at either end, and
    // one with a byte outside ASCII. These are the spots where a text export could merge or alter
    // keys.
    const std::vector<std::string> names = {"Create", "create", "CWnd::Create", "CWnd:Create", " Lead", "trail ",
                                            "A::B::C", "x", "GetDC", "getdc", "\xe4rger", "Make Window"};
    // Several lines resemble the [@Key] and [@EOF] markers without being them: a blank or a letter
    // stands in front, or the tag goes on with other characters. An import that matched loosely
    // would split or cut off a record there.
    const std::vector<std::string> lines = {"[@Function]does it", "[@Arg]int@n@a number", "", "[@Or]NULL none",
                                            " [@Key]not a marker", "x[@EOF]", "[@Keyboard]", "\t tab", "[@Errors]kept",
                                            "[@Arg]HWND@@", "[@Includes]<windows.h>", "@@@", "[@EOFx"};
    const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
    std::map<std::string, bool> keys;
    for (int round = 0; round < 120; ++round) {
        std::string key = names[pick(names.size())];
        // About a third of the keys get a number from 0 to 49. The rest reuse the plain names, so
        // later rounds often replace an earlier record.
        if (pick(3) == 0) key += std::to_string(pick(50));
        if (pick(8) == 0 && keys.count(key)) {
            run({"rm", db_, key});
            continue;
        }
        std::string text = "[@Key]" + key;
        const std::size_t count = pick(6);
        // The line end goes before each added line, so the last line stays open unless the next
        // step closes it.
        for (std::size_t i = 0; i < count; ++i) text += ends[pick(ends.size())] + lines[pick(lines.size())];
        if (pick(2) == 0) text += ends[pick(ends.size())];
        // The result is not checked, since a generated record may be refused. The test concerns
        // whatever database the accepted puts leave.
        run({"put", db_}, text);
    }
    const std::string copy = (dir_ / "copy.adb").string();
    // The round trip runs on a copy, which leaves the original database out of reach of the
    // import.
    fs::copy_file(db_, copy);
    std::vector<std::pair<std::string, std::string>> before;
    {
        IndexFile file;
        ASSERT_TRUE(file.open(db_, IndexFile::Mode::ReadOnly));
        std::string key;
        // Starts the walk at the first key; next then supplies the keys one at a time until it
        // reports the end.
        file.rewind();
        while (file.next(key)) before.emplace_back(key, file.read(key).value_or("<none>"));
    }
    // Guards against an empty success: if nearly all the puts were refused, the comparison below
    // would prove little. The fixture's five records are part of this count.
    ASSERT_GT(before.size(), 20u);
    const std::string text = (dir_ / "copy.txt").string();
    Result exported = runProgram("decanter", {copy});
    ASSERT_EQ(exported.status, 0) << exported.err;
    // Read now because the second export writes to the same copy.txt.
    const std::string firstExport = slurp(text);
    Result imported = runProgram("encanter", {copy});
    ASSERT_EQ(imported.status, 0) << imported.err;
    std::vector<std::pair<std::string, std::string>> after;
    {
        // The inner block ends this IndexFile before decanter is run on the same copy again.
        IndexFile file;
        ASSERT_TRUE(file.open(copy, IndexFile::Mode::ReadOnly));
        std::string key;
        file.rewind();
        while (file.next(key)) after.emplace_back(key, file.read(key).value_or("<none>"));
    }
    // Compares vectors, so the order of the keys must survive as well as their texts.
    EXPECT_EQ(after, before);
    ASSERT_EQ(runProgram("decanter", {copy}).status, 0);
    EXPECT_EQ(slurp(text), firstExport);
}

// A put whose write is refused part way (a file size limit stands in for a
// full disk) says why and leaves the database as it was, to the byte: when
// the record cannot be written, and when the record can but its index
// cannot (the 20th key grows the block, which goes to the end of the file).
TEST_F(AdbTool, PutOnAFullDiskKeepsTheDatabase) {
    {
        IndexFile file;
        ASSERT_TRUE(file.open(db_));
        // Starts at the five records of the fixture and adds Filler5 to Filler18, 14 records, for
        // 19 keys in all. The next new key is then the 20th.
        for (int i = kRecords.size(); i < 19; ++i) {
            const std::string key = "Filler" + std::to_string(i);
            ASSERT_EQ(file.put(key, "[@Key]" + key + "\n"), IndexFile::PutStatus::Ok);
        }
    }
    struct Case {
        const char* what;
        std::string record;
        std::uintmax_t room;  // bytes the file may grow by
        const char* says;
    };
    // The first record is 1022 bytes and cannot fit in the 100 allowed. The second is 12 bytes and
    // fits, so the limit is met when the index is written. The second case depends on the first
    // having failed: a stored Big would make Small the 21st key.
    const Case cases[] = {
        {"the record", "[@Key]Big\n[@Function]" + std::string(1000, 'b') + "\n", 100,
         "cannot be written: File too large"},
        {"the index", "[@Key]Small\n", 100, "the index cannot be written: File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = slurp(db_);
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit small = saved;
        // Lowers the soft limit alone. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        small.rlim_cur = before.size() + c.room;
        // Passing the limit raises SIGXFSZ, which by default ends the process. The tool inherits
        // the ignored signal along with the limit, so its write fails with "File too large" and it
        // can report that.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        Result r = run({"put", db_}, c.record);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // The limit and the handler are put back before the checks, so a failed check cannot leave
        // them in force for the tests that follow.
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(r.status, 2);
        expectOneLine(r);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(slurp(db_), before);
        // Beyond being unchanged, the file must still open and list its keys once the limit is
        // gone.
        EXPECT_EQ(run({"keys", db_}).status, 0);
    }
}

TEST_F(AdbTool, MissingAndDamagedDatabases) {
    const std::string missing = (dir_ / "none.adb").string();
    const std::string damaged = (dir_ / "bad.adb").string();
    // The length is given because the literal contains NULs. The temporary stream closes at the
    // end of the statement, so the file is complete before the tool opens it.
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
    // Neither the reading commands nor rm may create a database by opening a path that does not
    // exist.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(fs::file_size(damaged), 12u);
}

// A folder, FIFO or device named as the database is refused by every
// command in one line saying what it is; nothing waits, nothing is made.
TEST_F(AdbTool, SpecialFilesAreNoDatabase) {
    const std::string folder = (dir_ / "folder.adb").string();
    const std::string fifo = (dir_ / "fifo.adb").string();
    const std::string device = (dir_ / "null.adb").string();
    fs::create_directory(folder);
    // Opening a FIFO for reading normally waits for a writer, and none comes here. A tool that
    // simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link gives the device a name inside the test folder. The expected message carries the
    // link's path, while the kind is that of its target.
    fs::create_symlink("/dev/null", device);
    const std::pair<std::string, std::string> specials[] = {
        {folder, "is a folder"}, {fifo, "is a FIFO"}, {device, "is a device"}};
    for (const auto& [path, kind] : specials) {
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"keys", path}, {"show", path, "Create"}, {"put", path}, {"rm", path, "Create"}}) {
            SCOPED_TRACE(args[0] + " " + path);
            // The same input goes to the four commands; put is the one that takes its record from
            // there.
            Result r = run(args, "[@Key]Create\n");
            EXPECT_EQ(r.status, 2);
            expectOneLine(r);
            EXPECT_NE(r.err.find(path + ": " + kind + ", not a database"), std::string::npos) << r.err;
        }
    }
    EXPECT_TRUE(fs::is_directory(folder));
    // Shows that no command created a file inside the folder it was given.
    EXPECT_TRUE(fs::is_empty(folder));
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    // The device node must still be a character device, not an ordinary file put in its place.
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

TEST_F(AdbTool, UsageErrors) {
    // The --slot cases differ in kind: "x" and "-1" are not valid slot numbers, while "2" is well
    // formed but beyond the single parameter of justcoloring. The reading cases use slot 2 on
    // CWnd::Create, which has two.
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
        // Prints the whole list, since the first case has no arguments and args[0] would not
        // exist.
        SCOPED_TRACE(::testing::PrintToString(args));
        Result r = run(args);
        EXPECT_EQ(r.status, 2);
        expectOneLine(r);
        EXPECT_EQ(r.out, "");
    }
    // Help that was asked for is a success and goes to standard output, unlike the errors above,
    // which must leave it empty.
    Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: adbtool keys DB\n"));
}

}  // namespace
