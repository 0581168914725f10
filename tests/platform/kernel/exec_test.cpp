/*
 * Starts a real probe program through WinExec and LoadModule and compares the report it writes
 * with the arguments, show command, signal state and startup id it should have received. The
 * fixture hands the probe two paths through the environment: one for the report, one whose
 * appearance lets it end. A run goes from start to track, probeOutput and release, and then polls
 * the exit descriptor and reaps until the module's usage is 0. Results below 32 are error codes,
 * not instances, and are not waited for.
 */
#include "platform/context.h"
#include "platform/kernel/kernel.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Starts the probe program and lets it end on request.
class StartPrograms : public ::testing::Test {
protected:
    // The started program inherits these variables, so both must be set before a start.
    void SetUp() override {
        setenv("QUILL_PROBE_OUT", dir.file("probe.out").c_str(), 1);
        setenv("QUILL_PROBE_RELEASE", dir.file("release").c_str(), 1);
    }
    // The release file must exist before the wait, or a probe left running by a failed assertion
    // would keep the wait going to its limit. The context is reset last, after the started
    // programs have been reaped.
    void TearDown() override {
        release();
        unsetenv("QUILL_PROBE_OUT");
        unsetenv("QUILL_PROBE_RELEASE");
        waitForAllToEnd();
        platform::resetContext();
    }
    void release() { TempFolder::write(dir.file("release"), ""); }
    // Nothing is left running or unreaped after a test.
    void waitForAllToEnd() {
        for (HINSTANCE instance : started_) waitUntilEnded(instance);
    }
    // Remembers only real instances, since an error code below 32 leaves nothing to wait for. It
    // returns its argument so that a start can be wrapped in place.
    HINSTANCE track(HINSTANCE instance) {
        if (instance.value >= 32) started_.push_back(instance);
        return instance;
    }
    // What the probe wrote, once it has written it.
    std::string probeOutput() {
        std::string path = dir.file("probe.out");
        for (int i = 0; i < 1000; ++i) {
            std::string text = TempFolder::read(path);
            // The probe writes the sigpipe line last, so a file without it is still being written
            // and is read again after 10 ms. After 1000 tries, about ten seconds, an empty string
            // comes back and the caller's comparison fails.
            if (text.find("sigpipe=") != std::string::npos) return text;
            poll(nullptr, 0, 10);
        }
        return {};
    }
    // Waits on the exit descriptor, as a message loop does, until the
    // module's usage drops to 0.
    bool waitUntilEnded(HINSTANCE instance) {
        for (int i = 0; i < 100; ++i) {
            pollfd fd{platform::childExitFd(), POLLIN, 0};
            if (poll(&fd, 1, 100) > 0) platform::reapChildren();
            // Usage is checked after each round, woken or not, so an instance that was reaped
            // earlier still gives true after at most one 100 ms poll.
            if (GetModuleUsage(instance) == 0) return true;
        }
        return false;
    }

    TempFolder dir;
    std::vector<HINSTANCE> started_;
};

TEST_F(StartPrograms, WinExecStartsFromTheSystemFolderWithOneArgument) {
    ASSERT_GE(platform::childExitFd(), 0);
    // What this program did with its signals is not passed on.
    struct sigaction ignore {}, saved {};
    // An ignored signal stays ignored across exec, so the probe would report sigpipe=ignored
    // unless the start puts the default back. The old action returns right after the start to keep
    // the test itself unchanged.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &saved);
    UINT result = WinExec("kernel_probe_program /b", 1);
    sigaction(SIGPIPE, &saved, nullptr);
    ASSERT_GE(result, 32u);
    HINSTANCE instance = track(HINSTANCE(static_cast<WORD>(result)));
    EXPECT_EQ(probeOutput(), "argc=2\narg=/b\nshow=1\nsigpipe=default\n");
    EXPECT_EQ(GetModuleUsage(instance), 1);
    HMODULE module = GetModuleHandle("kernel_probe_program");
    ASSERT_TRUE(module);
    EXPECT_EQ(GetModuleUsage(module), 1);
    char path[4096];
    ASSERT_GT(GetModuleFileName(instance, path, sizeof path), 0);
    EXPECT_EQ(std::string(path), std::filesystem::canonical(std::string(QUILL_BIN_DIR) + "/kernel_probe_program").string());

    // While it runs the exit descriptor stays quiet; when it ends it wakes.
    pollfd fd{platform::childExitFd(), POLLIN, 0};
    EXPECT_EQ(poll(&fd, 1, 0), 0);
    release();
    ASSERT_TRUE(waitUntilEnded(instance));
    EXPECT_FALSE(GetModuleHandle("kernel_probe_program"));
    EXPECT_EQ(poll(&fd, 1, 0), 0);  // reaped: quiet again
}

