// More window behaviour that programs lean on: the message loop waking when
// a started program ends, the look of the 3.1 frames, dragging with the
// mouse captured, children clipped out of a parent's paint, and showing
// without activating.
#include "window_log.h"

#include "platform/gdi/display_dc.h"
#include "platform/kernel/exec.h"
#include "platform/user/user_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

using platform::TestDriver;

namespace {

using Strings = std::vector<std::string>;

// Checks window behaviour through what reaches the log, the window rectangles and the pixels of a
// simulated screen. Windows are made through WindowLog or CreateWindowEx, the driver plays the
// user or the display, and runUntilIdle lets queued input and painting finish before results are
// read. Where a check follows an action without that call, the effect has to be immediate. Cases
// that depend on the environment or on a first show build a new driver each time, so that no state
// carries over.
TEST(Loop, GetMessageWakesWhenAStartedProgramEnds) {
    TestDriver driver;
    WindowLog log;
    log.make("main", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 100, 100});
    driver.runUntilIdle();
    UINT started = WinExec("/bin/sleep 0.2", SW_HIDE);
    // WinExec reports failure with values below 32; from 32 up the value is an instance handle,
    // which GetModuleUsage takes.
    ASSERT_GE(started, 32u);
    HINSTANCE module(static_cast<WORD>(started));
    // The program sleeps for 0.2 seconds, so it has to be still running here, or the loop below
    // would be skipped and prove nothing.
    ASSERT_GT(GetModuleUsage(module), 0);
    alarm(20);  // a loop that never wakes ends the test instead of hanging it
    int messages = 0;
    MSG msg;
    // The usage count is tested before GetMessage, which would otherwise block on an empty queue
    // after the program has already ended.
    while (GetModuleUsage(module) > 0 && GetMessage(&msg, HWND(), 0, 0)) {
        ++messages;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Cancels the pending signal, which would otherwise end the test process during a later test.
    alarm(0);
    EXPECT_EQ(GetModuleUsage(module), 0);
    EXPECT_LE(messages, 3);  // woken by the end, not by polling
}

TEST(Look, FramesCaptionsAndSystemMenuBoxesOfThe31Styles) {
    // The screen is just large enough for four windows in two rows and two columns: x from 4 to
    // 154 and 164 to 314, y from 4 to 94 and 104 to 194.
    TestDriver driver(SIZE{320, 200});
    WindowLog log;
    log.make("Thick frame", WS_OVERLAPPED | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, RECT{4, 4, 154, 94});
    // Made directly because it needs an extended style. This call takes a width and height, not
    // corners: 164 + 150 = 314 and 4 + 90 = 94.
    HWND dialog = CreateWindowEx(WS_EX_DLGMODALFRAME, WindowLog::className, "Modal", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                 164, 4, 150, 90, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(dialog);
    log.make("Caption", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{4, 104, 154, 194});
    log.make("", WS_POPUP | WS_BORDER | WS_VSCROLL | WS_VISIBLE, RECT{164, 104, 314, 194});
    // Makes the dialog the active window in the picture, instead of leaving that to the order of
    // creation.
    SetActiveWindow(dialog);
    driver.runUntilIdle();
    platform::gdi::Surface shot = driver.screen();
    std::string path = std::string(QUILL_SOURCE_DIR) + "/tests/platform/user/frames.png";
    // With the variable set, the picture is written as the new reference and no comparison takes
    // place. Otherwise every pixel has to match the stored one.
    if (std::getenv("QUILL_UPDATE_REFERENCES")) {
        ASSERT_TRUE(platform::gdi::writePng(shot, path));
    } else {
        platform::gdi::Surface reference;
        ASSERT_TRUE(platform::gdi::readPng(path, reference)) << path;
        EXPECT_TRUE(shot == reference) << "the frames differ from " << path;
    }
    // A new caption is drawn at once.
    SetWindowText(dialog, "Renamed window title");
    // The queue is not run between the rename and this picture, so SetWindowText itself has to
    // redraw the caption.
    EXPECT_FALSE(driver.screen() == shot);
}

TEST(Mouse, ADragWithTheMouseCapturedFollowsOutsideTheWindow) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    log.make("other", WS_POPUP | WS_VISIBLE, RECT{200, 0, 300, 100});
    // other was created last and had become active; w is put back before the drag starts.
    SetActiveWindow(w);
    // The handler returns false in each branch, so it adds the capture and its release without
    // replacing the normal processing.
    log.handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (h != w) return false;
        if (m == WM_LBUTTONDOWN) SetCapture(h);
        if (m == WM_LBUTTONUP) ReleaseCapture();
        return false;
    };
    log.clear();
    // The move before the press brings the pointer to the start; the two after it are the steps
    // asked for. The drag ends inside other, so w gets the last move and the release only because
    // of the capture.
    driver.drag(POINT{50, 50}, POINT{250, 50}, 2);
    driver.runUntilIdle();
    EXPECT_EQ(log.only({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}),
              (Strings{"w:MOUSEMOVE", "w:LBUTTONDOWN", "w:MOUSEMOVE", "w:MOUSEMOVE", "w:LBUTTONUP"}));
    auto up = log.of("w", WM_LBUTTONUP);
    EXPECT_EQ(up[0].lParam, MAKELPARAM(250, 50));
    EXPECT_FALSE(GetCapture());
    driver.moveMouse(POINT{250, 60});
    driver.runUntilIdle();
    // The log has not been cleared since before the drag, so exactly one move also shows that none
    // leaked to other while w held the mouse.
    EXPECT_EQ(log.of("other", WM_MOUSEMOVE).size(), 1u);
}

