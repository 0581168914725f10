// Painting: erasing with the class brush, the frame, DCs outside a paint,
// clipping to what needs drawing, what lies beneath children, the caret and
// screenshots.
#include "window_log.h"

#include "platform/gdi/display_dc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using platform::TestDriver;

namespace {

constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 255);
constexpr COLORREF green = RGB(0, 255, 0);
constexpr COLORREF navy = RGB(0, 0, 128);
constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF black = RGB(0, 0, 0);

// The fill always covers the whole client rectangle, so whatever stays unpainted was held back by
// the DC's own clipping. The tests on invalidated areas and covered children depend on that.
void fillClient(HWND hwnd, HDC dc, COLORREF color) {
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Every paint fills the window whole: the parent blue, its children green.
void paintBlueWithGreenChildren(WindowLog& log, HWND parent) {
    // The parent is captured by value because the log keeps the lambda after this function has
    // returned. Returning true marks the message as handled, with r as its result.
    log.handler = [parent](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        fillClient(h, dc, h == parent ? blue : green);
        EndPaint(h, &ps);
        r = 0;
        return true;
    };
}

TEST(Paint, TheBackgroundIsErasedWithTheClassBrushThenPainted) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP | WS_VISIBLE, RECT{10, 10, 110, 60});
    HBRUSH redBrush = CreateSolidBrush(red);
    // The brush belongs to the window class rather than to this one window, so the class has to be
    // given another before redBrush is deleted.
    SetClassWord(w, GCW_HBRBACKGROUND, redBrush.value);
    InvalidateRect(w, nullptr, TRUE);
    // Cleared after the invalidation and before the loop runs, so the messages of creating the
    // window are not counted. InvalidateRect only marks the area; the paint itself comes in
    // runUntilIdle.
    log.clear();
    driver.runUntilIdle();
    // ERASEBKGND is logged second because it is sent from inside BeginPaint, while WM_PAINT is
    // already being handled.
    EXPECT_EQ(log.only({WM_PAINT, WM_ERASEBKGND}), (std::vector<std::string>{"w:PAINT", "w:ERASEBKGND"}));
    EXPECT_EQ(driver.screenPixel(10, 10), red);
    // The right and bottom edges of a RECT are exclusive: with 110 and 60 as the edges, (109, 59)
    // is the window's last pixel and (110, 60) is already outside.
    EXPECT_EQ(driver.screenPixel(109, 59), red);
    EXPECT_EQ(driver.screenPixel(110, 60), RGB(0, 128, 128));  // the desktop
    // The class must stop naming the red brush before the brush is deleted, or the next erase
    // would use a dead handle.
    SetClassWord(w, GCW_HBRBACKGROUND, GetStockObject(WHITE_BRUSH).value);
    DeleteObject(redBrush);
    // No erase asked: the old pixels stay.
    InvalidateRect(w, nullptr, FALSE);
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(50, 30), red);
    InvalidateRect(w, nullptr, TRUE);
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(50, 30), white);
}

TEST(Paint, TheFrameShowsBorderCaptionAndActivation) {
    TestDriver driver;
    WindowLog log;
    log.make("A", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, RECT{0, 0, 200, 100});
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(0, 0), black);     // the one-pixel border
    EXPECT_EQ(driver.screenPixel(199, 50), black);
    EXPECT_EQ(driver.screenPixel(150, 5), navy);    // active caption
    EXPECT_EQ(driver.screenPixel(150, 19), black);  // the line under the caption
    EXPECT_EQ(driver.screenPixel(5, 5), RGB(192, 192, 192));  // system menu box
    // The checks fix the layout from the top: row 0 is border, row 5 lies in the caption, row 19
    // is the dividing line and row 20 is the first one of the client area.
    EXPECT_EQ(driver.screenPixel(150, 20), white);  // the client area
    // Creating B visible makes it the active window. It starts at x 300 and A ends at 200, so the
    // change in A's caption can only come from losing activation, not from being covered.
    log.make("B", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{300, 0, 400, 100});
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(150, 5), white);  // inactive caption
    EXPECT_EQ(driver.screenPixel(390, 5), navy);  // the active one now
}

