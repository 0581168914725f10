// Scroll bar controls and windows' own bars: ranges, positions, the thumb's
// place and the messages clicks send.
#include "control_parent.h"

#include <gtest/gtest.h>

#include <vector>

using platform::TestDriver;

namespace {

// One scroll message, already unpacked: the code from wParam, the position and the sending
// control's handle from the low and high words of lParam.
struct Scroll {
    UINT message;
    WPARAM code;
    HWND from;
    int position;
};
// A window procedure receives no test object, so it reaches the running test's record through this
// pointer. Null means that nobody is listening.
std::vector<Scroll>* scrolls = nullptr;

LRESULT CALLBACK scrolledProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_VSCROLL || message == WM_HSCROLL) && scrolls) {
        // The position travels in 16 bits and is read as signed, so 0xFFFB becomes -5. The handle
        // in the high word is null when the bar belongs to the window itself.
        scrolls->push_back(Scroll{message, wParam, HWND(HIWORD(static_cast<DWORD>(lParam))),
                                  static_cast<short>(LOWORD(static_cast<DWORD>(lParam)))});
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The destructor body clears the pointer before any member goes. `seen` is destroyed next and the
// driver last, so a message sent while the driver shuts down cannot be written to a dead vector.
struct ScrollFixture : ::testing::Test {
    ScrollFixture() {
        scrolls = &seen;
        WNDCLASS wc;
        wc.lpfnWndProc = scrolledProc;
        wc.lpszClassName = "scrolled";
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        RegisterClass(&wc);
    }
    ~ScrollFixture() override { scrolls = nullptr; }
    TestDriver driver;
    std::vector<Scroll> seen;
};

TEST_F(ScrollFixture, RangesAndPositionsAreKeptAndClamped) {
    HWND w = CreateWindow("scrolled", "", WS_OVERLAPPED | WS_VSCROLL | WS_VISIBLE, 0, 0, 200, 200, HWND(), HMENU(),
                          HINSTANCE(), nullptr);
    struct Case {
        int bar, minimum, maximum, asked, kept;
    };
    // 50 is held to 10 and -9 is raised to -5. The horizontal range is kept although the window
    // was made with a vertical bar only. 70000 checks the full width: cut to 16 bits it would come
    // back as 4464.
    const Case cases[] = {{SB_VERT, 0, 10, 5, 5}, {SB_VERT, 0, 10, 50, 10}, {SB_HORZ, -5, 5, -9, -5},
                          {SB_VERT, 0, 100000, 70000, 70000}};
    for (const Case& c : cases) {
        SetScrollRange(w, c.bar, c.minimum, c.maximum, TRUE);
        SetScrollPos(w, c.bar, c.asked, TRUE);
        EXPECT_EQ(GetScrollPos(w, c.bar), c.kept);
        // Both start at 1, a value that is no end of a range above, so a call that wrote nothing
        // would fail.
        int lo = 1, hi = 1;
        GetScrollRange(w, c.bar, &lo, &hi);
        EXPECT_EQ(lo, c.minimum);
        EXPECT_EQ(hi, c.maximum);
    }
}

TEST_F(ScrollFixture, AWindowsOwnBarSendsItsScrollMessages) {
    HWND w = CreateWindow("scrolled", "", WS_OVERLAPPED | WS_VSCROLL | WS_VISIBLE, 0, 0, 200, 200, HWND(), HMENU(),
                          HINSTANCE(), nullptr);
    SetScrollRange(w, SB_VERT, 0, 10, FALSE);
    SetScrollPos(w, SB_VERT, 5, TRUE);
    driver.runUntilIdle();
    RECT client;
    GetClientRect(w, &client);
    // Just right of the client area lies the window's own bar, and 4 pixels from its end is inside
    // an arrow. Clicks take screen coordinates, hence the conversion.
    POINT bottom{client.right + 8, client.bottom - 4};
    ClientToScreen(w, &bottom);
    driver.click(bottom);
    POINT top{client.right + 8, 4};
    ClientToScreen(w, &top);
    driver.click(top);
    driver.runUntilIdle();
    // Each click sends two messages, the line and then the end of scrolling.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].code, SB_LINEDOWN);
    EXPECT_EQ(seen[1].code, SB_ENDSCROLL);
    EXPECT_EQ(seen[2].code, SB_LINEUP);
    EXPECT_EQ(seen[0].message, WM_VSCROLL);
}

// The mouse alone scrolls as far as it likes: the thumb of a window's own bar
// follows a drag, the window hearing each place on the way and the last one
// where the button is let go.
TEST_F(ScrollFixture, AWindowsOwnThumbFollowsADrag) {
    HWND w = CreateWindow("scrolled", "", WS_OVERLAPPED | WS_VSCROLL | WS_VISIBLE, 0, 0, 200, 217, HWND(), HMENU(),
                          HINSTANCE(), nullptr);
    SetScrollRange(w, SB_VERT, 0, 1000, FALSE);
    SetScrollPos(w, SB_VERT, 0, TRUE);
    driver.runUntilIdle();
    RECT client;
    GetClientRect(w, &client);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    // With the position at 0 the thumb sits right under the up arrow and is as tall as one, so
    // this is its centre.
    POINT thumb{client.right + GetSystemMetrics(SM_CXVSCROLL) / 2, arrow + arrow / 2};
    ClientToScreen(w, &thumb);
    POINT end{thumb.x, thumb.y + client.bottom};  // past the track's end
    // Half the thumb's travel: the bar less two arrows and the thumb. A bar 216 high with arrows
    // of 16 leaves 168, so 84 pixels down should give 500. A pixel is worth about 6 there, which
    // the tolerance of 10 covers.
    driver.drag(thumb, POINT{thumb.x, thumb.y + (client.bottom - 3 * arrow) / 2}, 2);
    driver.runUntilIdle();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].code, SB_THUMBTRACK);
    // The place where the button was let go comes second to last, after the tracking messages and
    // before the end of scrolling.
    EXPECT_EQ(seen[seen.size() - 2].code, SB_THUMBPOSITION);
    EXPECT_NEAR(seen[seen.size() - 2].position, 500, 10) << "half way down the track";
    EXPECT_EQ(seen.back().code, SB_ENDSCROLL);
    EXPECT_EQ(GetCapture(), HWND()) << "the drag lets the mouse go";
    seen.clear();
    // The window only records what it hears and sets no position, so the thumb is back at 0 and
    // the same point takes hold of it again.
    driver.drag(thumb, end, 3);
    driver.runUntilIdle();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2].code, SB_THUMBPOSITION);
    EXPECT_EQ(seen[seen.size() - 2].position, 1000) << "held to the range";
}