TEST(Paint, AParentThatClipsChildrenPaintsAroundThem) {
    TestDriver driver;
    WindowLog log;
    HWND parent = log.make("parent", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, RECT{0, 0, 200, 200});
    HWND child = log.make("child", WS_CHILD | WS_VISIBLE, RECT{50, 50, 100, 100}, parent, 1);
    driver.runUntilIdle();
    // The child is filled green first, then the parent is filled blue over its whole area. (75,
    // 75) lies inside the child and stays green only if WS_CLIPCHILDREN cuts the child out of the
    // parent's device context.
    HDC dc = GetDC(child);
    RECT r{0, 0, 50, 50};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &r, green);
    ReleaseDC(child, dc);
    log.clear();
    dc = GetDC(parent);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT all{0, 0, 200, 200};
    FillRect(dc, &all, blue);
    ReleaseDC(parent, dc);
    // FALSE asks for no erasing, so the parent's paint leaves the blue in place and (10, 10) can
    // still be checked.
    InvalidateRect(parent, nullptr, FALSE);
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(75, 75), RGB(0, 255, 0));
    EXPECT_EQ(driver.screenPixel(10, 10), RGB(0, 0, 255));
    EXPECT_TRUE(log.of("child", WM_PAINT).empty());  // nothing of the child was invalidated
    DeleteObject(green);
    DeleteObject(blue);
}

TEST(Windows, HiddenWindowsNeedNoPaintAndShowingWithoutActivationKeepsTheActiveOne) {
    TestDriver driver;
    WindowLog log;
    HWND main = log.make("main", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND hidden = log.make("hidden", WS_POPUP, RECT{100, 0, 200, 100});
    driver.runUntilIdle();
    InvalidateRect(hidden, nullptr, TRUE);
    log.clear();
    // A count of 0 means that nothing was handled: invalidating a hidden window leaves no paint
    // waiting.
    EXPECT_EQ(driver.runUntilIdle(), 0);
    ShowWindow(hidden, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), main);
    driver.runUntilIdle();
    // Becoming visible is what brings the paint.
    EXPECT_EQ(log.of("hidden", WM_PAINT).size(), 1u);
    EXPECT_TRUE(IsWindowVisible(hidden));
    // The window is already visible, yet SW_SHOW still activates it and brings it to the front,
    // unlike SW_SHOWNA above.
    ShowWindow(hidden, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), hidden);
    EXPECT_EQ(GetWindow(hidden, GW_HWNDFIRST), hidden);
}

}  // namespace

namespace {

TEST(Mouse, DraggingTheCaptionMovesAndDraggingAThickFrameSizes) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_OVERLAPPED | WS_THICKFRAME | WS_VISIBLE, RECT{50, 50, 250, 200});
    HWND fixed = log.make("fixed", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{300, 300, 400, 400});
    driver.runUntilIdle();
    // The grab point is 10 pixels below the top edge, in the caption. The drag goes 50 right and
    // 40 down, so (50, 50, 250, 200) becomes (100, 90, 300, 240).
    driver.drag(POINT{150, 60}, POINT{200, 100});
    driver.runUntilIdle();
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (RECT{100, 90, 300, 240}));
    // fixed was created last and was active, so it is the press on the caption that activated w.
    EXPECT_EQ(GetActiveWindow(), w);
    // The point is 2 pixels inside the corner at (300, 240). Moving it by 20 and 10 shifts only
    // the right and bottom edges, to 320 and 250.
    driver.drag(POINT{298, 238}, POINT{318, 248});  // the bottom right corner
    driver.runUntilIdle();
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (RECT{100, 90, 320, 250}));
    // WM_SIZE reports the client area: the window is 220 by 160, and frame and caption take 8
    // across and 27 down, leaving 212 by 133.
    EXPECT_EQ(log.of("w", WM_SIZE).back().lParam, MAKELPARAM(220 - 8, 160 - 27));
    // A frame that is not thick does not size.
    driver.drag(POINT{399, 399}, POINT{420, 420});
    driver.runUntilIdle();
    GetWindowRect(fixed, &r);
    EXPECT_EQ(r, (RECT{300, 300, 400, 400}));
    // The screen shows the window where it went.
    EXPECT_EQ(driver.screenPixel(200, 150), RGB(255, 255, 255));
    // This point was inside the old place and is outside the new one, so the desktop has to be
    // drawn there again.
    EXPECT_EQ(driver.screenPixel(60, 60), RGB(0, 128, 128));
}

}  // namespace

