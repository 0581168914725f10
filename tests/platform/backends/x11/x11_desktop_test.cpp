// Typing into another program on a real X server under a window manager.
#include "managed_display_test.h"

#include "platform/backends/x11/x11_backend.h"
#include "platform/user/foreign_window.h"
#include "platform/user/user_state.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <atomic>
#include <unistd.h>

namespace {

using platform::x11::X11Backend;

// Starts real xterms on a private X server and checks what text reaches them by typed characters,
// played keys and grabbed keys. An xterm's shell copies one line into a file and ends, so a test
// types a line with a Return, waits for the xterm to finish and then compares the file. The xterm
// must have the focus first, which startXterm sees to. Some tests open a second connection to act
// as the user or as a rival program, and check that typing waits, stops or reports a reason.
void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class X11Desktop : public quilltest::ManagedDisplayTest {
protected:
    // An xterm whose shell writes the first line it reads to `file`.
    platform::ForeignId startXterm(const std::string& file, const std::string& title) {
        // Removes a leftover of an earlier run, so an old text cannot pass for the result of a
        // shell that never started.
        std::remove(file.c_str());
        // The file name is passed as $1 and not written into the script, so it needs no quoting;
        // the "sh" before it fills $0. head ends after one line, which ends the shell and with it
        // the xterm, and waitFor(xterm_) relies on that. The UTF-8 locale decides how accented
        // letters are written to the file.
        xterm_ = server_.spawn({"xterm", "-T", title, "-geometry", "60x5+10+10", "-e", "sh", "-c",
                                "head -n 1 > \"$1\"", "sh", file},
                               {"LC_ALL=C.UTF-8"});
        EXPECT_GT(xterm_, 0);
        auto& desktop = backend_->x11Desktop();
        // Generous waits: a loaded machine starts an xterm slowly.
        for (int i = 0; i < 1500; ++i) {
            // The window is recognised by its title, so each caller passes one that no other
            // client has. After about 15 seconds without it, or if it never gets the focus, the
            // result is 0.
            for (platform::ForeignId id : desktop.clients()) {
                platform::x11::ForeignInfo info;
                if (desktop.describe(id, info) && info.title == title && info.visible) return focus(id) ? id : 0;
            }
            sleepMs(10);
        }
        return 0;
    }

    // Activates the window and waits until it has the keyboard.
    bool focus(platform::ForeignId id) {
        auto& desktop = backend_->x11Desktop();
        for (int i = 0; i < 1000; ++i) {
            // The window manager may not act on a request at once or at all, so it is repeated
            // every 100 rounds, about once a second, up to ten times.
            if (i % 100 == 0) desktop.activate(id);
            if (desktop.focusedClient() == id) return true;
            sleepMs(10);
        }
        return false;
    }

    // The process started last by startXterm; tests wait for its end before they read the file.
    pid_t xterm_ = -1;
};

TEST_F(X11Desktop, AnXtermReceivesALineTypedByCharacterMessages) {
    std::string file = "/tmp/quillery_x11_typed_" + std::to_string(::getpid());
    platform::ForeignId id = startXterm(file, "typing target");
    ASSERT_NE(id, 0u) << "the xterm did not come up";
    auto& desktop = backend_->x11Desktop();
    platform::x11::ForeignInfo info;
    ASSERT_TRUE(desktop.describe(id, info));
    EXPECT_EQ(info.className, "XTerm");
    HWND target = platform::user::createForeignWindow(id, 1, info.className.c_str(), info.title.c_str(), info.where,
                                                      true);
    // Characters the US keymap has, needing Shift or not, and some it lacks.
    const std::string line = "CreateWindow(\"x\", ~0, &r) caf\xE9 \xFC\xDF\xB0";
    // The loop variable is unsigned so that é goes out as 0xE9; a signed char would be negative
    // and widen into a huge WPARAM.
    for (unsigned char c : line) SendMessage(target, WM_CHAR, c, 1);
    // Return completes the line that head is waiting for. Without it the xterm would stay open
    // until waitFor gives up.
    SendMessage(target, WM_CHAR, '\r', 1);
    desktop.flush();
    EXPECT_TRUE(desktop.lastTyping().done) << desktop.lastTyping().why;
    EXPECT_EQ(server_.waitFor(xterm_, 15000), 0) << "the shell in the xterm did not end";
    // One Latin-1 byte in the message becomes two in the file: é goes in as E9 and is read back as
    // C3 A9.
    EXPECT_EQ(readFile(file), platform::x11::X11Clipboard::latin1ToUtf8(line) + "\n");
    std::remove(file.c_str());
}

TEST_F(X11Desktop, TheFocusedClientIsFoundWithItsTitle) {
    std::string file = "/tmp/quillery_x11_focus_" + std::to_string(::getpid());
    platform::ForeignId id = startXterm(file, "focus target");
    ASSERT_NE(id, 0u);
    auto& desktop = backend_->x11Desktop();
    desktop.activate(id);
    platform::ForeignId focused = 0;
    // Activation goes through the window manager and takes effect later, so the focus is polled
    // for up to about a second.
    for (int i = 0; i < 100 && focused != id; ++i) {
        sleepMs(10);
        focused = desktop.focusedClient();
    }
    EXPECT_EQ(focused, id);
    EXPECT_TRUE(desktop.exists(id));
    EXPECT_FALSE(desktop.exists(0x3FFFFFF));
}

TEST_F(X11Desktop, AGrabbedHotKeyReachesTheHookAndAPassedOnKeyReachesTheXterm) {
    std::string file = "/tmp/quillery_x11_hook_" + std::to_string(::getpid());
    platform::ForeignId id = startXterm(file, "hook target");
    ASSERT_NE(id, 0u);
    auto& desktop = backend_->x11Desktop();
    auto& grabber = backend_->keyGrabber();
    std::vector<std::pair<WORD, LPARAM>> seen;
    // The hook's answer decides what happens to the key: true keeps it from the xterm, false
    // passes it on. The hook captures it by reference, so the test can switch in the middle.
    bool keep = true;
    grabber.setHook([&](WORD vk, LPARAM data) {
        seen.emplace_back(vk, data);
        return keep;
    });
    std::string why;
    ASSERT_TRUE(grabber.grab(VK_F12, 0, why)) << why;
    desktop.activate(id);
    for (int i = 0; i < 100 && desktop.focusedClient() != id; ++i) sleepMs(10);
    ASSERT_EQ(desktop.focusedClient(), id);

    Display* d = backend_->connection().display();
    // Plays one press and release, then lets the backend take in events until 200 ms pass without
    // one. The entries in seen are counted only after that.
    auto press = [&](KeySym sym) {
        KeyCode code = XKeysymToKeycode(d, sym);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XSync(d, False);
        platform::BackendEvent e;
        while (backend_->waitEvent(e, 200, {})) {
        }
    };
    press(XK_F12);  // kept: press and release reach the hook, the xterm sees nothing
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, VK_F12);
    // The low word is the repeat count 1 and the scan code 0x58 starts at bit 16, which makes
    // 0x580001. Bit 31, checked next, marks a release.
    EXPECT_EQ(seen[0].second, static_cast<LPARAM>(1 | (0x58 << 16)));
    EXPECT_EQ(seen[1].second & (static_cast<LPARAM>(1) << 31), static_cast<LPARAM>(1) << 31);
    EXPECT_NE(grabber.lastTime(), 0u);
    // An X grab matches the exact modifier state, and NumLock counts as a modifier. A grab for
    // plain F12 alone would miss this press, and seen would stay at 2 instead of growing to 4.
    press(XK_Num_Lock);  // NumLock on: the key is still ours
    press(XK_F12);
    EXPECT_EQ(seen.size(), 4u);
    press(XK_Num_Lock);
    keep = false;  // passed on: the xterm gets it as if nobody had looked
    press(XK_F12);
    // A key passed on adds one entry, not two: the press reaches the hook and the count goes from
    // 4 to 5, without the release.
    EXPECT_EQ(seen.size(), 5u);
    HWND target = platform::user::createForeignWindow(id, 1, "XTerm", "hook target", RECT{}, true);
    SendMessage(target, WM_CHAR, 'x', 1);
    SendMessage(target, WM_CHAR, '\r', 1);
    desktop.flush();
    EXPECT_TRUE(desktop.lastTyping().done) << desktop.lastTyping().why;
    EXPECT_EQ(server_.waitFor(xterm_, 15000), 0);
    EXPECT_EQ(readFile(file), "\x1b[24~x\n");  // xterm's sequence for F12, once
    std::remove(file.c_str());
}