TEST(Paint, DrawingThroughGetDCReachesTheScreenAtReleaseWithoutALoop) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    driver.runUntilIdle();
    HDC dc = GetDC(w);
    ASSERT_TRUE(dc);
    fillClient(w, dc, blue);
    // Read while the DC is still held: the fill must not reach the screen before ReleaseDC, and no
    // message loop runs between the release and the next reading.
    EXPECT_EQ(driver.screenPixel(50, 50), white);  // not yet shown
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    EXPECT_EQ(driver.screenPixel(50, 50), blue);
    // The first release ended the DC, so releasing the same handle again reports 0.
    EXPECT_EQ(ReleaseDC(w, dc), 0);
    EXPECT_FALSE(GetDC(HWND(0x5555)));
}

TEST(Paint, APaintIsClippedToWhatWasInvalidated) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    driver.runUntilIdle();
    // Installed only after the first paint has run, so the window starts out white and any green
    // must come from the partial repaint below.
    log.handler = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        fillClient(h, dc, green);
        EndPaint(h, &ps);
        r = 0;
        return true;
    };
    RECT part{10, 10, 20, 20};
    InvalidateRect(w, &part, FALSE);
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(15, 15), green);
    EXPECT_EQ(driver.screenPixel(25, 25), white);
    // The invalid part covers 10 to 19 on both axes, so (9, 9) is the nearest pixel diagonally
    // outside it and would show a clip that is one pixel too wide.
    EXPECT_EQ(driver.screenPixel(9, 9), white);
    RECT update;
    // BeginPaint validated the area, so nothing is left to update; otherwise the window would go
    // on getting WM_PAINT.
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
}

TEST(Paint, HidingOrMovingAChildRepaintsWhatWasBeneathIt) {
    TestDriver driver;
    WindowLog log;
    HWND parent = log.make("parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    HWND child = log.make("child", WS_CHILD | WS_VISIBLE, RECT{50, 50, 100, 100}, parent, 1);
    paintBlueWithGreenChildren(log, parent);
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(75, 75), green);
    EXPECT_EQ(driver.screenPixel(10, 10), blue);
    // MoveWindow takes a width and a height, unlike the RECT given at creation. The child goes
    // from 50..99 to 120..169 on both axes, which uncovers (75, 75) and covers (140, 140).
    MoveWindow(child, 120, 120, 50, 50, TRUE);
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(75, 75), blue);
    EXPECT_EQ(driver.screenPixel(140, 140), green);
    ShowWindow(child, SW_HIDE);
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(140, 140), blue);
}

// Two areas invalidated above and below a child make one box over it: the
// parent paints the whole box, and the child between, drawn over, paints
// itself again.
TEST(Paint, AChildBetweenTwoInvalidatedAreasIsPaintedAgainOverItsParent) {
    TestDriver driver;
    WindowLog log;
    HWND parent = log.make("parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    log.make("child", WS_CHILD | WS_VISIBLE, RECT{20, 80, 180, 120}, parent, 1);
    paintBlueWithGreenChildren(log, parent);
    driver.runUntilIdle();
    // Without the child's green on the screen beforehand, the last check could not tell a
    // repainted child from one never touched, so the test stops here if it is missing.
    ASSERT_EQ(driver.screenPixel(100, 100), green);
    // The strips cover rows 10 to 29 and 150 to 169. Their bounding box runs from row 10 to 169
    // and so takes in the child's rows 80 to 119, though neither strip touches the child.
    RECT above{0, 10, 200, 30}, below{0, 150, 200, 170};
    InvalidateRect(parent, &above, FALSE);
    InvalidateRect(parent, &below, FALSE);
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(100, 20), blue);
    EXPECT_EQ(driver.screenPixel(100, 160), blue);
    EXPECT_EQ(driver.screenPixel(100, 100), green) << "the child was left painted over";
}

