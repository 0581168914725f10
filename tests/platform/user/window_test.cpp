// Window classes, creation and destruction order, handles, window data,
// subclassing, relations and frame geometry.
#include "window_log.h"

#include <gtest/gtest.h>

#include <cstring>

using platform::TestDriver;

namespace {

using Strings = std::vector<std::string>;

// The comparison is exact for the eight listed messages: a second WM_SIZE or a late WM_MOVE fails
// it as surely as a missing one, while unlisted messages may come in between.
TEST(Windows, CreationSendsItsMessagesInOrderAndActivatesAShownWindow) {
    TestDriver driver;
    WindowLog log;
    // The rectangle holds edges, not sizes; make turns it into a window 200 wide and 150 high.
    HWND main = log.make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 210, 160});
    ASSERT_TRUE(main);
    EXPECT_EQ(log.only({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_NCACTIVATE, WM_ACTIVATE,
                        WM_SETFOCUS}),
              (Strings{"main:NCCREATE", "main:CREATE", "main:SIZE", "main:MOVE", "main:SHOWWINDOW",
                       "main:NCACTIVATE", "main:ACTIVATE", "main:SETFOCUS"}));
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    char text[32];
    // The returned lengths leave out the terminating null: 4 for "main", 6 for "logwin".
    EXPECT_EQ(GetWindowText(main, text, sizeof text), 4);
    EXPECT_STREQ(text, "main");
    EXPECT_EQ(GetClassName(main, text, sizeof text), 6);
    EXPECT_STREQ(text, "logwin");
}

TEST(Windows, CreateFailsForUnknownClassMissingParentOrRefusedCreate) {
    TestDriver driver;
    WindowLog log;
    EXPECT_FALSE(CreateWindow("nosuchclass", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr));
    // A child window needs a parent: a null one fails here, and a handle that names no window
    // fails in the next call.
    EXPECT_FALSE(CreateWindow("logwin", "", WS_CHILD, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr));
    EXPECT_FALSE(CreateWindow("logwin", "", WS_CHILD, 0, 0, 10, 10, HWND(0x1234), HMENU(), HINSTANCE(), nullptr));
    // Answering WM_CREATE with -1 refuses the window. Returning true matters as well, since
    // otherwise DefWindowProc would answer in its place and the -1 would be lost.
    log.handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_CREATE) return false;
        r = -1;
        return true;
    };
    EXPECT_FALSE(log.make("refused", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10}));
    // By WM_CREATE the window already exists, so a refusal has to tear it down with both closing
    // messages rather than just return null.
    EXPECT_EQ(log.only({WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
              (Strings{"refused:CREATE", "refused:DESTROY", "refused:NCDESTROY"}));
}

// Builds one window of each relation to main: a child, a child of that child and an owned popup.
// The popup is made last, yet has to go first.
TEST(Windows, DestroyGoesToOwnedPopupsFirstThenChildrenThenTheWindow) {
    TestDriver driver;
    WindowLog log;
    HWND main = log.make("main", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 200});
    HWND child = log.make("child", WS_CHILD | WS_VISIBLE, RECT{5, 5, 50, 50}, main, 7);
    log.make("grandchild", WS_CHILD | WS_VISIBLE, RECT{1, 1, 10, 10}, child, 8);
    HWND popup = log.make("popup", WS_POPUP | WS_VISIBLE, RECT{20, 20, 80, 80}, main);
    // Drops what creation logged, so the list below holds the destruction alone.
    log.clear();
    ASSERT_TRUE(DestroyWindow(main));
    // A window gets its WM_NCDESTROY before the next one starts, and the innermost goes first:
    // grandchild, child, main. Handling all the WM_DESTROY messages before the first WM_NCDESTROY
    // would fail this.
    EXPECT_EQ(log.only({WM_DESTROY, WM_NCDESTROY}),
              (Strings{"popup:DESTROY", "popup:NCDESTROY", "grandchild:DESTROY", "grandchild:NCDESTROY",
                       "child:DESTROY", "child:NCDESTROY", "main:DESTROY", "main:NCDESTROY"}));
    for (HWND h : {main, child, popup}) EXPECT_FALSE(IsWindow(h));
}

