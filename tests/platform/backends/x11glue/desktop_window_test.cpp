// Another program's window on a real X server as a window handle of ours:
// GetFocus and GetActiveWindow name it while it has the keyboard, its title
// and class are read, SetFocus gives it the keyboard back, IsWindow sees it
// go; a registered hot key reaches our keyboard hook while it has the focus,
// pressed by a journal-playback hook as real key events.
#include "managed_display_test.h"
#include "message_pump.h"

#include "platform/backends/x11/x11_backend.h"
#include "platform/user/user_state.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::x11::X11Backend;

using quilltest::pump;
using quilltest::pumpFor;
using quilltest::pumpUntil;
using quilltest::sleepMs;

struct HookSeen {
    WPARAM key;
    bool released;
    HWND focus;
    bool shiftDown;
};
std::vector<HookSeen> hookSeen;

LRESULT hotKeyHook(int code, WPARAM key, LPARAM data) {
    if (code != HC_ACTION) return 0;
    hookSeen.push_back(HookSeen{key, (data & (1L << 31)) != 0, GetFocus(), GetKeyState(VK_SHIFT) < 0});
    return 1;
}

std::vector<EVENTMSG> toPlay;
std::size_t playedUpTo = 0;
HHOOK playHook;

LRESULT playback(int code, WPARAM, LPARAM lParam) {
    if (code == HC_GETNEXT) *reinterpret_cast<EVENTMSG*>(lParam) = toPlay[playedUpTo];
    if (code == HC_SKIP && ++playedUpTo == toPlay.size()) UnhookWindowsHookEx(playHook);
    return 0;
}

LRESULT ownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class DesktopWindows : public quilltest::ManagedDisplayTest {
protected:
    // An xterm with the keyboard focus; its X id, 0 when it never came.
    platform::ForeignId startEditor(const std::string& title, const std::string& writeLineTo = "") {
        if (writeLineTo.empty())
            xterm_ = server_.spawn({"xterm", "-T", title, "-geometry", "40x5+10+10", "-e", "sh", "-c", "sleep 60"});
        else
            xterm_ = server_.spawn({"xterm", "-T", title, "-geometry", "40x5+10+10", "-e", "sh", "-c",
                                    "head -n 1 > \"$1\"", "sh", writeLineTo},
                                   {"LC_ALL=C.UTF-8"});
        auto& desktop = backend_->x11Desktop();
        for (int i = 0; i < 1500; ++i) {
            for (platform::ForeignId id : desktop.clients()) {
                platform::x11::ForeignInfo info;
                if (desktop.describe(id, info) && info.title == title && info.visible) {
                    for (int j = 0; j < 1000; ++j) {
                        if (j % 100 == 0) desktop.activate(id);
                        if (desktop.focusedClient() == id) return id;
                        sleepMs(10);
                    }
                    return 0;
                }
            }
            sleepMs(10);
        }
        return 0;
    }

    pid_t xterm_ = -1;
};

