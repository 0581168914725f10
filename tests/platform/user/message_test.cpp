// The queue: the order messages come out in, quitting, keys made into
// characters, system keys, timers.
#include "window_log.h"

#include <gtest/gtest.h>

using platform::TestDriver;

namespace {

using Strings = std::vector<std::string>;

// Checks the order in which the queue gives out messages, how keys become characters and system
// keys, and when timers fire. The helper here empties the queue itself and returns the message
// names in order, translating before dispatching so that characters can follow their keys; the
// other tests call GetMessage or PeekMessage directly, or let the driver pump and then read
// WindowLog. Time is the display's simulated clock, so timers advance only as far as a test moves
// it.
std::vector<std::string> drain() {
    std::vector<std::string> out;
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
        out.push_back(messageName(msg.message));
        // The quit message is recorded but not dispatched, as it belongs to no window.
        if (msg.message == WM_QUIT) break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return out;
}

TEST(Queue, PostedThenInputThenPaintThenTimers) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    driver.runUntilIdle();
    // The four sources are set up in exactly the reverse of the expected order, so only the
    // queue's own priorities can produce the result.
    SetTimer(w, 1, 10, nullptr);
    // Two 10 ms intervals pass but one TIMER comes out: missed ticks do not pile up.
    driver.display().advanceClock(20);
    InvalidateRect(w, nullptr, TRUE);
    driver.keyDown(VK_F5);
    PostMessage(w, WM_USER, 0, 0);
    EXPECT_EQ(drain(), (Strings{"USER", "KEYDOWN", "PAINT", "TIMER"}));
    // Nothing left: the timer is not due again yet.
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE));
}

TEST(Queue, QuitComesWhenNothingPostedIsLeftAndCarriesTheCode) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP, RECT{0, 0, 10, 10});
    // Posted before WM_USER and still delivered after it, because the quit waits until no posted
    // message is left. GetMessage then returns zero but fills in msg, so the exit code can be
    // read.
    PostQuitMessage(3);
    PostMessage(w, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, HWND(), 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_FALSE(GetMessage(&msg, HWND(), 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3);
}

TEST(Queue, PeekWithoutRemovingAndWithAFilter) {
    TestDriver driver;
    WindowLog log;
    HWND a = log.make("a", WS_POPUP, RECT{0, 0, 10, 10});
    HWND b = log.make("b", WS_POPUP, RECT{0, 0, 10, 10});
    PostMessage(a, WM_USER, 1, 0);
    PostMessage(b, WM_USER + 1, 2, 0);
    MSG msg;
    // The window filter skips the older message for a. PM_NOREMOVE leaves the message for b in the
    // queue, where the next peek finds it by its number.
    ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2);
    ASSERT_TRUE(PeekMessage(&msg, HWND(), WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
    ASSERT_TRUE(PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    EXPECT_FALSE(PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE));
}

TEST(Keys, TypedTextArrivesAsCharactersInTheFocusWindow) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND edit = log.make("edit", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 20}, w, 1);
    SetFocus(edit);
    log.clear();
    // Z, ! and the quotation mark need Shift, so the text also covers pressing and releasing it
    // between plain keys.
    driver.typeText("aZ1!;\"x y\r");
    driver.runUntilIdle();
    std::string typed;
    for (const LoggedMessage& m : log.of("edit", WM_CHAR)) typed += static_cast<char>(m.wParam);
    EXPECT_EQ(typed, "aZ1!;\"x y\r");
    auto downs = log.of("edit", WM_KEYDOWN);
    ASSERT_FALSE(downs.empty());
    // Key messages carry the virtual key, which is the capital letter even for a typed small a.
    // The low word of lParam is the repeat count.
    EXPECT_EQ(downs[0].wParam, 'A');
    EXPECT_EQ(downs[0].lParam & 0xFFFF, 1);
    EXPECT_EQ((downs[0].lParam >> 16) & 0xFF, 0x1E);  // the PC scan code of A
    auto ups = log.of("edit", WM_KEYUP);
    ASSERT_FALSE(ups.empty());
    // A release reports that the key was down before and is now going up.
    EXPECT_EQ(ups[0].lParam & (KF_REPEAT_BIT | KF_UP_BIT), KF_REPEAT_BIT | KF_UP_BIT);
    // Characters go to the focus child alone and are not passed up to its parent.
    EXPECT_TRUE(log.of("w", WM_CHAR).empty());
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // released again
}

TEST(Keys, ControlLettersAndKeyState) {
    TestDriver driver;
    WindowLog log;
    log.make("w", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 100, 100});
    int controlDuringKey = 0;
    // The state has to be read while the key is being handled, since Control is up again once the
    // driver is idle. Returning false leaves the normal processing in place.
    log.handler = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m == WM_KEYDOWN && wp == 'V') controlDuringKey = GetKeyState(VK_CONTROL);
        return false;
    };
    driver.pressKey('V', TestDriver::Control);
    driver.runUntilIdle();
    EXPECT_LT(controlDuringKey, 0);  // high bit: down while the key was handled
    auto chars = log.of("w", WM_CHAR);
    ASSERT_EQ(chars.size(), 1u);
    // Control keeps the low five bits of the letter: 0x56 for V becomes 0x16, which is 22.
    EXPECT_EQ(chars[0].wParam, 22);
}