// Calls on a destroyed window's handle must report failure through their ordinary results, zero or
// false, and must not reach some newer window.
TEST(Windows, StaleHandlesFailAndAreNotReusedSoon) {
    TestDriver driver;
    WindowLog log;
    HWND first = log.make("first", WS_POPUP, RECT{0, 0, 10, 10});
    ASSERT_TRUE(first);
    DestroyWindow(first);
    char buffer[8] = "x";
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(GetWindowText(first, buffer, sizeof buffer), 0);
    EXPECT_EQ(SendMessage(first, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(first, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(first));
    EXPECT_FALSE(ShowWindow(first, SW_SHOW));
    EXPECT_EQ(SetWindowLong(first, 0, 5), 0);
    // Makes and destroys 50 windows in turn. Handing a freed handle straight out again would fail
    // in the first round, because a stale copy would then name a live window.
    for (int i = 0; i < 50; ++i) {
        HWND again = log.make("again", WS_POPUP, RECT{0, 0, 10, 10});
        ASSERT_NE(again, first);
        DestroyWindow(again);
    }
}

// A handle has to fit in 16 bits, because command parameters carry it in the low word beside a
// code in the high word.
TEST(Windows, HandlesPackIntoCommandParameters) {
    TestDriver driver;
    WindowLog log;
    HWND main = log.make("main", WS_OVERLAPPED, RECT{0, 0, 100, 100});
    HWND button = log.make("button", WS_CHILD, RECT{0, 0, 10, 10}, main, 100);
    // The low word takes the button's handle and the high word the 2. LPARAM is as wide as a
    // pointer, so it is narrowed to a DWORD before the words are taken out.
    LPARAM packed = MAKELPARAM(button.value, 2);
    EXPECT_EQ(HWND(LOWORD(static_cast<DWORD>(packed))), button);
    EXPECT_EQ(HIWORD(static_cast<DWORD>(packed)), 2);
    EXPECT_EQ(GetDlgItem(main, 100), button);
    EXPECT_EQ(GetDlgCtrlID(button), 100);
    EXPECT_EQ(sizeof(WPARAM), sizeof(void*));  // a list index of any size fits
    EXPECT_EQ(sizeof(LPARAM), sizeof(void*));
}

TEST(Windows, ExtraBytesHoldPointersAndTheProcedureCanBeReplaced) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP, RECT{0, 0, 10, 10});
    int object = 0;
    // SetWindowLong returns the value it replaces, so the 0 also shows that extra bytes start out
    // cleared.
    EXPECT_EQ(SetWindowLong(w, 0, reinterpret_cast<LONG_PTR>(&object)), 0);
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLong(w, 0)), &object);
    // The pointer stored at offset 0 must not show through in a read at offset 4.
    EXPECT_EQ(GetWindowLong(w, 4), 0);
    EXPECT_EQ(GetWindowLong(w, 8), 0);  // past the 8 extra bytes
    // Even a four-byte value at offset 6 would end at 10, beyond the 8 extra bytes.
    EXPECT_EQ(SetWindowLong(w, 6, 1), 0);

    // These are static because a lambda converts to a plain WNDPROC only when it captures nothing,
    // so it cannot reach locals of the test.
    static WNDPROC previous = nullptr;
    static int seen = 0;
    // A static keeps its value if the test is repeated in the same process, so the count is reset
    // here.
    seen = 0;
    WNDPROC replacement = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER) ++seen;
        return CallWindowProc(previous, h, m, wp, lp);
    };
    // The call returns the old procedure, which must be stored before another message arrives,
    // since the replacement forwards through it.
    previous = reinterpret_cast<WNDPROC>(SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(replacement)));
    EXPECT_EQ(previous, &WindowLog::proc);
    log.clear();
    SendMessage(w, WM_USER, 0, 0);
    EXPECT_EQ(seen, 1);
    // One send gives one count and one log entry, so the replacement ran and the original
    // procedure still got the message through it.
    EXPECT_EQ(log.only({WM_USER}), (Strings{"w:USER"}));
    // Once the old procedure is back, the second WM_USER must leave the count at 1.
    SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    SendMessage(w, WM_USER, 0, 0);
    EXPECT_EQ(seen, 1);
}