TEST(Paint, TheCaretBlinksByTimerAndHidesWhileItsWindowPaints) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    driver.runUntilIdle();
    CreateCaret(w, HBITMAP(), 2, 10);
    SetCaretPos(20, 30);
    EXPECT_EQ(driver.screenPixel(20, 30), white);  // a new caret is hidden
    ShowCaret(w);
    EXPECT_EQ(driver.screenPixel(20, 30), black);
    // A caret 2 wide and 10 high at (20, 30) covers columns 20 and 21 and rows 30 to 39, so (21,
    // 39) is its last pixel and (22, 30) lies just beside it.
    EXPECT_EQ(driver.screenPixel(21, 39), black);
    EXPECT_EQ(driver.screenPixel(22, 30), white);
    // Each blink time that passes flips the caret once: the first hides it and the second brings
    // it back.
    driver.advanceTime(GetCaretBlinkTime());
    EXPECT_EQ(driver.screenPixel(20, 30), white);
    driver.advanceTime(GetCaretBlinkTime());
    EXPECT_EQ(driver.screenPixel(20, 30), black);
    // A repaint under a shown caret leaves it shown, not erased or doubled.
    InvalidateRect(w, nullptr, TRUE);
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(20, 30), black);
    // Drawing over it through a DC of the window does not spoil it either.
    HDC dc = GetDC(w);
    fillClient(w, dc, white);
    ReleaseDC(w, dc);
    EXPECT_EQ(driver.screenPixel(20, 30), black);
    // Two more blinks show that the caret's state still agrees with the pixels after the drawing.
    // Were they out of step, this would leave black where the caret is meant to be off.
    driver.advanceTime(GetCaretBlinkTime());
    EXPECT_EQ(driver.screenPixel(20, 30), white);
    driver.advanceTime(GetCaretBlinkTime());
    EXPECT_EQ(driver.screenPixel(20, 30), black);
    HideCaret(w);
    EXPECT_EQ(driver.screenPixel(20, 30), white);
    DestroyCaret();
    // Long enough for several blinks, so a timer that outlived the caret would have a chance to
    // draw it again.
    driver.advanceTime(2000);
    EXPECT_EQ(driver.screenPixel(20, 30), white);
}

TEST(Screen, AnySizeOnRequestComposedInStackingOrderAndSavedAsPng) {
    TestDriver driver(SIZE{320, 200});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 200);
    WindowLog log;
    HWND back = log.make("back", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND front = log.make("front", WS_POPUP | WS_VISIBLE, RECT{50, 50, 150, 150});
    driver.runUntilIdle();
    HDC dc = GetDC(front);
    fillClient(front, dc, red);
    ReleaseDC(front, dc);
    EXPECT_EQ(driver.screenPixel(75, 75), red);
    // The windows overlap from 50 to 99 on both axes, so raising "back" changes (75, 75) but not
    // (120, 120). No loop runs before the readings, so the new order must show without waiting for
    // a paint.
    BringWindowToTop(back);
    EXPECT_EQ(driver.screenPixel(75, 75), white);
    EXPECT_EQ(driver.screenPixel(120, 120), red);
    EXPECT_EQ(driver.findWindow("logwin", "front"), front);

    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    auto dir = std::filesystem::temp_directory_path() / ("user-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(driver.saveScreenshot((dir / "screen.png").string()));
    ASSERT_TRUE(driver.saveWindowShot(front, (dir / "front.png").string()));
    platform::gdi::Surface screen, window;
    ASSERT_TRUE(platform::gdi::readPng((dir / "screen.png").string(), screen));
    ASSERT_TRUE(platform::gdi::readPng((dir / "front.png").string(), window));
    EXPECT_EQ(screen, driver.screen());
    EXPECT_EQ(window.width(), 100);
    // Window coordinates here: (90, 90) is (140, 140) on the screen, clear of "back", while (10,
    // 10) is (60, 60), which "back" covers. The shot therefore shows the window as it is seen, not
    // its own hidden pixels.
    EXPECT_EQ(platform::gdi::colorFromPixel(window.at(90, 90)), red);
    EXPECT_EQ(platform::gdi::colorFromPixel(window.at(10, 10)), white);  // covered by "back"
    EXPECT_FALSE(driver.saveWindowShot(HWND(0x3333), (dir / "none.png").string()));
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(Paint, TheStockIconsDraw) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 50});
    driver.runUntilIdle();
    HDC dc = GetDC(w);
    EXPECT_TRUE(DrawIcon(dc, 0, 0, LoadIcon(HINSTANCE(), IDI_HAND)));
    EXPECT_TRUE(DrawIcon(dc, 40, 0, LoadIcon(HINSTANCE(), IDI_EXCLAMATION)));
    EXPECT_TRUE(DrawIcon(dc, 80, 0, LoadIcon(HINSTANCE(), IDI_QUESTION)));
    EXPECT_TRUE(DrawIcon(dc, 120, 0, LoadIcon(HINSTANCE(), IDI_APPLICATION)));
    // An unknown icon handle must fail and draw nothing; the reading at (170, 16) below checks
    // that its place stayed white.
    EXPECT_FALSE(DrawIcon(dc, 160, 0, HICON(0x1234)));
    ReleaseDC(w, dc);
    EXPECT_EQ(driver.screenPixel(6, 16), RGB(255, 0, 0));
    EXPECT_EQ(driver.screenPixel(56, 26), RGB(255, 255, 0));
    EXPECT_EQ(driver.screenPixel(170, 16), RGB(255, 255, 255));
}

}  // namespace