TEST(Keys, AltKeysAreSystemKeysWithTheContextBitAndBeepOnlyWhenUnhandled) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 100, 100});
    driver.pressKey('F', TestDriver::Alt);
    driver.runUntilIdle();
    auto sys = log.of("w", WM_SYSKEYDOWN);
    ASSERT_EQ(sys.size(), 2u);  // Alt itself, then F
    EXPECT_EQ(sys[1].wParam, 'F');
    EXPECT_TRUE(sys[1].lParam & KF_ALTDOWN_BIT);
    auto syschar = log.of("w", WM_SYSCHAR);
    ASSERT_EQ(syschar.size(), 1u);
    // Small f, because Shift is not held.
    EXPECT_EQ(syschar[0].wParam, 'f');
    EXPECT_EQ(driver.display().beeps(), 1);  // no menu takes Alt+F

    // A program that handles Alt+F itself hears no beep for the letter.
    log.handler = [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT& r) {
        if (m != WM_SYSKEYDOWN || wp != 'F') return false;
        r = 0;
        return true;
    };
    driver.pressKey('F', TestDriver::Alt);
    driver.runUntilIdle();
    // The count runs on from the first part, so 1 means that no further beep was made.
    EXPECT_EQ(driver.display().beeps(), 1);

    // The bit also travels in a posted key message.
    log.clear();
    // The handler is still installed but answers only to F, so G takes the normal path.
    PostMessage(w, WM_SYSKEYDOWN, 'G', MAKELPARAM(1, 0x22) | KF_ALTDOWN_BIT);
    driver.runUntilIdle();
    ASSERT_EQ(log.of("w", WM_SYSKEYDOWN).size(), 1u);
    EXPECT_TRUE(log.of("w", WM_SYSKEYDOWN)[0].lParam & KF_ALTDOWN_BIT);
}

TEST(Keys, AltF4ClosesOnlyWindowsWithASystemMenu) {
    struct Case {
        DWORD style;
        bool closes;
    };
    // Each kind of window comes with and without WS_SYSMENU, so that bit alone decides. A closed
    // window shows as a dead handle and one WM_CLOSE.
    for (Case c : {Case{WS_OVERLAPPED | WS_SYSMENU, true}, Case{WS_OVERLAPPED, false},
                   Case{WS_POPUP | WS_CAPTION | WS_SYSMENU, true}, Case{WS_POPUP | WS_CAPTION, false}}) {
        TestDriver driver;
        WindowLog log;
        HWND w = log.make("w", c.style | WS_VISIBLE, RECT{0, 0, 100, 100});
        driver.pressKey(VK_F4, TestDriver::Alt);
        driver.runUntilIdle();
        EXPECT_EQ(IsWindow(w) == FALSE, c.closes) << std::hex << c.style;
        EXPECT_EQ(log.of("w", WM_CLOSE).size(), c.closes ? 1u : 0u);
    }
}

TEST(Timers, FireAtTheirIntervalUntilKilled) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    EXPECT_EQ(SetTimer(w, 1, 100, nullptr), 1);
    // Ticks fall due at 100, 200 and 300 ms; the fourth would need 400.
    driver.advanceTime(350);
    EXPECT_EQ(log.of("w", WM_TIMER).size(), 3u);
    EXPECT_EQ(log.of("w", WM_TIMER)[0].wParam, 1);
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1));
    driver.advanceTime(500);
    EXPECT_EQ(log.of("w", WM_TIMER).size(), 3u);
    // A timer of a window that goes goes with it.
    SetTimer(w, 2, 10, nullptr);
    DestroyWindow(w);
    // The kill fails because destroying the window already removed its timer.
    EXPECT_FALSE(KillTimer(w, 2));
    EXPECT_EQ(SetTimer(HWND(0x4321), 1, 10, nullptr), 0);
}

TEST(Timers, ATimerProcedureIsCalledByDispatch) {
    TestDriver driver;
    static int calls = 0;
    // The procedure is a plain function pointer and cannot capture, so the count is static and has
    // to be reset if the test runs again in the same process.
    calls = 0;
    // With no window the passed id does not count; the returned one is needed to kill the timer.
    UINT id = SetTimer(HWND(), 0, 50, [](HWND, UINT, UINT, DWORD) { ++calls; });
    EXPECT_NE(id, 0);
    driver.advanceTime(120);
    // 120 ms holds two whole intervals of 50.
    EXPECT_EQ(calls, 2);
    KillTimer(HWND(), id);
}

}  // namespace

namespace {

// Keys a program posts (as a key player does) are read by their context bit,
// not by the keys held now.
TEST(Keys, APostedAltF4ClosesBecauseOfItsContextBit) {
    struct Case {
        LPARAM lParam;
        bool closes;
    };
    const LPARAM f4 = MAKELPARAM(1, 0x3E);
    for (Case c : {Case{f4 | KF_ALTDOWN_BIT, true}, Case{f4, false}}) {
        TestDriver driver;
        WindowLog log;
        HWND w = log.make("w", WS_OVERLAPPED | WS_SYSMENU | WS_VISIBLE, RECT{0, 0, 100, 100});
        driver.runUntilIdle();
        EXPECT_GE(GetKeyState(VK_MENU), 0);  // Alt is not held
        // F4 is the same in both cases and no key is held, so only the context bit can tell them
        // apart.
        PostMessage(w, WM_SYSKEYDOWN, VK_F4, c.lParam);
        driver.runUntilIdle();
        EXPECT_EQ(IsWindow(w) == FALSE, c.closes) << std::hex << c.lParam;
    }
}

}  // namespace