TEST_F(X11Desktop, AKeyAnotherProgramHoldsIsReported) {
    // Grabs conflict only between different clients, so the rival needs a connection of its own.
    // The XSync below makes sure its grab is in place before ours is tried.
    Display* other = XOpenDisplay(server_.display().c_str());
    ASSERT_NE(other, nullptr);
    XGrabKey(other, XKeysymToKeycode(other, XK_F11), ControlMask, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);
    std::string why;
    EXPECT_FALSE(backend_->keyGrabber().grab(VK_F11, platform::x11::X11KeyGrabber::Control, why));
    EXPECT_NE(why.find("another program"), std::string::npos) << why;
    EXPECT_TRUE(backend_->keyGrabber().grab(VK_F11, 0, why)) << why;  // the same key alone is free
    XCloseDisplay(other);
}

TEST_F(X11Desktop, TypingIntoAWindowThatCannotTakeTheFocusSaysSo) {
    auto& desktop = backend_->x11Desktop();
    Display* d = backend_->connection().display();
    // X refuses the focus to a window that is not viewable, so typing has to give up before the
    // first stroke and report 0 typed.
    Window hidden = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);  // never mapped
    XSync(d, False);
    platform::x11::TypingResult r = desktop.typist().type(hidden, {{'a', 0}}, 0);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.typed, 0u);
    EXPECT_NE(r.why.find("focus"), std::string::npos) << r.why;
    XDestroyWindow(d, hidden);
}