TEST(Windows, ClassesAreNamedIgnoringCaseAndStayWhileWindowsUseThem) {
    TestDriver driver;
    WindowLog log;
    WNDCLASS wc;
    wc.lpfnWndProc = &WindowLog::proc;
    wc.lpszClassName = "LOGWIN";
    // "LOGWIN" differs from the registered "logwin" only in case, so it counts as a duplicate and
    // registration returns 0.
    EXPECT_EQ(RegisterClass(&wc), 0);
    HWND w = CreateWindow("LogWin", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(w);
    // The window made above still uses the class, so it cannot be removed yet; the same call
    // succeeds after DestroyWindow.
    EXPECT_FALSE(UnregisterClass("logwin", HINSTANCE()));
    HBRUSH gray = HBRUSH(GetStockObject(LTGRAY_BRUSH));
    // SetClassWord returns the previous value, here the white brush that WindowLog registered.
    WORD before = SetClassWord(w, GCW_HBRBACKGROUND, gray.value);
    EXPECT_EQ(before, GetStockObject(WHITE_BRUSH).value);
    EXPECT_EQ(GetClassWord(w, GCW_HBRBACKGROUND), gray.value);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("logwin", HINSTANCE()));
    EXPECT_FALSE(CreateWindow("logwin", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr));
}

// The window vanishes while its own procedure is still on the call stack, and calls on the dead
// handle follow from there.
TEST(Windows, ADestroyInsideTheWindowsOwnProcedureIsSafe) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    bool afterDestroy = true;
    log.handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m != WM_USER) return false;
        DestroyWindow(h);
        afterDestroy = IsWindow(h) != FALSE;
        SetWindowText(h, "gone");
        // Claiming the message keeps it from DefWindowProc, which would otherwise be called with a
        // handle that no longer names a window.
        return true;
    };
    SendMessage(w, WM_USER, 0, 0);
    EXPECT_FALSE(afterDestroy);
    PostMessage(w, WM_USER + 1, 0, 0);  // fails: the window is gone
    EXPECT_EQ(driver.runUntilIdle(), 0);
}

// Parent and owner are different relations: children live inside their parent's client area, while
// an owned popup is a top-level window tied to its owner.
TEST(Windows, RelationsOwnersAndSearch) {
    TestDriver driver;
    WindowLog log;
    HWND main = log.make("main", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 200});
    HWND child = log.make("child", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, main, 1);
    HWND inner = log.make("inner", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5}, child, 2);
    // An owner that is a child window stands for its top-level ancestor.
    HWND popup = log.make("popup", WS_POPUP | WS_VISIBLE, RECT{10, 10, 60, 60}, inner);
    EXPECT_EQ(GetParent(child), main);
    // For a popup GetParent gives the owner. It was created with inner as owner, but main is
    // recorded, as the top of inner's parent chain.
    EXPECT_EQ(GetParent(popup), main);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), main);
    EXPECT_TRUE(IsChild(main, inner));
    // Ownership does not count as descent, so the popup is no child of main and is also missing
    // from the enumeration below.
    EXPECT_FALSE(IsChild(main, popup));
    EXPECT_EQ(FindWindow("LOGWIN", "main"), main);
    EXPECT_EQ(FindWindow(nullptr, "popup"), popup);
    EXPECT_FALSE(FindWindow("logwin", "child"));  // top-level windows only
    // The enumeration callbacks capture nothing; the vector's address travels through the LPARAM,
    // which must therefore hold a full pointer.
    std::vector<HWND> seen;
    EnumChildWindows(
        main, [](HWND h, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(h); return TRUE; },
        reinterpret_cast<LPARAM>(&seen));
    // A child is listed before its own children, and descendants at all depths are included.
    EXPECT_EQ(seen, (std::vector<HWND>{child, inner}));
    // Owned windows stay above their owner, even when the owner is raised.
    BringWindowToTop(main);
    seen.clear();
    EnumWindows([](HWND h, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(h); return TRUE; },
                reinterpret_cast<LPARAM>(&seen));
    // Must hold before the two elements are indexed; a size mismatch ends the test here.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], popup);
    EXPECT_EQ(seen[1], main);
}