TEST_F(DesktopWindows, TheEditorWithTheFocusIsAWindowHandle) {
    platform::ForeignId editor = startEditor("glue editor");
    ASSERT_NE(editor, 0u) << "the xterm never had the focus";
    HWND h = GetFocus();
    ASSERT_TRUE(h);
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h) << "the same window keeps its handle";
    char text[64] = {};
    EXPECT_EQ(GetWindowText(h, text, sizeof text), 11);
    EXPECT_STREQ(text, "glue editor");
    EXPECT_GT(GetClassName(h, text, sizeof text), 0);
    EXPECT_STREQ(text, "XTerm");
    EXPECT_TRUE(IsWindow(h));

    // Our window takes the keyboard, then SetFocus gives it back to the editor.
    WNDCLASS wc{};
    wc.lpfnWndProc = ownProc;
    wc.lpszClassName = "glue_own";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND own = CreateWindow("glue_own", "ours", WS_OVERLAPPEDWINDOW, 300, 200, 200, 120, HWND(), HMENU(), HINSTANCE(),
                            nullptr);
    ShowWindow(own, SW_SHOWNORMAL);
    auto& desktop = backend_->x11Desktop();
    platform::x11::XId ownX = backend_->windowOf(platform::user::find(own)->surfaceId);
    // The window manager shows the new window when it comes to it, and may
    // give it the focus then: wait until it has, so that nothing it does
    // later takes the keyboard from the editor behind the test's back.
    int tries = 0;
    ASSERT_TRUE(pumpUntil([&] {
        if (tries++ % 50 == 0) SetActiveWindow(own);
        return desktop.focusedClient() == ownX;
    })) << "our window never had the focus";
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == own; }));
    SetFocus(h);
    ASSERT_TRUE(pumpUntil([&] { return desktop.focusedClient() == editor; }));
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == h; }));
    // The program raising its own window takes the keyboard from the editor.
    SetActiveWindow(own);
    EXPECT_TRUE(pumpUntil([&] { return desktop.focusedClient() == ownX; }));
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == own; }));
    SetFocus(h);
    EXPECT_TRUE(pumpUntil([&] { return desktop.focusedClient() == editor; }));
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == h; }));

    ::kill(xterm_, SIGTERM);
    server_.waitFor(xterm_, 5000);
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(h); }));
}

TEST_F(DesktopWindows, CharactersPostedToTheFocusedEditorAreTypedIntoIt) {
    char templ[] = "/tmp/quillery_glue_line_XXXXXX";
    int fd = ::mkstemp(templ);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::string file = templ;
    ASSERT_NE(startEditor("typing editor", file), 0u);
    HWND editor = GetFocus();
    ASSERT_TRUE(editor);
    // Latin-1 beyond ASCII too: the keymap may lack it.
    const std::string line = "CreateWindow(\xE9t\xE9, 0);";
    for (unsigned char c : line) EXPECT_TRUE(PostMessage(editor, WM_CHAR, c, 1));
    PostMessage(editor, WM_KEYDOWN, VK_RETURN, 1);
    PostMessage(editor, WM_KEYUP, VK_RETURN, 1);
    PostMessage(editor, WM_CHAR, '\r', 1);
    std::string got;
    EXPECT_TRUE(pumpUntil([&] {
        std::ifstream in(file, std::ios::binary);
        std::getline(in, got, '\0');
        return got.find('\n') != std::string::npos;
    })) << "the editor got \"" << got << "\"";
    EXPECT_EQ(got, "CreateWindow(\xC3\xA9t\xC3\xA9, 0);\n");  // the shell writes UTF-8
    std::remove(file.c_str());
}

// Plays key events as the keyboard would and runs the loop until they are out.
bool playKeys(const std::vector<std::pair<UINT, WORD>>& keys) {
    toPlay.clear();
    for (auto [message, vk] : keys) {
        EVENTMSG e;
        e.message = message;
        e.paramL = vk;
        e.paramH = 1;
        toPlay.push_back(e);
    }
    playedUpTo = 0;
    playHook = SetWindowsHookEx(WH_JOURNALPLAYBACK, playback, HINSTANCE(), HANDLE());
    return playHook && pumpUntil([] { return playedUpTo == toPlay.size(); });
}

