// Activation, focus, mouse input, capture and the windows of other programs.
#include "window_log.h"

#include <gtest/gtest.h>

using platform::TestDriver;

namespace {

using Strings = std::vector<std::string>;

// Checks which window is active, which has the keyboard and which gets the mouse, by driving a
// simulated display and reading back the messages WindowLog recorded under each window's name. The
// usual path is to create windows, clear the log so that creation messages do not count, act, run
// the driver until idle and compare. WM_ACTIVATE carries the other window in the low word of
// lParam, which the helper here unpacks, while the focus messages carry it in wParam.
HWND otherOf(const LoggedMessage& m) { return HWND(LOWORD(static_cast<DWORD>(m.lParam))); }

TEST(Activation, NamesTheOtherWindowAndTellsHowItCame) {
    TestDriver driver;
    WindowLog log;
    HWND a = log.make("a", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 200, 200});
    HWND b = log.make("b", WS_OVERLAPPED | WS_VISIBLE, RECT{300, 0, 500, 200});
    driver.runUntilIdle();
    auto aActivate = log.of("a", WM_ACTIVATE);
    // Window a was activated when it was created visible and deactivated when b appeared, hence
    // two messages, the second naming b.
    ASSERT_EQ(aActivate.size(), 2u);
    EXPECT_EQ(aActivate[1].wParam, WA_INACTIVE);
    EXPECT_EQ(otherOf(aActivate[1]), b);
    auto bActivate = log.of("b", WM_ACTIVATE);
    ASSERT_EQ(bActivate.size(), 1u);
    EXPECT_EQ(bActivate[0].wParam, WA_ACTIVE);
    EXPECT_EQ(otherOf(bActivate[0]), a);

    log.clear();
    // The point is inside a and left of b, which starts at x = 300. Activation by a press gives
    // WA_CLICKACTIVE, and the focus has to move before the button message arrives.
    driver.click(POINT{100, 100});
    driver.runUntilIdle();
    EXPECT_EQ(GetActiveWindow(), a);
    aActivate = log.of("a", WM_ACTIVATE);
    ASSERT_EQ(aActivate.size(), 1u);
    EXPECT_EQ(aActivate[0].wParam, WA_CLICKACTIVE);
    EXPECT_EQ(otherOf(aActivate[0]), b);
    EXPECT_EQ(log.only({WM_KILLFOCUS, WM_SETFOCUS, WM_LBUTTONDOWN}),
              (Strings{"b:KILLFOCUS", "a:SETFOCUS", "a:LBUTTONDOWN"}));
    auto down = log.of("a", WM_LBUTTONDOWN);
    // The client area starts at (1, 20) in a window placed at the origin: 100 - 1 = 99 and 100 -
    // 20 = 80.
    EXPECT_EQ(down[0].lParam, MAKELPARAM(99, 80));  // client coordinates below the caption
}

TEST(Activation, AnotherProgramsWindowIsNamedWhenWeTakeOver) {
    TestDriver driver;
    WindowLog log;
    HWND editor = driver.createForeignWindow("EditorClass", "notes.txt - Editor", RECT{0, 0, 400, 300});
    driver.activate(editor);
    EXPECT_EQ(GetFocus(), editor);
    HWND main = log.make("main", WS_OVERLAPPED | WS_VISIBLE, RECT{400, 0, 600, 480});
    auto act = log.of("main", WM_ACTIVATE);
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].wParam, WA_ACTIVE);
    EXPECT_EQ(otherOf(act[0]), editor);
    EXPECT_EQ(GetFocus(), main);
    bool editorDeactivated = false;
    // The editor was not made through WindowLog, so its messages come from the driver. It may have
    // received others, so the loop looks for the one that names main.
    for (const auto& m : driver.received(editor))
        if (m.message == WM_ACTIVATE && m.wParam == WA_INACTIVE && HWND(LOWORD(static_cast<DWORD>(m.lParam))) == main)
            editorDeactivated = true;
    EXPECT_TRUE(editorDeactivated);
    char caption[64];
    EXPECT_GT(GetWindowText(editor, caption, sizeof caption), 0);
    EXPECT_STREQ(caption, "notes.txt - Editor");
    EXPECT_EQ(FindWindow("editorclass", nullptr), editor);
}