namespace {

TEST(Screen, TheDisplayKnowsEachTopLevelWindowsTitleAndOwner) {
    TestDriver driver;
    WindowLog log;
    HWND main = log.make("Quillery", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND popup = log.make("Alternatives", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{10, 10, 60, 60}, main);
    EXPECT_EQ(driver.display().surfaceCount(), 2u);
    // The surfaces are numbered in creation order on the headless display.
    const platform::SurfaceHints* mainHints = driver.display().hints(1);
    const platform::SurfaceHints* popupHints = driver.display().hints(2);
    ASSERT_TRUE(mainHints && popupHints);
    EXPECT_EQ(mainHints->title, "Quillery");
    EXPECT_FALSE(mainHints->popup);
    // The owner is given as a surface number, here that of the main window.
    EXPECT_EQ(popupHints->owner, 1u);
    EXPECT_TRUE(popupHints->popup);
    SetWindowText(main, "Quillery - win31.adb");
    // The new title has to reach the display without the queue being run.
    EXPECT_EQ(driver.display().hints(1)->title, "Quillery - win31.adb");
    // Destroying an owner destroys the windows it owns, so both surfaces go and the popup's handle
    // dies too.
    DestroyWindow(main);
    EXPECT_EQ(driver.display().surfaceCount(), 0u);
    EXPECT_FALSE(IsWindow(popup));
}

}  // namespace

namespace {

// The show command a starter passed (QUILLERY_CMDSHOW) takes the place of
// the first show of the main window only.
class StartupShow : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so a value left behind would change the first
    // show in later tests. TearDown also runs after a failed ASSERT.
    void TearDown() override { unsetenv("QUILLERY_CMDSHOW"); }
};

TEST_F(StartupShow, TheMainWindowsFirstShowUsesTheStartersCommand) {
    struct Case {
        const char* startup;  // nullptr: started without one
        // When true, creation itself is the first show; when false, the ShowWindow call below is.
        bool createdVisible;
        bool visible;
        bool iconic;
        bool zoomed;
        bool active;
    };
    // The strings are show commands: 0 hides, 1 shows normally, 3 maximises and 7 minimises
    // without activating. Zero appears twice to cover both ways a first show can happen.
    const Case cases[] = {
        {nullptr, false, true, false, false, true},
        {"1", false, true, false, false, true},
        {"0", false, false, false, false, false},
        {"0", true, false, false, false, false},
        {"7", false, true, true, false, false},
        {"3", true, true, false, true, true},
        {"42", false, true, false, false, true},  // not a show command: the program's own
    };
    for (const Case& c : cases) {
        // Set before the driver and the window exist. The other branch has to unset it, because
        // the value of the previous case would still be there.
        if (c.startup) setenv("QUILLERY_CMDSHOW", c.startup, 1);
        else unsetenv("QUILLERY_CMDSHOW");
        // The first show uses up the starter's command, so each case needs a fresh driver.
        TestDriver driver;
        WindowLog log;
        HWND main = log.make("main", WS_OVERLAPPEDWINDOW | (c.createdVisible ? WS_VISIBLE : 0), RECT{0, 0, 200, 100});
        ASSERT_TRUE(main);
        if (!c.createdVisible) ShowWindow(main, SW_SHOWNORMAL);
        std::string what = std::string(c.startup ? c.startup : "none") + (c.createdVisible ? " created visible" : "");
        // Comparing with FALSE turns the integer result into a bool that can be matched with the
        // table.
        EXPECT_EQ(IsWindowVisible(main) != FALSE, c.visible) << what;
        EXPECT_EQ(IsIconic(main) != FALSE, c.iconic) << what;
        EXPECT_EQ(IsZoomed(main) != FALSE, c.zoomed) << what;
        EXPECT_EQ(GetActiveWindow() == main, c.active) << what;
        // The next show is the program's own.
        ShowWindow(main, SW_SHOWNORMAL);
        EXPECT_TRUE(IsWindowVisible(main)) << what;
        EXPECT_FALSE(IsIconic(main)) << what;
        EXPECT_EQ(GetActiveWindow(), main) << what;
    }
}

TEST_F(StartupShow, BoxesChildrenOwnedWindowsAndAnEarlyHideLeaveItForTheMainWindow) {
    setenv("QUILLERY_CMDSHOW", "0", 1);
    TestDriver driver;
    WindowLog log;
    // A box shown before any main window (a converter's message) is seen.
    HWND box = log.make("box", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{0, 0, 100, 50});
    EXPECT_TRUE(IsWindowVisible(box));
    // The box had no owner and came first, but its show must not use up the command, which has to
    // be still waiting for main.
    DestroyWindow(box);
    HWND main = log.make("main", WS_OVERLAPPED, RECT{0, 0, 200, 100});
    HWND child = log.make("child", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, main, 1);
    HWND tip = log.make("tip", WS_POPUP | WS_VISIBLE, RECT{10, 10, 60, 30}, main);
    // A hide is not a first show, so it leaves the command waiting as well.
    ShowWindow(main, SW_HIDE);
    // The style bit is read directly, because IsWindowVisible also depends on the parent, and main
    // is hidden.
    EXPECT_TRUE(GetWindowLong(child, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(tip));
    ShowWindow(main, SW_SHOW);
    // This is main's first real show, so the waiting 0 replaces SW_SHOW and the window stays
    // hidden. The same call below then works, as the command is used once.
    EXPECT_FALSE(IsWindowVisible(main));
    ShowWindow(main, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(main));
    // A second main window shows as it asks.
    HWND second = log.make("second", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 200, 100});
    EXPECT_TRUE(IsWindowVisible(second));
}

}  // namespace

