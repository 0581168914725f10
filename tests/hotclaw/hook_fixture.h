// The hook library on the headless display: its settings in a scratch
// folder standing for the library's own, its shared state in a scratch
// runtime folder, and a launcher that records what it would have started.
#pragma once

#include "hook_library.h"
#include "hotclaw.h"
#include "platform/context.h"
#include "platform/user/message_box.h"
#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

class HookFixture : public ::testing::Test {
protected:
    struct Start {
        std::string program;
        std::vector<std::string> arguments;
        unsigned long keyTime;
    };

    void SetUp() override {
        const char* old = getenv("XDG_RUNTIME_DIR");
        hadRuntime_ = old != nullptr;
        if (old) savedRuntime_ = old;
        mkdir(folder.file("run").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", folder.file("run").c_str(), 1);
        setenv("QUILLERY_DISPLAY", "headless", 1);
        library().reset();
        library().setLibraryFolder(folder.path());
        library().setLauncher(hotclaw::HookLibrary::Launcher{
            [this](const std::string& program, const std::vector<std::string>& arguments) {
                starts.push_back(Start{program, arguments, platform::startupTimeForChildren()});
                return HINSTANCE(static_cast<WORD>(100 + starts.size()));
            },
            [this](HINSTANCE) { return startedRunning; }});
        platform::setBeepHandler([this](UINT type) { beeps.push_back(type); });
    }
    void TearDown() override {
        library().reset();
        if (hadRuntime_) setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }

    // Runs the loop until nothing is left: a key a hook takes ends one pass.
    void settle() {
        for (int pass = 0; pass < 20; ++pass) driver.runUntilIdle();
    }
    static hotclaw::HookLibrary& library() { return hotclaw::HookLibrary::instance(); }
    void settings(const std::string& main) { folder.write("quilldex.ini", "[main]\n" + main); }
    bool installHook() { return SETHOOK(WH_KEYBOARD, "MSGKEYBOARDFUNC") != 0; }
    HWND editor(const char* caption = "Write - notes.txt") {
        HWND w = driver.createForeignWindow("Editor", caption, RECT{0, 0, 300, 200});
        driver.activate(w);
        driver.clearReceived(w);
        return w;
    }
    // The keys the editor was sent, as (message, key).
    std::vector<std::pair<UINT, WPARAM>> keysOf(HWND w) {
        std::vector<std::pair<UINT, WPARAM>> out;
        for (const platform::DeliveredMessage& m : driver.received(w))
            if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN ||
                m.message == WM_SYSKEYUP)
                out.emplace_back(m.message, m.wParam);
        return out;
    }

    platform::TestDriver driver;
    TempFolder folder;
    std::vector<Start> starts;
    std::vector<UINT> beeps;
    bool startedRunning = false;

private:
    std::string savedRuntime_;
    bool hadRuntime_ = false;
};