TEST_F(ScrollFixture, AScrollBarControlTellsItsParentAndPlacesItsThumbByPosition) {
    HWND parent = CreateWindow("scrolled", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 300, HWND(), HMENU(),
                               HINSTANCE(), nullptr);
    HWND bar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 17, 200, parent, HMENU(4),
                            HINSTANCE(), nullptr);
    ASSERT_TRUE(bar);
    // The range goes past 32767, so a thumb placed from a signed 16-bit position would land
    // wrongly.
    SetScrollRange(bar, SB_CTL, 0, 40000, FALSE);
    // Runs the queue dry first so the repainted bar is on the screen, then skips 17 pixels of
    // arrow at each end. It gives -1 if no black row is found.
    auto thumbTop = [&] {
        driver.runUntilIdle();
        RECT r;
        GetWindowRect(bar, &r);
        platform::gdi::Surface shot = driver.screen();
        // The thumb's black top edge, the first black row of the track.
        for (int y = r.top + 17; y < r.bottom - 17; ++y)
            if (platform::gdi::colorFromPixel(shot.at(r.left + 8, y)) == RGB(0, 0, 0)) return y - r.top;
        return -1;
    };
    SetScrollPos(bar, SB_CTL, 0, TRUE);
    int atTop = thumbTop();
    SetScrollPos(bar, SB_CTL, 20000, TRUE);
    int atMiddle = thumbTop();
    SetScrollPos(bar, SB_CTL, 40000, TRUE);
    int atEnd = thumbTop();
    EXPECT_LT(atTop, atMiddle);
    EXPECT_LT(atMiddle, atEnd);
    EXPECT_NEAR(atMiddle - atTop, (atEnd - atTop) / 2, 2);
    seen.clear();
    RECT r;
    GetWindowRect(bar, &r);
    // The position is still 40000, with the thumb at the bottom, so 40 pixels down is track above
    // it.
    driver.click(POINT{r.left + 8, r.top + 40});  // above the thumb: a page up
    driver.runUntilIdle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, SB_PAGEUP);
    // A control names itself as the sender, which lets a parent tell several bars apart.
    EXPECT_EQ(seen[0].from, bar);
    EXPECT_EQ(seen[1].code, SB_ENDSCROLL);
}

}  // namespace

#include "platform/controls/window_object.h"

namespace {

TEST_F(ScrollFixture, AWindowsBarsAreForgottenWhenItGoes) {
    HWND w = CreateWindow("scrolled", "", WS_OVERLAPPED | WS_VSCROLL | WS_VISIBLE, 0, 0, 200, 100, HWND(), HMENU(),
                          HINSTANCE(), nullptr);
    SetScrollRange(w, SB_VERT, 0, 50, FALSE);
    SetScrollPos(w, SB_VERT, 20, FALSE);
    // Looks into the controls' own state, as the public calls cannot tell a forgotten bar from one
    // with an empty range. Finding the entry before the window is destroyed gives the later zero
    // its meaning.
    auto& bars = platform::controls::windowObjectState().windowBars;
    EXPECT_EQ(bars.count(w.value), 1u);
    DestroyWindow(w);
    // A later window given the same handle must not inherit the range.
    EXPECT_EQ(bars.count(w.value), 0u);
}

}  // namespace