TEST_F(DesktopWindows, KeyStateComesFromTheServerWhileTheEditorHasTheFocus) {
    ASSERT_NE(startEditor("key state editor"), 0u);
    struct Case {
        WORD vk;
    };
    for (Case c : {Case{VK_SHIFT}, Case{VK_CONTROL}, Case{VK_MENU}}) {
        ASSERT_TRUE(playKeys({{WM_KEYDOWN, c.vk}}));
        EXPECT_TRUE(pumpUntil([&] { return GetKeyState(c.vk) < 0; })) << "key " << c.vk;
        ASSERT_TRUE(playKeys({{WM_KEYUP, c.vk}}));
        EXPECT_TRUE(pumpUntil([&] { return GetKeyState(c.vk) >= 0; })) << "key " << c.vk;
    }
    // A lock key's toggle: on after one press, off again after the next.
    int before = GetKeyState(VK_CAPITAL) & 1;
    ASSERT_TRUE(playKeys({{WM_KEYDOWN, VK_CAPITAL}, {WM_KEYUP, VK_CAPITAL}}));
    EXPECT_TRUE(pumpUntil([&] { return (GetKeyState(VK_CAPITAL) & 1) != before; }));
    ASSERT_TRUE(playKeys({{WM_KEYDOWN, VK_CAPITAL}, {WM_KEYUP, VK_CAPITAL}}));
    EXPECT_TRUE(pumpUntil([&] { return (GetKeyState(VK_CAPITAL) & 1) == before; }));
}

std::vector<WPARAM> charsSeen;

LRESULT charProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) charsSeen.push_back(wParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(DesktopWindows, CharactersOfOurWindowsComeFromTheLayoutInUse) {
    WNDCLASS wc{};
    wc.lpfnWndProc = charProc;
    wc.lpszClassName = "glue_chars";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND own = CreateWindow("glue_chars", "chars", WS_OVERLAPPEDWINDOW, 100, 100, 200, 120, HWND(), HMENU(),
                            HINSTANCE(), nullptr);
    ShowWindow(own, SW_SHOWNORMAL);
    platform::x11::XId ownX = backend_->windowOf(platform::user::find(own)->surfaceId);
    // Asked again while the window manager has not yet mapped it.
    int tries = 0;
    ASSERT_TRUE(pumpUntil([&] {
        if (tries++ % 50 == 0) SetActiveWindow(own);
        return backend_->x11Desktop().focusedClient() == ownX;
    }));
    struct Case {
        const char* layout;
        unsigned evdev;  // the key's place: X key code - 8
        WPARAM character;
    };
    // Keys whose US table character differs from the layout's.
    const Case cases[] = {
        {"de", 39, 0xF6},  // o-umlaut where the US semicolon is
        {"de", 12, 0xDF},  // sharp s on the US minus key
        {"fr", 3, 0xE9},   // e-acute on the 2 key
        {"fr", 16, 'a'},   // the French A where the US Q is
    };
    Display* d = backend_->connection().display();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " key " + std::to_string(c.evdev));
        std::string out;
        ASSERT_EQ(server_.run({"setxkbmap", "-display", server_.display(), c.layout}, "", out), 0);
        sleepMs(50);
        pump();
        charsSeen.clear();
        XTestFakeKeyEvent(d, c.evdev + 8, True, CurrentTime);
        XTestFakeKeyEvent(d, c.evdev + 8, False, CurrentTime);
        XFlush(d);
        EXPECT_TRUE(pumpUntil([] { return !charsSeen.empty(); }));
        EXPECT_EQ(charsSeen, (std::vector<WPARAM>{c.character}));
    }
    std::string out;
    server_.run({"setxkbmap", "-display", server_.display(), "us"}, "", out);
}