// One combination of styles with the client area expected from it, given in screen coordinates.
struct FrameCase {
    DWORD style;
    DWORD exStyle;
    RECT client;  // for a 200 x 100 window at (10, 20)
};

TEST(Windows, FrameMetricsOfTheStyles) {
    TestDriver driver;
    WindowLog log;
    // With border and caption the client top is 40: the window's 20 plus a caption of 20 that
    // includes its one-pixel border. A thick frame is 4 wide and takes the place of that border,
    // so the top is 20 + 4 + 19 = 43. The scroll bar takes 17 columns off the right: 209 - 17 =
    // 192. Plain WS_OVERLAPPED gets a caption without asking for one.
    const FrameCase cases[] = {
        {WS_POPUP, 0, RECT{10, 20, 210, 120}},
        {WS_POPUP | WS_BORDER, 0, RECT{11, 21, 209, 119}},
        {WS_POPUP | WS_CAPTION, 0, RECT{11, 40, 209, 119}},  // a caption without a thick frame: one-pixel border
        {WS_OVERLAPPED, 0, RECT{11, 40, 209, 119}},
        {WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, RECT{14, 43, 206, 116}},
        {WS_POPUP | WS_DLGFRAME, 0, RECT{14, 24, 206, 116}},
        {WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, RECT{14, 43, 206, 116}},
        {WS_POPUP | WS_BORDER | WS_VSCROLL, 0, RECT{11, 21, 192, 119}},
    };
    for (const FrameCase& c : cases) {
        HWND w = CreateWindowEx(c.exStyle, "logwin", "", c.style, 10, 20, 200, 100, HWND(), HMENU(), HINSTANCE(),
                                nullptr);
        ASSERT_TRUE(w);
        RECT client;
        GetClientRect(w, &client);
        // A client rectangle starts at (0, 0), so its right and bottom are a width and a height.
        // Mapping the origin to the screen and adding them gives the rectangle to compare.
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        RECT onScreen{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
        EXPECT_EQ(onScreen, c.client) << std::hex << c.style;
        RECT window;
        GetWindowRect(w, &window);
        // The frame is taken out of the requested size, so the outer rectangle is the same for all
        // the styles.
        EXPECT_EQ(window, (RECT{10, 20, 210, 120}));
        DestroyWindow(w);
    }
}

TEST(Windows, PointsMapBetweenClientAndScreenAndFindTheWindowUnderThem) {
    TestDriver driver;
    WindowLog log;
    HWND main = log.make("main", WS_POPUP | WS_BORDER | WS_VISIBLE, RECT{100, 50, 300, 250});
    HWND child = log.make("child", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, main, 1);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    // The parent's position, its one-pixel border and the child's offset add up: 100 + 1 + 10 =
    // 111 and 50 + 1 + 10 = 61.
    EXPECT_EQ(p, (POINT{111, 61}));
    ScreenToClient(main, &p);
    // In main's client coordinates the same point is the child's offset again, as the border is
    // outside the client area.
    EXPECT_EQ(p, (POINT{10, 10}));
    EXPECT_EQ(WindowFromPoint(POINT{111, 61}), child);
    EXPECT_EQ(WindowFromPoint(POINT{200, 200}), main);
    EXPECT_FALSE(WindowFromPoint(POINT{5, 5}));
    ShowWindow(child, SW_HIDE);
    // A hidden child no longer takes the point, so the search falls back to its parent.
    EXPECT_EQ(WindowFromPoint(POINT{111, 61}), main);
    MoveWindow(main, 0, 0, 100, 100, TRUE);
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_EQ(r, (RECT{0, 0, 100, 100}));
    // WM_SIZE carries the client size: 100 less one border pixel on either side is 98. The latest
    // entry is used because creation logged a WM_SIZE too.
    EXPECT_EQ(log.of("main", WM_SIZE).back().lParam, MAKELPARAM(98, 98));
}

}  // namespace

