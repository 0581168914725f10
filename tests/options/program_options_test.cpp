/*
 * Checks the standard --help and --version answers at two levels. The ProgramOptionsText cases
 * call the text and parsing functions in this process, while the ProgramOptionsTest cases start
 * real programs through run and compare the exit status and both output streams. The fixture gives
 * each test a fresh scratch folder that also serves as the programs' home, and a program that
 * cannot start or never ends comes back as an ordinary Result that fails the comparison.
 */
#include "core/program_options.h"
#include "program_run.h"
#include "wait_and_read.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A status of -1 means run got no exit status at all; err then holds the reason, which most checks
// print when they fail.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) { return quilltest::readFile(path.string()); }

// Splits QUILL_PROGRAMS at its commas and skips empty pieces. For "ab,,c" the pieces start at 0, 3
// and 4: "ab" is kept, the empty one at 3 is dropped, and "c" ends at the list's size because no
// comma follows.
std::vector<std::string> builtPrograms() {
    std::vector<std::string> names;
    std::string list = QUILL_PROGRAMS;
    for (std::size_t at = 0; at < list.size();) {
        std::size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        if (comma > at) names.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    return names;
}

class ProgramOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart; the folder is
        // cleared first because an earlier process with the same id may have left files.
        dir_ = fs::temp_directory_path() / ("quill-options-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs a built program in the scratch folder, with no display to reach,
    // standard output going to `out` (a file of its own unless given).
    Result run(const std::string& name, const std::vector<std::string>& args, const std::string& out = "") {
        quilltest::ProgramRun how;
        how.args = args;
        how.ownEnvironment = true;
        how.workFolder = dir_.string();
        how.outputFile = out;
        how.timeoutMs = 20000;
        how.environment = {"QUILLERY_DISPLAY=headless", "HOME=" + dir_.string(),
                           "XDG_CONFIG_HOME=" + (dir_ / "config").string(), "XDG_RUNTIME_DIR=" + dir_.string(),
                           "PATH=/usr/bin:/bin"};
        // Sanitizer settings are handed on from the test's own environment, as the list above does
        // not include them.
        if (const char* asan = std::getenv("ASAN_OPTIONS")) how.environment.push_back(std::string("ASAN_OPTIONS=") + asan);
        const std::string program = quilltest::builtProgram(name);
        const quilltest::ProgramOutcome ran = quilltest::runProgram(program, how);
        if (!ran.started) return {-1, "", "cannot start " + program};
        // A program that takes the option for something else and opens a
        // window would never end: it is stopped and the case fails.
        if (ran.timedOut) return {-1, "", name + " did not end within 20 s"};
        return {ran.shellStatus(), ran.out, ran.err};
    }

    fs::path dir_;
};

// The usage text here has no final newline, yet the expected text still has a blank line between
// it and the summary.
TEST(ProgramOptionsText, HelpHoldsUsageSummaryAndBothOptions) {
    const std::string text =
        helpText({"sample", "Does one thing.", "usage: sample FILE\nsecond line"});
    EXPECT_EQ(text,
              "usage: sample FILE\nsecond line\n\nDoes one thing.\n\n"
              "  --help     show this help and end\n"
              "  --version  show the version and end\n\n"
              "The manual page tells more: man sample\n");
    EXPECT_EQ(versionText("sample"), std::string("sample (Quillery) ") + QUILL_EXPECTED_VERSION + "\n");
}

TEST(ProgramOptionsText, OnlyALoneExactOptionIsAnswered) {
    const ProgramHelp help{"sample", "Does one thing.", "usage: sample FILE\n"};
    struct Case {
        std::vector<const char*> argv;
    };
    const Case cases[] = {
        {{"sample"}},
        {{"sample", "--HELP"}},
        {{"sample", "-help"}},
        {{"sample", "--help", "x.adb"}},
        {{"sample", "x.adb", "--version"}},
        {{"sample", "./--help"}},
        {{"sample", "--version="}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = c.argv;
        argv.push_back(nullptr);
        // Neither 0 nor 1, so a status written despite the refusal would show up in the check
        // below.
        int status = 7;
        EXPECT_FALSE(answerStandardOption(static_cast<int>(c.argv.size()), argv.data(), help, status))
            << ::testing::PrintToString(c.argv);
        EXPECT_EQ(status, 7);
    }
}

TEST_F(ProgramOptionsTest, EveryProgramAnswersHelpAndVersionOnStandardOutput) {
    const std::vector<std::string> programs = builtPrograms();
    // With an empty list the loop would run no checks and the test would pass for nothing.
    ASSERT_FALSE(programs.empty());
    for (const std::string& name : programs) {
        SCOPED_TRACE(name);
        Result help = run(name, {"--help"});
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_EQ(help.err, "");
        EXPECT_TRUE(help.out.starts_with("usage: " + name)) << help.out;
        EXPECT_NE(help.out.find("  --version  show the version and end\n"), std::string::npos) << help.out;
        EXPECT_TRUE(help.out.ends_with("man " + name + "\n")) << help.out;

        Result version = run(name, {"--version"});
        EXPECT_EQ(version.status, 0) << version.err;
        EXPECT_EQ(version.err, "");
        EXPECT_EQ(version.out, name + " (Quillery) " + QUILL_EXPECTED_VERSION + "\n");

        // An answer that cannot be written is a failure, not a silent 0.
        Result full = run(name, {"--version"}, "/dev/full");
        // On Linux /dev/full opens normally but fails each write for lack of space. Buffered
        // output may meet that error only when it is flushed, so a program has to check the flush
        // as well to end with 1.
        EXPECT_EQ(full.status, 1) << full.err;
    }
}

TEST_F(ProgramOptionsTest, ConvertersStillTakeAnyOtherSingleArgumentAsTheirDatabase) {
    // A database whose name looks like an option is reached as a path.
    {
        // The enclosing block closes the stream, so the text is on disk before encanter starts.
        std::ofstream text(dir_ / "--help.txt", std::ios::binary);
        text << "[@Key]Beep\n[@Return]void\n[@EOF]\n";
    }
    Result made = run("encanter", {"./--help"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fs::exists(dir_ / "--help.adb"));
    // With the source gone, the comparison below can only read what decanter wrote back.
    fs::remove(dir_ / "--help.txt");
    Result back = run("decanter", {"./--help.adb"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(slurp(dir_ / "--help.txt"), "[@Key]Beep\n[@Return]void\n[@EOF]\n");

    // Two arguments are still a usage error for both, never an answer.
    for (const char* converter : {"encanter", "decanter"}) {
        Result wrong = run(converter, {"--help", "x.adb"});
        EXPECT_EQ(wrong.status, 1) << converter;
        EXPECT_EQ(wrong.out, "") << converter;
    }
}

}  // namespace