TEST_F(X11Desktop, TypingWaitsForTheUsersKeysAndIgnoresCapsLock) {
    std::string file = "/tmp/quillery_x11_wait_" + std::to_string(::getpid());
    platform::ForeignId id = startXterm(file, "wait target");
    ASSERT_NE(id, 0u);
    // The thread below works on this connection alone, so the backend's Display is not used from
    // two threads at once.
    Display* user = XOpenDisplay(server_.display().c_str());
    ASSERT_NE(user, nullptr);
    KeyCode caps = XKeysymToKeycode(user, XK_Caps_Lock);
    XTestFakeKeyEvent(user, caps, True, CurrentTime);  // CapsLock on for the whole typing
    XTestFakeKeyEvent(user, caps, False, CurrentTime);
    KeyCode shift = XKeysymToKeycode(user, XK_Shift_L);
    XTestFakeKeyEvent(user, shift, True, CurrentTime);  // the user still holds Shift...
    XSync(user, False);
    // Shift stays down for 300 ms after the thread starts. If typing did not wait for its release,
    // or let CapsLock count, the letters of "Ok, done." would arrive in the wrong case.
    std::thread letGo([user, shift] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        XTestFakeKeyEvent(user, shift, False, CurrentTime);  // ...and lets go
        XSync(user, False);
    });
    HWND target = platform::user::createForeignWindow(id, 1, "XTerm", "wait target", RECT{}, true);
    for (char c : std::string("Ok, done.\r")) SendMessage(target, WM_CHAR, static_cast<unsigned char>(c), 1);
    backend_->x11Desktop().flush();
    // A thread still joinable when destroyed ends the program, and the thread uses the connection
    // that is closed below.
    letGo.join();
    EXPECT_TRUE(backend_->x11Desktop().lastTyping().done) << backend_->x11Desktop().lastTyping().why;
    EXPECT_EQ(server_.waitFor(xterm_, 15000), 0);
    EXPECT_EQ(readFile(file), "Ok, done.\n");
    EXPECT_EQ(backend_->serverKeyState(VK_CAPITAL), 0x01) << "CapsLock is given back as it was";
    XTestFakeKeyEvent(user, caps, True, CurrentTime);
    XTestFakeKeyEvent(user, caps, False, CurrentTime);
    XCloseDisplay(user);
    std::remove(file.c_str());
}