namespace {

// A program sizes a window for a wanted client area from the system
// metrics; the frames must agree with them.
TEST(Windows, FramesAgreeWithTheSystemMetrics) {
    TestDriver driver;
    WindowLog log;
    // Expected values are built from these metrics, so the test checks that frames and metrics
    // agree rather than fixing pixel sizes.
    const int border = GetSystemMetrics(SM_CXBORDER), frame = GetSystemMetrics(SM_CXFRAME);
    const int dlgFrame = GetSystemMetrics(SM_CXDLGFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    const int scroll = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(border, GetSystemMetrics(SM_CYBORDER));
    EXPECT_EQ(frame, GetSystemMetrics(SM_CYFRAME));
    EXPECT_EQ(dlgFrame, GetSystemMetrics(SM_CYDLGFRAME));
    // A window must be made larger than the wanted client area by the two extra values; left and
    // top say where that area then starts.
    struct Case {
        DWORD style;
        DWORD exStyle;
        int left, top, extraWidth, extraHeight;  // client offset and what the frame adds
    };
    // The caption metric already counts one border line. Where a wider frame replaces that line,
    // border is subtracted: with 4, 20 and 1 the top is 4 + 20 - 1 = 23.
    const Case cases[] = {
        {WS_POPUP | WS_BORDER, 0, border, border, 2 * border, 2 * border},
        {WS_POPUP | WS_CAPTION, 0, border, caption, 2 * border, caption + border},
        {WS_OVERLAPPED | WS_SYSMENU, 0, border, caption, 2 * border, caption + border},
        {WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME, 0, frame, frame + caption - border, 2 * frame,
         2 * frame + caption - border},
        {WS_POPUP | WS_DLGFRAME, 0, dlgFrame, dlgFrame, 2 * dlgFrame, 2 * dlgFrame},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, dlgFrame, dlgFrame + caption - border,
         2 * dlgFrame, 2 * dlgFrame + caption - border},
        {WS_POPUP | WS_BORDER | WS_VSCROLL, 0, border, border, 2 * border + scroll, 2 * border},
    };
    for (const Case& c : cases) {
        const int width = 150, height = 80;
        // This goes from the wanted client area to the outer size: for a one-pixel border, 150 x
        // 80 asks for 152 x 82.
        HWND w = CreateWindowEx(c.exStyle, "logwin", "", c.style, 30, 40, width + c.extraWidth,
                                height + c.extraHeight, HWND(), HMENU(), HINSTANCE(), nullptr);
        ASSERT_TRUE(w);
        RECT client;
        GetClientRect(w, &client);
        EXPECT_EQ(client, (RECT{0, 0, width, height})) << std::hex << c.style;
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        EXPECT_EQ(origin, (POINT{30 + c.left, 40 + c.top})) << std::hex << c.style;
        DestroyWindow(w);
    }
}

TEST(Windows, OwnedWindowsStayAboveTheirOwnerWhenItIsClickedAndAfterItsOwnersShow) {
    TestDriver driver;
    WindowLog log;
    HWND main = log.make("main", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    HWND owned = log.make("owned", WS_POPUP | WS_VISIBLE, RECT{50, 50, 150, 150}, main);
    // Made last and owned by nobody, this window starts in front and covers the middle of the
    // other two.
    HWND other = log.make("other", WS_POPUP | WS_VISIBLE, RECT{20, 20, 180, 180});
    driver.runUntilIdle();
    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), other);
    // Lists the top-level windows from front to back.
    auto order = [] {
        std::vector<HWND> seen;
        EnumWindows([](HWND h, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(h); return TRUE; },
                    reinterpret_cast<LPARAM>(&seen));
        return seen;
    };
    // The point lies outside both owned (from 50) and other (from 20), so main itself gets the
    // click.
    driver.click(POINT{5, 5});  // the owner's corner, outside the other window
    driver.runUntilIdle();
    EXPECT_EQ(GetActiveWindow(), main);
    // Raising main has to lift its owned window too, otherwise main would cover it; other drops
    // behind both.
    EXPECT_EQ(order(), (std::vector<HWND>{owned, main, other}));
    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), owned);
    // Brings other back into play before main is hidden and shown. However the order shifts in
    // between, it must end with main in front of other and owned in front of main.
    ShowWindow(other, SW_SHOW);
    ShowWindow(main, SW_HIDE);
    ShowWindow(main, SW_SHOW);
    EXPECT_EQ(order(), (std::vector<HWND>{owned, main, other}));
}

}  // namespace