namespace {

// A window that centres its drawing (the classes ask for CS_HREDRAW and
// CS_VREDRAW) is painted whole after a resize, with nothing left where the
// centre was. The layer repaints the whole client after every resize.
TEST(Paint, AResizedWindowIsPaintedWhole) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    log.handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT c;
        GetClientRect(h, &c);
        // A mark of 4 by 4 pixels around the centre: in a client of 100 by 100 it covers 48 to 51
        // on both axes, so the centre pixel itself is always red.
        RECT mark{c.right / 2 - 2, c.bottom / 2 - 2, c.right / 2 + 2, c.bottom / 2 + 2};
        HBRUSH b = CreateSolidBrush(red);
        FillRect(dc, &mark, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        r = 0;
        return true;
    };
    InvalidateRect(w, nullptr, TRUE);
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(50, 50), red);
    POINT previous{50, 50};
    for (SIZE size : {SIZE{200, 160}, SIZE{60, 40}}) {
        MoveWindow(w, 0, 0, size.cx, size.cy, TRUE);
        driver.runUntilIdle();
        EXPECT_EQ(driver.screenPixel(size.cx / 2, size.cy / 2), red) << size.cx;
        // The old centre can be checked only while it is still inside the window. After growing to
        // 200 by 160, (50, 50) must be white again; after shrinking to 60 by 40, the old centre
        // (100, 80) is outside and is skipped.
        if (previous.x < size.cx && previous.y < size.cy) {
            EXPECT_EQ(driver.screenPixel(previous.x, previous.y), white) << size.cx;
        }
        previous = POINT{size.cx / 2, size.cy / 2};
    }
}

}  // namespace

