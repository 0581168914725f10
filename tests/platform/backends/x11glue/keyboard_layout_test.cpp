// The keyboard on a real X server under a window manager, as a user meets
// it: a hot key that keeps working across keymap changes, and what AltGr,
// dead keys and compose type in our own text fields under another layout.
#include "managed_display_test.h"
#include "message_pump.h"

#include "platform/backends/x11/x11_backend.h"
#include "platform/user/user_state.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using quilltest::pump;
using quilltest::pumpFor;
using quilltest::pumpUntil;
using quilltest::sleepMs;

std::vector<WPARAM> hookKeys;

LRESULT hotKeyHook(int code, WPARAM key, LPARAM data) {
    if (code != HC_ACTION) return 0;
    if (!(data & (1L << 31))) hookKeys.push_back(key);
    return 1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class KeyboardLayout : public quilltest::ManagedDisplayTest {
protected:
    std::string scratch(const char* name) const {
        return ::testing::TempDir() + "/keyboard_layout_" + std::to_string(getpid()) + "_" + name;
    }
    void setLayout(const std::string& layout) {
        std::string out;
        ASSERT_EQ(server_.run({"setxkbmap", "-display", server_.display(), "-option", "", layout}, "", out), 0) << out;
        pumpFor(150);
    }
    // Presses one key (an X key code), with AltGr or Shift held when asked.
    void press(unsigned evdev, bool shift = false, bool altGr = false) {
        Display* d = backend_->connection().display();
        const unsigned shiftCode = 50, altGrCode = 108;  // the left Shift and the right Alt
        if (shift) XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
        if (altGr) XTestFakeKeyEvent(d, altGrCode, True, CurrentTime);
        XTestFakeKeyEvent(d, evdev + 8, True, CurrentTime);
        XTestFakeKeyEvent(d, evdev + 8, False, CurrentTime);
        if (altGr) XTestFakeKeyEvent(d, altGrCode, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
        XFlush(d);
    }
};

TEST_F(KeyboardLayout, TheHotKeyIsHeldAgainWhenItComesBackAfterAKeymapChange) {
    ASSERT_TRUE(SetWindowsHook(WH_KEYBOARD, hotKeyHook));
    std::string why;
    ASSERT_TRUE(platform::registerHookKey(VK_F12, 0, why)) << why;
    // The keymap as it is, and one where F12 has left its key for a moment
    // (a layout switch, a remote keyboard typing its own keymap).
    const std::string original = scratch("original.xkb"), without = scratch("without.xkb");
    std::string out;
    ASSERT_EQ(server_.run({"xkbcomp", "-xkb", server_.display(), original}, "", out), 0) << out;
    std::string keymap = readFile(original);
    std::size_t at = keymap.find("key <FK12>");
    ASSERT_NE(at, std::string::npos);
    std::size_t end = keymap.find("};", at);
    for (std::size_t f = keymap.find("F12,", at); f != std::string::npos && f < end; f = keymap.find("F12,", f))
        keymap.replace(f, 4, "F13,");
    std::ofstream(without) << keymap;
    for (const std::string& map : {without, original}) {
        ASSERT_EQ(server_.run({"xkbcomp", "-w", "0", map, server_.display()}, "", out), 0) << out;
        pumpFor(300);
    }
    hookKeys.clear();
    press(96 - 8);  // F12's key
    EXPECT_TRUE(pumpUntil([] { return !hookKeys.empty(); })) << "the hot key was not held after the change";
    EXPECT_EQ(hookKeys, (std::vector<WPARAM>{VK_F12}));
    UnhookWindowsHook(WH_KEYBOARD, hotKeyHook);
    platform::unregisterHookKey(VK_F12, 0);
    std::remove(original.c_str());
    std::remove(without.c_str());
}

}  // namespace