namespace {

// Window code destroys windows from inside their own messages; whatever the
// moment, the window goes once, with its two last messages, and nothing
// touches it afterwards.
TEST(Windows, ADestroyFromInsideAnyMessageGoesOnceAndCleanly) {
    // One moment at which a window is destroyed, from its own handler or, with destroyParent, from
    // its child's.
    struct Case {
        const char* name;
        UINT during;  // the message whose handling destroys
        bool destroyParent;
    };
    const Case cases[] = {
        {"create", WM_CREATE, false},      {"show", WM_SHOWWINDOW, false},    {"activate", WM_ACTIVATE, false},
        {"setfocus", WM_SETFOCUS, false},  {"paint", WM_PAINT, false},        {"destroy", WM_DESTROY, false},
        {"click", WM_LBUTTONDOWN, false},  {"child click", WM_LBUTTONDOWN, true}, {"key", WM_KEYDOWN, false},
        {"timer", WM_TIMER, false},
    };
    for (const Case& c : cases) {
        TestDriver driver;
        WindowLog log;
        HWND top;
        HWND target;
        // Captures target by reference, so changing it later moves the trap without installing a
        // new handler.
        log.handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
            if (m != c.during || h != target) return false;
            // The destruction falls between BeginPaint and EndPaint, so EndPaint is handed a dead
            // handle. Returning true then keeps DefWindowProc from painting again.
            if (m == WM_PAINT) {
                PAINTSTRUCT ps;
                BeginPaint(h, &ps);
                DestroyWindow(h);
                EndPaint(h, &ps);
                return true;
            }
            DestroyWindow(c.destroyParent ? top : h);
            // False is returned on purpose: DefWindowProc still runs afterwards, with a handle
            // already destroyed.
            return false;
        };
        if (c.during == WM_CREATE) {
            target = HWND();
            // The handle is not known before the first message; take it there.
            log.handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
                if (m == WM_CREATE) DestroyWindow(h);
                return false;
            };
            EXPECT_FALSE(log.make("top", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 200, 200})) << c.name;
        } else {
            // No window made here has this value, so messages during creation do not set off the
            // destruction early.
            target = HWND(0xFFFF);  // none while the windows are made
            top = log.make("top", WS_OVERLAPPED, RECT{0, 0, 200, 200});
            HWND child = log.make("child", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, top, 1);
            target = c.destroyParent ? child : top;
            // The show, activate and setfocus cases can fire from this call, so top may already be
            // gone afterwards. That is why the input steps below check IsWindow first.
            ShowWindow(top, SW_SHOW);
            SetTimer(top, 1, 10, nullptr);
            driver.runUntilIdle();
            // Click the target (the child lies at 11..61, 30..80 on the screen), type, let the timer run.
            if (IsWindow(top)) driver.click(c.destroyParent ? POINT{20, 40} : POINT{150, 150});
            if (IsWindow(top)) driver.pressKey('A');
            // 20 is enough for the timer of 10 to fall due.
            if (IsWindow(top)) driver.advanceTime(20);
            // No input destroys the window in this case, so the test does it. The handler then
            // calls DestroyWindow again for the same window from inside WM_DESTROY, and the outer
            // call must still succeed.
            if (c.during == WM_DESTROY) { EXPECT_TRUE(DestroyWindow(top)) << c.name; }
            EXPECT_FALSE(IsWindow(top)) << c.name;
            EXPECT_FALSE(IsWindow(child)) << c.name;
        }
        // Top and child both go, giving 2, except when creation itself is cut short and only top
        // was ever made. A window destroyed twice would raise the count.
        EXPECT_EQ(log.only({WM_NCDESTROY}).size(), c.destroyParent || c.during != WM_CREATE ? 2u : 1u) << c.name;
        EXPECT_EQ(log.only({WM_DESTROY}).size(), log.only({WM_NCDESTROY}).size()) << c.name;
        EXPECT_EQ(driver.runUntilIdle(), 0) << c.name;
        // Focus and activation must not stay with a window that is gone.
        EXPECT_FALSE(GetFocus()) << c.name;
        EXPECT_FALSE(GetActiveWindow()) << c.name;
    }
}

}  // namespace