namespace {

TEST(Windows, AMinimisedWindowStaysOffTheScreenWhenMovedOrRenamed) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 100, 100});
    driver.runUntilIdle();
    const COLORREF desktop = RGB(0, 128, 128);
    // Shows that the window covers this pixel at first; without that, finding the desktop colour
    // later would prove nothing.
    ASSERT_NE(driver.screenPixel(50, 50), desktop);
    ShowWindow(w, SW_MINIMIZE);
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(50, 50), desktop);
    // The new rectangle runs from 10 to 130 both ways and still covers (50, 50), so drawing caused
    // by the move, the rename or the invalidation would show there.
    MoveWindow(w, 10, 10, 120, 120, TRUE);
    SetWindowText(w, "renamed");
    InvalidateRect(w, nullptr, TRUE);
    driver.runUntilIdle();
    EXPECT_TRUE(IsIconic(w));
    EXPECT_EQ(driver.screenPixel(50, 50), desktop);
    ShowWindow(w, SW_RESTORE);
    driver.runUntilIdle();
    EXPECT_NE(driver.screenPixel(50, 50), desktop);
}

TEST(Input, TheWheelGoesToTheWindowUnderThePointerAndOnToItsParent) {
    TestDriver driver;
    WindowLog log;
    HWND parent = log.make("parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200});
    log.make("child", WS_CHILD | WS_VISIBLE, RECT{50, 50, 150, 150}, parent, 1);
    HWND other = log.make("other", WS_POPUP | WS_VISIBLE, RECT{400, 0, 500, 100});
    driver.runUntilIdle();
    SetFocus(other);  // the keyboard elsewhere does not matter
    driver.runUntilIdle();
    log.clear();
    driver.keyDown(VK_SHIFT);
    // The point is inside the child, which gets the message first; default processing then hands
    // it to the parent, giving the two entries below in that order.
    driver.turnWheel(POINT{100, 120}, -2 * WHEEL_DELTA);
    driver.keyUp(VK_SHIFT);
    driver.runUntilIdle();
    EXPECT_EQ(log.only({WM_MOUSEWHEEL}), (std::vector<std::string>{"child:MOUSEWHEEL", "parent:MOUSEWHEEL"}));
    for (const char* name : {"child", "parent"}) {
        auto got = log.of(name, WM_MOUSEWHEEL);
        ASSERT_EQ(got.size(), 1u) << name;
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wParam), -240) << name;
        EXPECT_EQ(GET_KEYSTATE_WPARAM(got[0].wParam), MK_SHIFT) << name;
        // -240 as a 16-bit word is 65536 - 240 = 0xFF10. The comparison covers the whole value, so
        // a sign extended into higher bits would fail.
        EXPECT_EQ(got[0].wParam, (WPARAM{0xFF10} << 16) | MK_SHIFT) << "nothing above the two words";
        // Wheel messages carry screen coordinates, so both windows see the same pair. Client
        // coordinates would be (50, 70) in the child.
        EXPECT_EQ(got[0].lParam, MAKELPARAM(100, 120)) << "the pointer on the screen";
    }
    // A turn away from the user, over the desktop and over the other window.
    log.clear();
    // No window lies at (600, 400), so this turn reaches nobody, not even the focus window.
    driver.turnWheel(POINT{600, 400}, WHEEL_DELTA);
    driver.turnWheel(POINT{450, 50}, WHEEL_DELTA);
    driver.runUntilIdle();
    EXPECT_EQ(log.only({WM_MOUSEWHEEL}), (std::vector<std::string>{"other:MOUSEWHEEL"}));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(log.of("other", WM_MOUSEWHEEL)[0].wParam), WHEEL_DELTA);
}