TEST_F(X11Desktop, PlayedKeyEventsReachTheFocusedProgram) {
    std::string file = "/tmp/quillery_x11_play_" + std::to_string(::getpid());
    platform::ForeignId id = startXterm(file, "play target");
    ASSERT_NE(id, 0u);
    auto& desktop = backend_->x11Desktop();
    desktop.activate(id);
    for (int i = 0; i < 100 && desktop.focusedClient() != id; ++i) sleepMs(10);
    ASSERT_EQ(desktop.focusedClient(), id);
    struct Played {
        bool down;
        WORD vk;
    };
    // Shift is held around Q and released before 7, so the result is "Q7"; Return then ends the
    // line and the xterm.
    const Played events[] = {{true, VK_SHIFT}, {true, 'Q'}, {false, 'Q'}, {false, VK_SHIFT},
                             {true, '7'},      {false, '7'}, {true, VK_RETURN}, {false, VK_RETURN}};
    for (const Played& p : events) EXPECT_TRUE(desktop.typist().playKey(p.down, p.vk, false));
    EXPECT_FALSE(desktop.typist().playKey(true, 0xE8, false));  // no key on the keyboard
    EXPECT_EQ(server_.waitFor(xterm_, 15000), 0);
    EXPECT_EQ(readFile(file), "Q7\n");
    std::remove(file.c_str());
}

TEST_F(X11Desktop, TypingStopsWhenTheFocusMovesAway) {
    std::string file = "/tmp/quillery_x11_moved_" + std::to_string(::getpid());
    platform::ForeignId id = startXterm(file, "moved target");
    ASSERT_NE(id, 0u);
    Display* user = XOpenDisplay(server_.display().c_str());
    ASSERT_NE(user, nullptr);
    Window elsewhere = XCreateSimpleWindow(user, DefaultRootWindow(user), 300, 300, 50, 50, 0, 0, 0);
    XSetWindowAttributes a{};
    // Set before the window is mapped, so the window manager leaves it alone and it is viewable
    // after the XSync. XSetInputFocus needs that.
    a.override_redirect = True;
    XChangeWindowAttributes(user, elsewhere, CWOverrideRedirect, &a);
    XMapWindow(user, elsewhere);
    XSync(user, False);
    auto& typist = backend_->x11Desktop().typist();
    // The probe is told how many strokes are done. At 32 it moves the focus, and XSync makes the
    // server carry that out before the typist goes on, so exactly 32 of the 100 strokes may count.
    typist.setFocusCheckProbe([&](std::size_t typed) {
        if (typed == 32) {  // the user clicks into another window
            XSetInputFocus(user, elsewhere, RevertToParent, CurrentTime);
            XSync(user, False);
        }
    });
    std::vector<platform::x11::Stroke> strokes(100, platform::x11::Stroke{'x', 0});
    platform::x11::TypingResult r = typist.type(id, strokes, 0);
    // The probe refers to local variables of this test, so it is taken off before they go.
    typist.setFocusCheckProbe(nullptr);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.typed, 32u);
    EXPECT_NE(r.why.find("focus left"), std::string::npos) << r.why;
    XDestroyWindow(user, elsewhere);
    XCloseDisplay(user);
    std::remove(file.c_str());
}

}  // namespace