TEST(Activation, TypingIntoAnotherProgramsWindowIsRecorded) {
    TestDriver driver;
    HWND editor = driver.createForeignWindow("EditorClass", "Editor", RECT{0, 0, 400, 300});
    driver.activate(editor);
    // Drops whatever the activation delivered, so that entries 0 and 1 below are the two WM_CHAR
    // messages.
    driver.clearReceived(editor);
    // SendMessage delivers at once and PostMessage goes through the queue, which is why x is
    // recorded with sent true and y with sent false.
    SendMessage(editor, WM_CHAR, 'x', MAKELPARAM(1, 0xC000));
    PostMessage(editor, WM_CHAR, 'y', MAKELPARAM(1, 0xC000));
    driver.typeText("z\r");
    driver.runUntilIdle();
    EXPECT_EQ(driver.typedInto(editor), "xyz\r");
    ASSERT_GE(driver.received(editor).size(), 2u);
    EXPECT_TRUE(driver.received(editor)[0].sent);
    EXPECT_FALSE(driver.received(editor)[1].sent);
    EXPECT_EQ(driver.received(editor)[0].lParam, MAKELPARAM(1, 0xC000));
}

TEST(Activation, DestroyingTheActiveWindowActivatesItsOwner) {
    TestDriver driver;
    WindowLog log;
    HWND main = log.make("main", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 300});
    HWND other = log.make("other", WS_OVERLAPPED | WS_VISIBLE, RECT{300, 0, 600, 300});
    HWND popup = log.make("popup", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{50, 50, 150, 150}, main);
    EXPECT_EQ(GetActiveWindow(), popup);
    // The owner wins over the order of use: other was active more recently than main, yet main
    // takes over.
    DestroyWindow(popup);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    // main has no owner to fall back on, so hiding it passes activation to the remaining visible
    // window.
    ShowWindow(main, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST(Focus, MovesWithKillAndSetNamingEachOther) {
    TestDriver driver;
    WindowLog log;
    HWND main = log.make("main", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 300});
    HWND one = log.make("one", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 20}, main, 1);
    HWND two = log.make("two", WS_CHILD | WS_VISIBLE, RECT{0, 30, 50, 50}, main, 2);
    SetFocus(one);
    log.clear();
    // SetFocus returns the previous holder. The loser's message names the window that gains the
    // focus, and the winner's names the one that lost it.
    EXPECT_EQ(SetFocus(two), one);
    auto kill = log.of("one", WM_KILLFOCUS);
    auto set = log.of("two", WM_SETFOCUS);
    ASSERT_EQ(kill.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(HWND(kill[0].wParam), two);
    EXPECT_EQ(HWND(set[0].wParam), one);
    // A disabled window takes no focus and losing its enabling drops it.
    EnableWindow(one, FALSE);
    EXPECT_FALSE(SetFocus(one));
    // two took the focus above. Disabling the holder leaves no focus window at all; it does not
    // pass to the parent.
    EnableWindow(two, FALSE);
    EXPECT_FALSE(GetFocus());
    EXPECT_FALSE(SetFocus(HWND(0x4444)));
}