TEST_F(DesktopWindows, HotKeyReachesTheHookWhileTheEditorHasTheFocus) {
    platform::ForeignId editor = startEditor("hot key editor");
    ASSERT_NE(editor, 0u);
    hookSeen.clear();
    ASSERT_TRUE(SetWindowsHook(WH_KEYBOARD, hotKeyHook));
    std::string why;
    ASSERT_TRUE(platform::registerHookKey(VK_F12, 0, why)) << why;
    // The keys pressed as the keyboard would: a journal played as real key events.
    auto key = [](UINT message, WORD vk) {
        EVENTMSG e;
        e.message = message;
        e.paramL = vk;
        e.paramH = 1;
        return e;
    };
    toPlay = {key(WM_KEYDOWN, VK_F12), key(WM_KEYUP, VK_F12)};
    playedUpTo = 0;
    playHook = SetWindowsHookEx(WH_JOURNALPLAYBACK, playback, HINSTANCE(), HANDLE());
    ASSERT_TRUE(playHook);
    ASSERT_TRUE(pumpUntil([] { return hookSeen.size() >= 2; })) << "the hook saw " << hookSeen.size() << " keys";
    EXPECT_EQ(playedUpTo, 2u);
    EXPECT_EQ(hookSeen[0].key, static_cast<WPARAM>(VK_F12));
    EXPECT_FALSE(hookSeen[0].released);
    EXPECT_TRUE(hookSeen[1].released);
    for (const HookSeen& s : hookSeen) {
        EXPECT_FALSE(s.shiftDown);
        char text[64] = {};
        GetWindowText(s.focus, text, sizeof text);
        EXPECT_STREQ(text, "hot key editor");
    }
    // The key was taken: the editor still has the keyboard.
    EXPECT_EQ(backend_->x11Desktop().focusedClient(), editor);
    UnhookWindowsHook(WH_KEYBOARD, hotKeyHook);
    platform::unregisterHookKey(VK_F12, 0);
}


// A plain client of the display with one managed window; the server gives
// the next client the same ids once this one has gone.
struct PlainClient {
    Display* d = nullptr;
    Window w = 0;
    explicit PlainClient(const std::string& display, const char* title) {
        d = XOpenDisplay(display.c_str());
        if (!d) return;
        w = XCreateSimpleWindow(d, DefaultRootWindow(d), 200, 200, 120, 60, 0, 0, 0xFFFFFF);
        XStoreName(d, w, title);
        XSelectInput(d, w, KeyPressMask);
        XMapWindow(d, w);
        XSync(d, False);
    }
    ~PlainClient() { close(); }
    void close() {
        if (d) XCloseDisplay(d);
        d = nullptr;
    }
    int keysSeen() {
        int n = 0;
        XSync(d, False);
        XEvent e;
        while (XCheckTypedWindowEvent(d, w, KeyPress, &e)) ++n;
        return n;
    }
};

TEST_F(DesktopWindows, AWindowIdGivenAgainAfterItsWindowWentNamesNoHandleMadeBefore) {
    auto& desktop = backend_->x11Desktop();
    auto focusOn = [&](Window w) {
        int tries = 0;
        return pumpUntil([&] {
            if (tries++ % 50 == 0) desktop.activate(static_cast<platform::ForeignId>(w));
            return desktop.focusedClient() == w;
        });
    };
    auto first = std::make_unique<PlainClient>(server_.display(), "the editor");
    ASSERT_TRUE(first->d);
    const Window id = first->w;
    ASSERT_TRUE(focusOn(id));
    HWND target = GetFocus();
    ASSERT_TRUE(IsWindow(target));
    first->close();  // the editor is killed...
    pumpFor(200);
    PlainClient second(server_.display(), "started next");  // ...and the next program gets its id
    ASSERT_TRUE(second.d);
    ASSERT_EQ(second.w, id) << "the server gave the id to no one: nothing to test";
    ASSERT_TRUE(focusOn(id));
    EXPECT_FALSE(IsWindow(target)) << "the handle of the editor names the new program's window";
    for (char c : std::string("abc")) PostMessage(target, WM_CHAR, static_cast<WPARAM>(c), 0);
    pumpFor(300);
    EXPECT_EQ(second.keysSeen(), 0) << "typed into a window that is not the editor";
    // The new program's window is a handle of its own.
    HWND now = GetFocus();
    EXPECT_TRUE(IsWindow(now));
    EXPECT_NE(now, target);
    PostMessage(now, WM_CHAR, 'x', 0);
    pumpFor(300);
    EXPECT_GT(second.keysSeen(), 0);
}

}  // namespace