TEST_F(StartPrograms, LoadModulePassesTheCommandLineWholeAndTheShowCommand) {
    // Blanks and shell characters reach the program as they are: no shell runs.
    const char* commandLine = "/tmp/my db/win31.adb; touch $HOME/x | cat";
    // The second word is the show command: the 0 here comes out as show=0 in the probe's report.
    WORD show[2] = {2, 0};
    LOADPARMS params;
    params.lpCmdLine = commandLine;
    params.lpCmdShow = show;
    HINSTANCE instance = track(LoadModule("kernel_probe_program.exe", &params));
    ASSERT_GE(instance.value, 32);
    EXPECT_EQ(probeOutput(), std::string("argc=2\narg=") + commandLine + "\nshow=0\nsigpipe=default\n");
    release();
    EXPECT_TRUE(waitUntilEnded(instance));
}

TEST_F(StartPrograms, AnEmptyCommandLineGivesNoArgumentAndTwoRunsCountTwice) {
    LOADPARMS params;
    // A command line of blanks alone counts as none, so argc stays at 1. No show words are given
    // either, and the probe then reports show=1.
    params.lpCmdLine = "   ";
    HINSTANCE first = track(LoadModule("kernel_probe_program", &params));
    ASSERT_GE(first.value, 32);
    EXPECT_EQ(probeOutput(), "argc=1\nshow=1\nsigpipe=default\n");
    HINSTANCE second = track(LoadModule("kernel_probe_program", nullptr));
    ASSERT_GE(second.value, 32);
    // Each run has its own instance, yet usage is counted for the program: it is 2 while both run.
    // Waiting on the first therefore waits for both, and the second handle then gives 0 as well.
    EXPECT_NE(first, second);
    EXPECT_EQ(GetModuleUsage(first), 2);
    release();
    EXPECT_TRUE(waitUntilEnded(first));
    EXPECT_EQ(GetModuleUsage(second), 0);
}

TEST_F(StartPrograms, AProgramInAFolderWithBlanks) {
    std::string folder = dir.file("my tools");
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(std::string(QUILL_BIN_DIR) + "/kernel_probe_program", folder + "/probe");
    // The folder's name holds a blank, so the first blank cannot simply end the program's path.
    // The two blanks before /b must not reach the probe.
    UINT result = WinExec((folder + "/probe  /b").c_str(), 1);
    ASSERT_GE(result, 32u);
    EXPECT_EQ(probeOutput(), "argc=2\narg=/b\nshow=1\nsigpipe=default\n");
    release();
    EXPECT_TRUE(waitUntilEnded(track(HINSTANCE(static_cast<WORD>(result)))));
}