// The user moves or sizes a window through the window manager: USER follows
// what the display shows, and asks nothing of the display in return.
TEST(Windows, AMoveOrSizeTheUserMakesThroughTheDisplayIsFollowed) {
    struct Case {
        const char* what;
        RECT to;
        bool moved, sized;
    };
    // Each target is measured against the start of (10, 10, 110, 60), which is 100 by 50. The
    // first keeps that size, the second keeps the corner and becomes 150 by 80, the third changes
    // both, and the last changes nothing.
    const Case cases[] = {
        {"moved", RECT{200, 150, 300, 200}, true, false},
        {"sized", RECT{10, 10, 160, 90}, false, true},
        {"moved and sized", RECT{50, 60, 130, 100}, true, true},
        {"where it was", RECT{10, 10, 110, 60}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDriver driver;
        WindowLog log;
        HWND w = log.make("w", WS_POPUP | WS_VISIBLE, RECT{10, 10, 110, 60});
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // Erasing with this brush turns the window red, so a red pixel shows that the area was
        // really painted.
        SetClassWord(w, GCW_HBRBACKGROUND, red.value);
        InvalidateRect(w, nullptr, TRUE);
        driver.runUntilIdle();
        log.clear();
        // Taken before the user's move, so that any request sent back to the display would raise
        // the count.
        int configures = driver.display().configureCalls();
        driver.placeByUser(w, c.to);
        driver.runUntilIdle();
        RECT r;
        GetWindowRect(w, &r);
        EXPECT_EQ(r, c.to);
        EXPECT_EQ(driver.display().configureCalls(), configures) << "nothing echoed back to the display";
        auto moves = log.of("w", WM_MOVE), sizes = log.of("w", WM_SIZE);
        ASSERT_EQ(moves.size(), c.moved ? 1u : 0u);
        if (c.moved) {
            // The popup has no frame, so the client corner reported by WM_MOVE is the window's own
            // corner.
            EXPECT_EQ(moves[0].lParam, MAKELPARAM(static_cast<WORD>(c.to.left), static_cast<WORD>(c.to.top)));
        }
        ASSERT_EQ(sizes.size(), c.sized ? 1u : 0u);
        if (c.sized) {
            EXPECT_EQ(sizes[0].lParam, MAKELPARAM(static_cast<WORD>(c.to.right - c.to.left),
                                                  static_cast<WORD>(c.to.bottom - c.to.top)));
            EXPECT_FALSE(log.of("w", WM_PAINT).empty());
        }
        // Painted all over at its new place and size.
        EXPECT_EQ(driver.screenPixel(c.to.left, c.to.top), RGB(255, 0, 0));
        // The right and bottom edges are outside the rectangle, so the last pixel is one less in
        // each direction.
        EXPECT_EQ(driver.screenPixel(c.to.right - 1, c.to.bottom - 1), RGB(255, 0, 0));
        // The program's own move still reaches the display.
        MoveWindow(w, 5, 5, 50, 40, TRUE);
        driver.runUntilIdle();
        // Reads the place from the display, not from USER. MoveWindow takes a size: 5 + 50 = 55
        // and 5 + 40 = 45.
        EXPECT_EQ(driver.display().surfaceRect(platform::user::find(w)->surfaceId), (RECT{5, 5, 55, 45}));
        DestroyWindow(w);
        // The class used this brush for its background, so it is deleted only after the window is
        // gone.
        DeleteObject(red);
    }
}

}  // namespace
