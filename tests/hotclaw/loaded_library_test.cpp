// libhotclaw.so loaded into a program works on that program's platform: the
// hook it installs is in the program's chain, the windows it finds and
// posts to are the program's, and the focus window it keeps is the
// program's handle.
#include "core/hot_key_setting.h"
#include "core/ini_location.h"
#include "hotclaw.h"
#include "platform/kernel/profile.h"
#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <vector>

namespace {

std::vector<UINT> raises;

LRESULT mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == hotclaw::kRaiseMessage) raises.push_back(message);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

template <class F>
F procOf(HINSTANCE library, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(library, name));
}

TEST(LoadedHookLibrary, SharesTheProgramsHooksAndWindows) {
    TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    platform::TestDriver driver;
    HINSTANCE library = LoadLibrary("hotclaw.dll");  // libhotclaw.so beside the program
    ASSERT_GE(library.value, 32u);
    auto setHook = procOf<hotclaw::SetHookProc>(library, "SETHOOK");
    auto clearHook = procOf<hotclaw::ClearHookProc>(library, "CLEARHOOK");
    auto getFocus = procOf<hotclaw::GetFocusWndProc>(library, "GETFOCUSWND");
    auto playKey = procOf<hotclaw::PlayKeyProc>(library, "PLAYKEY");
    ASSERT_TRUE(setHook && clearHook && getFocus && playKey);
    for (const char* name : {"SETHOTKEY", "SENDCHAR", "ENABLESYDLL", "DISABLESYDLL", "MSGKEYBOARDFUNC"})
        EXPECT_TRUE(GetProcAddress(library, name)) << name;

    WNDCLASS wc{};
    wc.lpfnWndProc = mainProc;
    wc.lpszClassName = "quilldex";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND main = CreateWindow("quilldex", "Quillery", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
    HWND editor = driver.createForeignWindow("Editor", "notes", RECT{0, 0, 100, 100});
    driver.activate(editor);
    driver.clearReceived(editor);

    // Whatever key quilldex.ini beside the programs names (F12 when none).
    char setting[100] = {};
    GetPrivateProfileString("main", "fkey", "f12", setting, sizeof setting,
                            settingsFileIn(QUILL_BIN_DIR).c_str());
    HotKeySetting key = parseHotKeySetting(setting);
    if (!key.key) key = HotKeySetting{kVkF12, 0, false, "F12"};
    const unsigned held = ((key.modifiers & kHotKeyShift) ? platform::TestDriver::Shift : 0u) |
                          ((key.modifiers & kHotKeyCtrl) ? platform::TestDriver::Control : 0u) |
                          ((key.modifiers & kHotKeyAlt) ? platform::TestDriver::Alt : 0u);

    ASSERT_TRUE(setHook(WH_KEYBOARD, "MSGKEYBOARDFUNC"));
    driver.pressKey(key.key, held);
    for (int pass = 0; pass < 10; ++pass) driver.runUntilIdle();
    EXPECT_EQ(raises.size(), 2u);  // the press and the release, to the program's window
    for (const platform::DeliveredMessage& m : driver.received(editor)) EXPECT_NE(m.wParam, key.key);

    // The library's playback runs in the program's message loop, into the program's focus.
    driver.clearReceived(editor);
    EXPECT_EQ(playKey(WM_KEYDOWN, 'V', 0), 1);
    EXPECT_EQ(playKey(WM_KEYUP, 'V', 0), 1);
    for (int pass = 0; pass < 10; ++pass) driver.runUntilIdle();
    std::vector<WPARAM> played;
    for (const platform::DeliveredMessage& m : driver.received(editor))
        if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) played.push_back(m.wParam);
    EXPECT_EQ(played, (std::vector<WPARAM>{'V', 'V'}));

    EXPECT_TRUE(clearHook(WH_KEYBOARD));
    DestroyWindow(main);
    FreeLibrary(library);
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