TEST_F(StartPrograms, FailuresAreThePlatformsErrorCodes) {
    std::string plain = dir.file("plain");
    TempFolder::write(plain, "#!/bin/sh\n");
    chmod(plain.c_str(), 0644);
    std::string garbage = dir.file("garbage");
    TempFolder::write(garbage, "\x01\x02 not a program");
    chmod(garbage.c_str(), 0755);
    // A missing file gives 2, a missing folder 3, a file without execute permission 5, and an
    // executable file in no known format 11. An empty command line counts as a file not found.
    struct Case {
        std::string commandLine;
        UINT expected;
    } cases[] = {
        {"nosuchprogram /b", 2},
        {dir.file("missing/folder/prog"), 3},
        {plain, 5},
        {garbage, 11},
        {"", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(WinExec(c.commandLine.c_str(), 1), c.expected) << c.commandLine;
    EXPECT_EQ(WinExec(nullptr, 1), 2u);
    EXPECT_EQ(LoadModule("nosuchprogram", nullptr).value, 2);
    // An error code used as an instance names no module, so its usage is 0.
    EXPECT_EQ(GetModuleUsage(HINSTANCE(WORD(2))), 0);
}

// A bare name is never taken from the current folder, where anyone may have
// put a program of that name; a path naming the folder is taken as given.
TEST_F(StartPrograms, ABareNameIsNotLookedForInTheCurrentFolder) {
    std::filesystem::copy_file(std::string(QUILL_BIN_DIR) + "/kernel_probe_program", dir.file("planted"));
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(WinExec("planted /b", 1), 2u);
    EXPECT_EQ(LoadModule("planted", nullptr).value, 2);
    EXPECT_EQ(LoadLibrary("planted").value, 2);
    UINT result = WinExec("./planted /b", 1);
    // Switched back before the assertion below, which may leave the test early; later tests would
    // otherwise run in a temporary folder.
    std::filesystem::current_path(saved);
    ASSERT_GE(result, 32u);
    release();
    EXPECT_TRUE(waitUntilEnded(track(HINSTANCE(static_cast<WORD>(result)))));
}

// The hot key's time reaches a started program as its startup id, only
// while one is set; an id this program was given itself is never passed on.
TEST_F(StartPrograms, TheHotKeysTimeGoesToTheStartedProgramAsItsStartupId) {
    struct Case {
        const char* inherited;  // this program's own DESKTOP_STARTUP_ID, or none
        unsigned long time;
        std::string expected;
    };
    // The third case has an inherited id but no time, so the id must vanish rather than be
    // replaced. The last time is the largest 32-bit value and must be printed unsigned.
    const Case cases[] = {
        {nullptr, 0, "argc=1\nshow=1\nsigpipe=default\n"},
        {nullptr, 12345, "argc=1\nshow=1\nstartup=quillery_TIME12345\nsigpipe=default\n"},
        {"other_TIME7", 0, "argc=1\nshow=1\nsigpipe=default\n"},
        {"other_TIME7", 4294967295ul, "argc=1\nshow=1\nstartup=quillery_TIME4294967295\nsigpipe=default\n"},
    };
    for (const Case& c : cases) {
        if (c.inherited) setenv("DESKTOP_STARTUP_ID", c.inherited, 1);
        else unsetenv("DESKTOP_STARTUP_ID");
        platform::setStartupTimeForChildren(c.time);
        EXPECT_EQ(platform::startupTimeForChildren(), c.time);
        // Both files of the previous round must go first: the old report would be taken for the
        // new one, and the old release file would let the probe end at once.
        std::filesystem::remove(dir.file("probe.out"));
        std::filesystem::remove(dir.file("release"));
        HINSTANCE instance = track(HINSTANCE(WORD(WinExec("kernel_probe_program", 1))));
        ASSERT_GE(instance.value, 32);
        EXPECT_EQ(probeOutput(), c.expected) << c.time;
        release();
        EXPECT_TRUE(waitUntilEnded(instance));
    }
    unsetenv("DESKTOP_STARTUP_ID");
    platform::resetContext();
    EXPECT_EQ(platform::startupTimeForChildren(), 0ul);
}

TEST(StartupShowCommand, ReadsTheStartersShowCommand) {
    unsetenv("QUILLERY_CMDSHOW");
    EXPECT_EQ(platform::startupShowCommand(1), 1);
    // Text, a negative number and an empty value all fall back to the argument. That is 5 here, a
    // number none of the values spell, so a fallback cannot be mistaken for a parsed value.
    for (auto [value, expected] : {std::pair{"0", 0}, {"3", 3}, {"x", 5}, {"-1", 5}, {"", 5}}) {
        setenv("QUILLERY_CMDSHOW", value, 1);
        EXPECT_EQ(platform::startupShowCommand(5), expected) << value;
    }
    unsetenv("QUILLERY_CMDSHOW");
}

}  // namespace
