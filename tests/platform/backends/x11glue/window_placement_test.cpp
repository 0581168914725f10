// Our window moved or sized through the window manager on a real X server:
// the program hears of it (WM_MOVE, WM_SIZE) and GetWindowRect follows,
// nothing is sent back to the server, and the program's own moves are not
// taken for the user's.
#include "managed_display_test.h"
#include "message_pump.h"

#include "platform/backends/x11/x11_backend.h"
#include "platform/user/user_state.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using quilltest::pump;
using quilltest::pumpFor;
using quilltest::pumpUntil;
using quilltest::sleepMs;

struct Heard {
    UINT message;
    LPARAM lParam;
};
std::vector<Heard> heard;

LRESULT placedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOVE || message == WM_SIZE) heard.push_back(Heard{message, lParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

std::vector<LPARAM> heardOf(UINT message) {
    std::vector<LPARAM> out;
    for (const Heard& h : heard)
        if (h.message == message) out.push_back(h.lParam);
    return out;
}

RECT windowRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

class WindowPlacement : public quilltest::ManagedDisplayTest {
protected:
    void SetUp() override {
        quilltest::ManagedDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        other_ = XOpenDisplay(server_.display().c_str());
        ASSERT_TRUE(other_);
        WNDCLASS wc{};
        wc.lpfnWndProc = placedProc;
        wc.lpszClassName = "glue_placed";
        ASSERT_TRUE(RegisterClass(&wc));
        own_ = CreateWindow("glue_placed", "placed", WS_POPUP | WS_BORDER, 100, 80, 200, 120, HWND(), HMENU(),
                            HINSTANCE(), nullptr);
        ShowWindow(own_, SW_SHOWNORMAL);
        ownX_ = backend_->windowOf(platform::user::find(own_)->surfaceId);
        // Managed: the window manager has put it in a frame of its own.
        Window root = 0, parent = 0;
        int state = -1;
        ASSERT_TRUE(pumpUntil([&] {
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(other_, ownX_, &root, &parent, &children, &count)) return false;
            if (children) XFree(children);
            XWindowAttributes a{};
            if (XGetWindowAttributes(other_, ownX_, &a)) state = a.map_state;
            return parent != root && state == IsViewable;
        })) << "the window manager never showed the window: " << (parent == root ? "no frame" : "framed")
            << ", map state " << state;
        pumpFor(200);
        ASSERT_EQ(windowRect(own_), (RECT{100, 80, 300, 200})) << "placed where the program asked";
        heard.clear();
    }
    void TearDown() override {
        if (other_) XCloseDisplay(other_);
        quilltest::ManagedDisplayTest::TearDown();
    }

    // Where the server shows the window, on the screen.
    RECT shownAt() {
        int x = 0, y = 0;
        Window child = 0;
        XWindowAttributes a{};
        XGetWindowAttributes(other_, ownX_, &a);
        XTranslateCoordinates(other_, ownX_, DefaultRootWindow(other_), 0, 0, &x, &y, &child);
        return RECT{x, y, x + a.width, y + a.height};
    }

    Display* other_ = nullptr;  // another client: a pager, a tool, the user's drag
    HWND own_;
    unsigned long ownX_ = 0;
};

TEST_F(WindowPlacement, AMoveOrSizeThroughTheWindowManagerReachesTheProgram) {
    enum class How { AskingTheManager, ConfiguringTheWindow };
    struct Case {
        const char* what;
        How how;
        RECT to;
    };
    const Case cases[] = {
        {"moved as a pager moves it", How::AskingTheManager, RECT{220, 150, 420, 270}},
        {"sized as a pager sizes it", How::AskingTheManager, RECT{220, 150, 470, 300}},
        {"moved as a tool moves it", How::ConfiguringTheWindow, RECT{40, 30, 290, 180}},
        {"moved and sized by a tool", How::ConfiguringTheWindow, RECT{60, 50, 260, 170}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT before = windowRect(own_);
        heard.clear();
        int width = c.to.right - c.to.left, height = c.to.bottom - c.to.top;
        if (c.how == How::AskingTheManager) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = ownX_;
            e.xclient.message_type = XInternAtom(other_, "_NET_MOVERESIZE_WINDOW", False);
            e.xclient.format = 32;
            // Static gravity (the client's own place), x, y, width and height given, from a pager.
            e.xclient.data.l[0] = 10 | (1 << 8) | (1 << 9) | (1 << 10) | (1 << 11) | (2 << 12);
            e.xclient.data.l[1] = c.to.left;
            e.xclient.data.l[2] = c.to.top;
            e.xclient.data.l[3] = width;
            e.xclient.data.l[4] = height;
            XSendEvent(other_, DefaultRootWindow(other_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &e);
        } else {
            XMoveResizeWindow(other_, ownX_, c.to.left, c.to.top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
        }
        XFlush(other_);
        EXPECT_TRUE(pumpUntil([&] { return windowRect(own_) == c.to; }))
            << "GetWindowRect " << windowRect(own_).left << "," << windowRect(own_).top << " "
            << windowRect(own_).right << "," << windowRect(own_).bottom;
        pumpFor(300);  // nothing more comes of it: no configure goes back and forth
        EXPECT_EQ(windowRect(own_), c.to);
        EXPECT_EQ(shownAt(), c.to) << "the server shows it where the program thinks it is";
        bool moved = before.left != c.to.left || before.top != c.to.top;
        bool sized = before.right - before.left != width || before.bottom - before.top != height;
        RECT client{};
        GetClientRect(own_, &client);
        POINT origin{0, 0};
        ClientToScreen(own_, &origin);
        auto moves = heardOf(WM_MOVE), sizes = heardOf(WM_SIZE);
        ASSERT_EQ(moves.size(), moved ? 1u : 0u);
        if (moved) {
            EXPECT_EQ(moves[0], MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
        }
        ASSERT_EQ(sizes.size(), sized ? 1u : 0u);
        if (sized) {
            EXPECT_EQ(sizes[0], MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
        }
    }
}

TEST_F(WindowPlacement, TheProgramsOwnMovesAreNotTakenForTheUsers) {
    // Moves in quick succession: the server's reports of the first come
    // when the program already asked for the last.
    const RECT places[] = {{10, 10, 210, 130}, {300, 200, 500, 320}, {150, 100, 400, 260}, {20, 300, 220, 420}};
    for (const RECT& r : places) MoveWindow(own_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    const RECT& last = places[std::size(places) - 1];
    ASSERT_TRUE(pumpUntil([&] { return shownAt() == last; })) << "the server never showed the last place";
    pumpFor(300);
    EXPECT_EQ(windowRect(own_), last);
    EXPECT_EQ(heardOf(WM_MOVE).size(), std::size(places)) << "one WM_MOVE a MoveWindow, none from the server";
    EXPECT_EQ(heardOf(WM_SIZE).size(), 2u);  // the first two are of the window's size
}

// A window shown without activation (a tip) leaves the keyboard with the
// window that has it, whether or not it was moved into place before it was
// first shown (the move makes its X window early).
TEST_F(WindowPlacement, AWindowShownWithoutActivationLeavesTheKeyboardWhereItIs) {
    const auto xFocus = [&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(other_, &focus, &revert);
        return focus;
    };
    ASSERT_TRUE(pumpUntil([&] { return GetActiveWindow() == own_ && xFocus() == ownX_; }))
        << "the first window never had the keyboard";
    for (const bool movedFirst : {true, false}) {
        SCOPED_TRACE(movedFirst ? "moved before it was shown" : "shown where it was made");
        HWND tip = CreateWindow("glue_placed", "tip", WS_POPUP | WS_CAPTION, 320, 40, 180, 90, own_, HMENU(),
                                HINSTANCE(), nullptr);
        ASSERT_TRUE(tip);
        if (movedFirst) MoveWindow(tip, 330, 60, 180, 90, FALSE);
        ShowWindow(tip, SW_SHOWNA);
        const unsigned long tipX = backend_->windowOf(platform::user::find(tip)->surfaceId);
        ASSERT_TRUE(pumpUntil([&] {
            XWindowAttributes a{};
            return XGetWindowAttributes(other_, tipX, &a) && a.map_state == IsViewable;
        })) << "the tip was never shown";
        pumpFor(500);  // time for the window manager to move the focus, were it to
        EXPECT_EQ(xFocus(), ownX_);
        EXPECT_EQ(GetActiveWindow(), own_);
        DestroyWindow(tip);
        pumpFor(200);
    }
}

// The window manager's own way between windows (Alt+Tab holds the keyboard
// while the user picks): the window it activates is the active one here too,
// and Alt is let go.
TEST_F(WindowPlacement, AWindowTheWindowManagerActivatesWithAltTabIsActiveHere) {
    HWND second = CreateWindow("glue_placed", "second", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 340, 60, 200, 120,
                               HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(second);
    const unsigned long secondX = backend_->windowOf(platform::user::find(second)->surfaceId);
    // The user sees the new window take the keyboard, then goes back with Alt+Tab.
    ASSERT_TRUE(pumpUntil([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(other_, &focus, &revert);
        return GetActiveWindow() == second && focus == secondX;
    }));
    // A loaded window manager may miss a quick Alt+Tab: the user presses it again.
    Window focus = 0;
    bool moved = false;
    for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
        std::string out;
        ASSERT_EQ(server_.run({"xdotool", "keydown", "alt", "key", "Tab", "keyup", "alt"}, "", out), 0);
        for (int i = 0; i < 200 && !moved; ++i) {
            pump();
            int revert = 0;
            XGetInputFocus(other_, &focus, &revert);
            moved = focus != secondX && focus > 1;
            if (!moved) sleepMs(10);
        }
    }
    ASSERT_TRUE(moved) << "the window manager moved the focus nowhere";
    pumpFor(300);
    EXPECT_EQ(focus, ownX_);
    EXPECT_EQ(GetActiveWindow(), own_);
    EXPECT_EQ(GetFocus(), own_);
    // Alt went down in our window and up while the window manager held the
    // keyboard: it is not held here, or every key would be an Alt chord.
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    DestroyWindow(second);
}

}  // namespace