TEST(Mouse, DoubleClicksOnlyForClassesThatAskAndCaptureTakesTheMouse) {
    TestDriver driver;
    WindowLog log;
    HWND plain = log.make("plain", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND dbl = log.make("dbl", WS_POPUP | WS_VISIBLE, RECT{200, 0, 300, 100}, HWND(), 0, WindowLog::doubleClickClass);
    driver.runUntilIdle();
    log.clear();
    // Both windows get the same pair of quick clicks, and the class decides whether the second
    // press becomes WM_LBUTTONDBLCLK.
    driver.doubleClick(POINT{50, 50});
    driver.doubleClick(POINT{250, 50});
    driver.runUntilIdle();
    EXPECT_EQ(log.only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (Strings{"plain:LBUTTONDOWN", "plain:LBUTTONDOWN", "dbl:LBUTTONDOWN", "dbl:LBUTTONDBLCLK"}));
    // Two clicks too far apart in time are two clicks.
    log.clear();
    // This follows the double click at the same spot and still arrives as a plain press: a
    // finished double click does not pair with a third click.
    driver.click(POINT{250, 50});
    driver.runUntilIdle();
    // One millisecond past the limit is enough to make the next press a first click again.
    driver.display().advanceClock(GetDoubleClickTime() + 1);
    driver.click(POINT{250, 50});
    driver.runUntilIdle();
    EXPECT_EQ(log.only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), (Strings{"dbl:LBUTTONDOWN", "dbl:LBUTTONDOWN"}));

    SetCapture(plain);
    log.clear();
    driver.moveMouse(POINT{250, 60});
    driver.runUntilIdle();
    auto moves = log.of("plain", WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    // The pointer is over dbl, but the capture sends the move to plain. plain is a frameless popup
    // at the origin, so its client coordinates equal the screen's.
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(250, 60));
    EXPECT_TRUE(log.of("dbl", WM_MOUSEMOVE).empty());
    // Whatever takes the mouse away (a modal box) cancels the capture.
    SendMessage(plain, WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(GetCapture());
    // A window that keeps the capture through WM_CANCELMODE loses it anyway to a modal box.
    log.handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        // Returning true marks the message as handled, so the default processing that would
        // release the capture does not run.
        if (m != WM_CANCELMODE) return false;
        r = 0;
        return true;
    };
    SetCapture(plain);
    platform::cancelMouseMode();
    // One was sent directly above, the other came from cancelMouseMode.
    EXPECT_EQ(log.of("plain", WM_CANCELMODE).size(), 2u);
    EXPECT_FALSE(GetCapture());
    // With the handler gone, dbl gets the default processing again.
    log.handler = nullptr;
    SetCapture(dbl);
    EnableWindow(dbl, FALSE);
    EXPECT_EQ(log.of("dbl", WM_CANCELMODE).size(), 1u);
    EXPECT_FALSE(GetCapture());
}

TEST(Mouse, ClicksOnADisabledWindowGoNowhere) {
    TestDriver driver;
    WindowLog log;
    log.make("w", WS_POPUP | WS_VISIBLE | WS_DISABLED, RECT{0, 0, 100, 100});
    log.clear();
    driver.click(POINT{10, 10});
    driver.runUntilIdle();
    EXPECT_TRUE(log.of("w", WM_LBUTTONDOWN).empty());
}

}  // namespace

namespace {

TEST(Cursor, TheClassCursorIsSetOverTheClientAndTheHourglassOnRequest) {
    TestDriver driver;
    WindowLog log;
    log.make("w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    EXPECT_TRUE(LoadCursor(HINSTANCE(), IDC_WAIT));
    EXPECT_FALSE(LoadCursor(HINSTANCE(), "NOSUCHCURSOR"));
    HCURSOR previous = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    EXPECT_EQ(driver.display().cursor(), platform::CursorShape::Wait);
    SetCursor(previous);
    // A shape set with SetCursor lasts until the pointer moves over a client area; then the class
    // cursor comes back.
    driver.moveMouse(POINT{50, 50});
    driver.runUntilIdle();
    EXPECT_EQ(driver.display().cursor(), platform::CursorShape::Arrow);
    // ShowCursor returns a display count that starts at 0, and the cursor is hidden while the
    // count is negative.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(driver.display().cursor(), platform::CursorShape::Hidden);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

}  // namespace

namespace {

TEST(Activation, TheDisplayCanHandTheKeyboardToAnotherProgramAndBack) {
    TestDriver driver;
    WindowLog log;
    HWND a = log.make("a", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND b = log.make("b", WS_OVERLAPPED | WS_VISIBLE, RECT{100, 0, 200, 100});
    EXPECT_EQ(GetActiveWindow(), b);
    log.clear();
    platform::BackendEvent away;
    away.kind = platform::BackendEvent::Kind::Deactivated;
    driver.display().pushEvent(away);
    driver.runUntilIdle();
    EXPECT_FALSE(GetActiveWindow());
    EXPECT_FALSE(GetFocus());
    auto act = log.of("b", WM_ACTIVATE);
    ASSERT_EQ(act.size(), 1u);
    EXPECT_EQ(act[0].wParam, WA_INACTIVE);
    // No window of ours takes over, so there is no handle to name.
    EXPECT_EQ(act[0].lParam, 0);
    platform::BackendEvent back;
    back.kind = platform::BackendEvent::Kind::Activated;
    back.surface = 1;  // the first window's surface
    driver.display().pushEvent(back);
    driver.runUntilIdle();
    // b was active when the keyboard left, but the surface in the event decides who gets it back.
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
}

}  // namespace
