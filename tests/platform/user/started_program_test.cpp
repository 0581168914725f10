// Programs started with LoadModule and WinExec: the loop waiting for one to
// end wakes by itself, and the show command the starter chose reaches the
// started program's main window.
#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class StartedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        out_ = std::filesystem::temp_directory_path() / ("quill_started_" + std::to_string(getpid()) + ".out");
        setenv("QUILL_PROBE_OUT", out_.c_str(), 1);
        setenv("QUILLERY_DISPLAY", "headless", 1);
    }
    void TearDown() override {
        unsetenv("QUILL_PROBE_OUT");
        std::filesystem::remove(out_);
    }
    // Pumps messages the way a program waiting for a converter does, until
    // the module has ended.
    int waitInLoop(HINSTANCE module) {
        alarm(30);  // a loop that never wakes ends the test instead of hanging it
        int messages = 0;
        MSG msg;
        while (GetModuleUsage(module) > 0 && GetMessage(&msg, HWND(), 0, 0)) {
            ++messages;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        alarm(0);
        return messages;
    }
    std::string written() {
        std::ifstream file(out_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path out_;
};

TEST_F(StartedProgram, TheStartersShowCommandReachesTheMainWindowAndItsEndWakesTheLoop) {
    struct Case {
        WORD show;
        bool viaLoadModule;
        const char* expected;
    };
    const Case cases[] = {
        {SW_HIDE, true, "visible=0 iconic=0\n"},
        {SW_SHOWNORMAL, true, "visible=1 iconic=0\n"},
        {SW_SHOWMINIMIZED, false, "visible=1 iconic=1\n"},
        {SW_HIDE, false, "visible=0 iconic=0\n"},
    };
    for (const Case& c : cases) {
        platform::TestDriver driver;
        std::filesystem::remove(out_);
        HINSTANCE module;
        if (c.viaLoadModule) {
            WORD show[2] = {2, c.show};
            LOADPARMS params;
            params.lpCmdLine = "";
            params.lpCmdShow = show;
            module = LoadModule("user_started_program", &params);
        } else {
            module = HINSTANCE(static_cast<WORD>(WinExec("user_started_program", c.show)));
        }
        ASSERT_GE(module.value, 32) << c.show;
        EXPECT_LE(waitInLoop(module), 3) << c.show;  // woken by the end, not by polling
        EXPECT_EQ(GetModuleUsage(module), 0);
        EXPECT_EQ(written(), c.expected) << "show " << c.show << (c.viaLoadModule ? " LoadModule" : " WinExec");
    }
}

}  // namespace