namespace {

// A class brush may name a system colour as its index plus one.
TEST(Paint, AClassBrushNamingASystemColourErasesInThatColour) {
    struct Case {
        int index;
        COLORREF expected;
    };
    for (Case c : {Case{COLOR_BTNFACE, RGB(192, 192, 192)}, Case{COLOR_WINDOW, white},
                   Case{COLOR_BACKGROUND, RGB(0, 128, 128)}, Case{COLOR_BTNSHADOW, RGB(128, 128, 128)}}) {
        TestDriver driver;
        WindowLog log;
        HWND w = log.make("w", WS_POPUP | WS_VISIBLE, RECT{10, 10, 60, 60});
        // The first paint is finished with the class's usual brush, so the colour read later comes
        // from the erase asked for below.
        driver.runUntilIdle();
        // The added one keeps colour index 0 apart from a null brush, which would mean no erasing
        // at all.
        SetClassWord(w, GCW_HBRBACKGROUND, static_cast<WORD>(c.index + 1));
        InvalidateRect(w, nullptr, TRUE);
        driver.runUntilIdle();
        EXPECT_EQ(driver.screenPixel(30, 30), c.expected) << c.index;
        EXPECT_EQ(GetSysColor(c.index), c.expected) << c.index;
    }
}

// How many screen pixels inside `area` have the colour.
int pixelsOf(TestDriver& driver, const RECT& area, COLORREF color) {
    // Taken once before the loops, so that the whole count comes from one picture. The right and
    // bottom edges are left out, as in any RECT, and an empty area counts 0.
    const platform::gdi::Surface screen = driver.screen();
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (platform::gdi::colorFromPixel(screen.at(x, y)) == color) ++n;
    return n;
}

// Controls inside a window that clips its children still paint themselves
// whenever the window is shown or sized: only the parent's own paint leaves
// them out.
TEST(Paint, ControlsInAParentThatClipsChildrenPaintThemselves) {
    enum class Way { ShownAfterTheControlsWereMade, MadeVisible, Sized };
    for (Way way : {Way::ShownAfterTheControlsWereMade, Way::MadeVisible, Way::Sized}) {
        SCOPED_TRACE(static_cast<int>(way));
        TestDriver driver;
        WindowLog log;
        // Only the first way creates the parent hidden; the other two have it on the screen before
        // any control exists.
        DWORD shown = way == Way::ShownAfterTheControlsWereMade ? 0 : WS_VISIBLE;
        HWND parent = log.make("parent", WS_POPUP | WS_CLIPCHILDREN | shown, RECT{20, 20, 260, 160});
        HBRUSH blueBrush = CreateSolidBrush(blue);
        // Blue appears in neither control, so any blue found inside their areas means that the
        // parent painted over them.
        SetClassWord(parent, GCW_HBRBACKGROUND, blueBrush.value);
        HWND button = CreateWindow("BUTTON", "Contents", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 100, 30,
                                   parent, HMENU(1), HINSTANCE(), nullptr);
        HWND label = CreateWindow("STATIC", "Find:", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 60, 100, 20, parent,
                                  HMENU(2), HINSTANCE(), nullptr);
        ASSERT_TRUE(button);
        ASSERT_TRUE(label);
        // SW_SHOWNA shows the window without activating it, so the controls must be painted
        // because of the showing alone.
        if (way == Way::ShownAfterTheControlsWereMade) ShowWindow(parent, SW_SHOWNA);
        driver.runUntilIdle();
        if (way == Way::Sized) {
            // Scribbled over, so that only a new paint brings the controls back.
            for (HWND child : {button, label}) {
                HDC dc = GetDC(child);
                fillClient(child, dc, green);
                ReleaseDC(child, dc);
            }
            // Only paints caused by the resize may count for the parent's WM_PAINT check below.
            log.clear();
            MoveWindow(parent, 20, 20, 280, 180, TRUE);
            driver.runUntilIdle();
        }
        EXPECT_FALSE(log.of("parent", WM_PAINT).empty());
        // In screen coordinates: the parent stands at (20, 20) without a frame, so the button at
        // (10, 10) sized 100 by 30 covers 30..129 by 30..59, and the label starts at 20 + 60 = 80.
        const RECT buttonArea{30, 30, 130, 60}, labelArea{30, 80, 130, 100};
        // The button has 100 * 30 = 3000 pixels. The limits here are loose, so the exact shapes of
        // letters and edges do not matter, only that the controls were drawn.
        EXPECT_GT(pixelsOf(driver, buttonArea, RGB(192, 192, 192)), 1000) << "the button's face";
        EXPECT_GT(pixelsOf(driver, buttonArea, black), 20) << "its frame and caption";
        EXPECT_GT(pixelsOf(driver, labelArea, black), 20) << "the label's text";
        EXPECT_EQ(pixelsOf(driver, buttonArea, green) + pixelsOf(driver, labelArea, green), 0);
        EXPECT_EQ(pixelsOf(driver, buttonArea, blue) + pixelsOf(driver, labelArea, blue), 0)
            << "the parent paints around its children";
        // This point is (180, 100) in the parent, clear of both controls, and shows that the
        // parent did erase its own part.
        EXPECT_EQ(driver.screenPixel(200, 120), blue);
        DestroyWindow(parent);
        DeleteObject(blueBrush);
    }
}

}  // namespace
