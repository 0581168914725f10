// Our windows, keys and clipboard on a real X server (a private Xvfb).
#include "x_server.h"

#include "platform/backends/x11/x11_backend.h"
#include "platform/backends/x11/x11_keymap.h"
#include "platform/user/test_driver.h"
#include "platform/user/user_state.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <thread>

namespace {

using platform::x11::X11Backend;

// One server is shared by the whole suite, so keyboard layout, lock keys, clipboard and input
// focus carry over from one test to the next. It is null before the suite starts and after a
// failed start.
quilltest::XServer* server = nullptr;

// Each test opens its own backend connection to the shared server. The platform context is reset
// both before and after a test, so window classes and windows of one test don't reach the next.
class X11Display : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new quilltest::XServer;
        if (!server->start()) {
            // The reason is copied out first because the server object that holds it is deleted on
            // the next line.
            std::string why = server->why();
            delete server;
            // A null pointer is how SetUp learns of the failed start: its fatal assertion then
            // keeps the test body from running and dereferencing the server.
            server = nullptr;
            FAIL() << "the X11 tests need a private X server: " << why;
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(server, nullptr) << "no private X server";
        platform::resetContext();
    }
    void TearDown() override { platform::resetContext(); }

    // Returns null, with the reason already reported, when the connection fails. The check in here
    // is non-fatal, so callers must still assert on the pointer before using it.
    std::unique_ptr<X11Backend> openBackend() {
        std::string why;
        auto b = X11Backend::open(why, server->display().c_str());
        EXPECT_TRUE(b) << why;
        return b;
    }
};

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A window that draws shapes, colours and text.
LRESULT sampleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH gray = CreateSolidBrush(RGB(192, 192, 192));
        FillRect(dc, &client, gray);
        DeleteObject(gray);
        HBRUSH cyan = CreateSolidBrush(RGB(0, 255, 255));
        RECT box{10, 10, 90, 40};
        FillRect(dc, &box, cyan);
        DeleteObject(cyan);
        // Drawn with whatever pen and brush a fresh DC has selected, so the comparison below
        // covers the default drawing objects as well as created brushes.
        Rectangle(dc, 100, 10, 180, 60);
        // Without transparent mode the text would paint its own background box over the gray.
        SetBkMode(dc, TRANSPARENT);
        // The last argument is the length of the string, 19 characters; it must change together
        // with the text.
        TextOut(dc, 12, 70, "CreateWindow(x, y);", 19);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Used for both the headless and the X run, so the two pictures come from identical calls. The
// class is registered on each call, which is why the context is reset between the runs.
HWND makeSample() {
    WNDCLASS wc{};
    wc.lpfnWndProc = sampleProc;
    wc.lpszClassName = "x11sample";
    // With no background brush nothing is erased before painting; sampleProc fills the whole
    // client area itself.
    wc.hbrBackground = HBRUSH();
    RegisterClass(&wc);
    // A popup takes the position and size as given, so the outer window is 220 by 110 at 40,30,
    // border included. The pixel loop and the attribute checks below repeat these numbers.
    HWND hwnd = CreateWindow("x11sample", "Sample", WS_POPUP | WS_BORDER, 40, 30, 220, 110, HWND(), HMENU(),
                             HINSTANCE(), nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    return hwnd;
}

// Runs the message loop for a limited time instead of until a quit message. PeekMessage doesn't
// block, so each round empties the queue and then sleeps 10 ms; pump(20) therefore lasts at least
// 200 ms and gives X events time to arrive.
void pump(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        MSG m;
        while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        sleepMs(10);
    }
}

TEST_F(X11Display, AWindowLooksOnTheXScreenAsOnTheHeadlessOne) {
    // Starts empty and lives outside the block below, so the headless picture survives the driver
    // that made it.
    platform::gdi::Surface expected(0, 0);
    {
        // The driver must be gone before the context is reset and the X display is installed,
        // hence the block of its own.
        platform::TestDriver driver;
        HWND hwnd = makeSample();
        driver.runUntilIdle();
        expected = driver.windowShot(hwnd);
    }
    platform::resetContext();
    auto owned = openBackend();
    ASSERT_TRUE(owned);
    // Ownership of the backend moves into the platform on the next line; this raw pointer keeps
    // access to its connection and window mapping.
    X11Backend* x = owned.get();
    platform::user::installDisplay(std::move(owned));
    HWND hwnd = makeSample();
    pump(20);
    platform::user::WindowRecord* w = platform::user::find(hwnd);
    ASSERT_NE(w, nullptr);
    Display* d = x->connection().display();
    // Waits until the server has handled the drawing requests sent so far; otherwise the image
    // could be fetched before the last of them took effect.
    XSync(d, False);
    XImage* shot = XGetImage(d, x->windowOf(w->surfaceId), 0, 0, 220, 110, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    // The loop below indexes the expected rows up to 220 by 110, so a smaller surface has to stop
    // the test here.
    ASSERT_EQ(expected.width(), 220);
    ASSERT_EQ(expected.height(), 110);
    // Counts every differing pixel but remembers only the first one: the post-increment makes the
    // condition true just while the count is still 0. The mask drops the top byte, which carries
    // no colour in either picture.
    int differ = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < 110; ++y)
        for (int xx = 0; xx < 220; ++xx)
            if ((XGetPixel(shot, xx, y) & 0xFFFFFF) != (expected.row(y)[xx] & 0xFFFFFF)) {
                if (!differ++) {
                    firstX = xx;
                    firstY = y;
                }
            }
    XDestroyImage(shot);
    EXPECT_EQ(differ, 0) << "first different pixel at " << firstX << "," << firstY;
    // The window is where the program put it, at its size.
    XWindowAttributes a{};
    XGetWindowAttributes(d, x->windowOf(w->surfaceId), &a);
    // X gives the position relative to the parent window. With no window manager to put a frame
    // around it, the parent is the root, so these are screen coordinates.
    EXPECT_EQ(a.x, 40);
    EXPECT_EQ(a.y, 30);
    EXPECT_EQ(a.width, 220);
    EXPECT_EQ(a.height, 110);
    EXPECT_EQ(a.map_state, IsViewable);
    DestroyWindow(hwnd);
}

TEST_F(X11Display, ScreenSizeComesFromTheXScreen) {
    auto b = openBackend();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->screenSize().cx, 640);
    EXPECT_EQ(b->screenSize().cy, 480);
}

// One key press and what it should give: the virtual key, which follows the layout, and the
// Latin-1 character, or kTypesNothing for keys such as F12 and Up.
struct KeyCase {
    const char* layout;
    unsigned evdev;  // the key's place (X key code - 8)
    bool shift;
    WORD virtualKey;
    int character;
};

// A surface of ours shown at the top left, for keys to go to.
platform::SurfaceId shownSurface(X11Backend& b) {
    platform::SurfaceId id = b.createSurface(RECT{0, 0, 100, 100}, platform::SurfaceHints{});
    b.configureSurface(id, RECT{0, 0, 100, 100}, true);
    // The window must be mapped on the server before a test gives it the focus, since X refuses to
    // focus a window that isn't viewable.
    XSync(b.connection().display(), False);
    return id;
}

TEST_F(X11Display, KeysBecomeVirtualKeysAndLatin1CharactersOfTheLayoutInUse) {
    // Cases of one layout stand together because the loop runs setxkbmap only when the layout name
    // changes. The same place on the keyboard can give different keys: code 16 is 'A' in the
    // French layout, and code 21 is 'Z' in the German one.
    const KeyCase cases[] = {
        {"us", 30, false, 'A', 'a'},
        {"us", 30, true, 'A', 'A'},
        {"us", 2, true, '1', '!'},
        {"us", 28, false, VK_RETURN, 13},
        {"us", 88, false, VK_F12, platform::BackendEvent::kTypesNothing},
        {"us", 103, false, VK_UP, platform::BackendEvent::kTypesNothing},
        {"de", 21, false, 'Z', 'z'},   // the German Z sits where the US Y is
        {"de", 44, false, 'Y', 'y'},
        {"de", 39, false, VK_OEM_1, 0xF6},  // ö
        {"de", 12, false, VK_OEM_MINUS, 0xDF},  // ß
        {"fr", 16, false, 'A', 'a'},
        {"fr", 3, false, '2', 0xE9},   // é unshifted on the digit row
        {"fr", 3, true, '2', '2'},
    };
    auto b = openBackend();
    ASSERT_TRUE(b);
    Display* d = b->connection().display();
    platform::SurfaceId id = shownSurface(*b);
    const char* layout = "";
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " key " + std::to_string(c.evdev) + (c.shift ? " shifted" : ""));
        if (std::string(layout) != c.layout) {
            std::string out;
            ASSERT_EQ(server->run({"setxkbmap", "-display", server->display(), c.layout}, "", out), 0);
            layout = c.layout;
            // The layout is changed by another process, so the change gets a moment to settle
            // before keys are pressed.
            sleepMs(50);
        }
        // Simulated keys go to the window with the focus, just as real ones do, so our surface
        // needs it before the first press.
        XSetInputFocus(d, b->windowOf(id), RevertToParent, CurrentTime);
        // Looked up for each case, because the layout just loaded decides which key code carries
        // Shift.
        unsigned shiftCode = XKeysymToKeycode(d, XK_Shift_L);
        if (c.shift) XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
        // Evdev code plus 8 is the X key code, so 30 is sent as 38. The release follows at once so
        // that the key isn't held long enough to repeat.
        XTestFakeKeyEvent(d, c.evdev + 8, True, CurrentTime);
        XTestFakeKeyEvent(d, c.evdev + 8, False, CurrentTime);
        if (c.shift) XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
        XSync(d, False);
        platform::BackendEvent e;
        bool found = false;
        // Skips everything up to the first key press that isn't Shift itself. The loop stops right
        // there because lastCharacter is read next and another wait could replace it. Three
        // seconds without an event end the loop with found still false.
        while (b->waitEvent(e, 3000, {})) {
            if (e.kind == platform::BackendEvent::Kind::KeyDown && e.virtualKey != VK_SHIFT) {
                found = true;
                break;
            }
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(e.virtualKey, c.virtualKey);
        EXPECT_EQ(b->lastCharacter(), c.character);
        // Evdev codes below 0x59 are already the PC scan codes: F12 is 88, or 0x58, and passes
        // unchanged. Up is 103, the one case above that limit, and its scan code is 0x48.
        EXPECT_EQ(e.scanCode, c.evdev < 0x59 ? c.evdev : 0x48);
        // Takes the remaining events, such as the key releases, until 20 ms pass without one, so
        // the next case doesn't find them in its queue.
        while (b->waitEvent(e, 20, {})) {
        }
    }
    std::string out;
    // Later tests use the same server, so the US layout is put back.
    server->run({"setxkbmap", "-display", server->display(), "us"}, "", out);
}

// What a run of presses types, as the server's translation for the layout
// gives it: AltGr levels, dead keys and compose sequences.
TEST_F(X11Display, AltGrDeadKeysAndComposeTypeWhatTheLayoutTypes) {
    // Bit flags, tested one by one with & below, so a press could carry Shift and AltGr together.
    enum Mod { Plain = 0, Shift = 1, AltGr = 2 };
    struct Press {
        unsigned evdev;
        int mods;
    };
    // The presses and the typed characters are compared as whole runs, since they needn't match
    // one to one. Dead circumflex and then e are two presses but one character, 0xEA; Compose,
    // quote and e are three presses giving 0xE9.
    struct Case {
        const char* layout;
        const char* options;
        std::vector<Press> presses;
        std::vector<int> typed;  // the characters of the presses that typed one
    };
    const Case cases[] = {
        {"de", "", {{16, AltGr}}, {'@'}},
        {"de", "", {{86, AltGr}}, {'|'}},
        {"de", "", {{27, AltGr}}, {'~'}},
        {"de", "", {{12, AltGr}}, {'\\'}},
        {"de", "", {{8, AltGr}, {9, AltGr}, {10, AltGr}, {11, AltGr}}, {'{', '[', ']', '}'}},
        {"de", "", {{41, Plain}, {57, Plain}}, {'^'}},     // dead circumflex, then space
        {"de", "", {{13, Plain}, {18, Plain}}, {0xE9}},    // dead acute, then e
        {"de", "", {{41, Plain}, {18, Plain}}, {0xEA}},    // dead circumflex, then e
        {"de", "", {{16, Plain}, {86, Shift}}, {'q', '>'}},
        {"us", "compose:ralt", {{100, Plain}, {40, Plain}, {18, Plain}}, {0xE9}},  // compose ' e
        {"us", "compose:ralt", {{100, Plain}, {41, Plain}, {18, Plain}}, {0xE8}},  // compose ` e
        {"us", "", {{30, Plain}}, {'a'}},
    };
    auto b = openBackend();
    ASSERT_TRUE(b);
    Display* d = b->connection().display();
    platform::SurfaceId id = shownSurface(*b);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.options + " first key " + std::to_string(c.presses[0].evdev));
        std::string out;
        // The empty -option clears the options set so far. setxkbmap otherwise adds to them, and
        // the compose key of one case would still be active in the next. For a compose case the
        // arguments end in: -option, empty, -option, compose:ralt, us.
        std::vector<std::string> args = {"setxkbmap", "-display", server->display(), "-option", ""};
        if (*c.options) args.insert(args.end(), {"-option", c.options});
        args.push_back(c.layout);
        ASSERT_EQ(server->run(args, "", out), 0) << out;
        sleepMs(100);
        platform::BackendEvent e;
        // Empties the queue after the layout change, so the reading loop further down sees only
        // events that follow it.
        while (b->waitEvent(e, 50, {})) {
        }
        XSetInputFocus(d, b->windowOf(id), RevertToParent, CurrentTime);
        unsigned shiftCode = XKeysymToKeycode(d, XK_Shift_L);
        const unsigned altGrCode = 100 + 8;  // the right Alt, AltGr in the German layout
        for (const Press& p : c.presses) {
            // Modifiers go down before the key and come up after it, in reverse order, anew for
            // each press. The German bracket case thus presses and releases AltGr four times.
            if (p.mods & Shift) XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
            if (p.mods & AltGr) XTestFakeKeyEvent(d, altGrCode, True, CurrentTime);
            XTestFakeKeyEvent(d, p.evdev + 8, True, CurrentTime);
            XTestFakeKeyEvent(d, p.evdev + 8, False, CurrentTime);
            if (p.mods & AltGr) XTestFakeKeyEvent(d, altGrCode, False, CurrentTime);
            if (p.mods & Shift) XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
        }
        XSync(d, False);
        std::vector<int> typed;
        bool altSeen = false;
        // Reads until 300 ms pass without an event, because the number of events differs from case
        // to case. A negative character marks a press that typed nothing, such as a dead key, and
        // is left out of the list.
        while (b->waitEvent(e, 300, {}))
            if (e.kind == platform::BackendEvent::Kind::KeyDown) {
                altSeen = altSeen || e.virtualKey == VK_MENU;
                if (e.character >= 0) typed.push_back(e.character);
            }
        EXPECT_EQ(typed, c.typed);
        EXPECT_FALSE(altSeen) << "AltGr is no Alt";
    }
    std::string out;
    // Clears the options as well as the layout, since the compose key would otherwise stay set for
    // later tests.
    server->run({"setxkbmap", "-display", server->display(), "-option", "", "us"}, "", out);
}

TEST_F(X11Display, MouseAndCloseRequestsArriveForTheirSurface) {
    auto b = openBackend();
    ASSERT_TRUE(b);
    Display* d = b->connection().display();
    // The surface lies away from the screen's origin, so that positions within the window and
    // positions on the screen can be told apart below.
    platform::SurfaceId id = b->createSurface(RECT{50, 60, 150, 160}, platform::SurfaceHints{});
    b->configureSurface(id, RECT{50, 60, 150, 160}, true);
    XSync(d, False);
    XTestFakeMotionEvent(d, 0, 70, 80, CurrentTime);
    XTestFakeButtonEvent(d, 3, True, CurrentTime);
    XTestFakeButtonEvent(d, 3, False, CurrentTime);
    // Builds the message with which a window manager asks a window to close: type WM_PROTOCOLS,
    // 32-bit items, and WM_DELETE_WINDOW as the first of them.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = b->windowOf(id);
    close.xclient.message_type = b->connection().atom("WM_PROTOCOLS");
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(b->connection().atom("WM_DELETE_WINDOW"));
    // With an empty event mask X delivers the message to the client that created the window,
    // whatever events that client has selected.
    XSendEvent(d, b->windowOf(id), False, NoEventMask, &close);
    XSync(d, False);
    std::vector<platform::BackendEvent> got;
    platform::BackendEvent e;
    using K = platform::BackendEvent::Kind;
    // The size is tested first, so the loop doesn't wait another three seconds once the fourth
    // event is in. Other kinds, such as focus or paint events, are passed over.
    while (got.size() < 4 && b->waitEvent(e, 3000, {}))
        if (e.kind == K::MouseMove || e.kind == K::ButtonDown || e.kind == K::ButtonUp || e.kind == K::CloseRequest)
            got.push_back(e);
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0].kind, K::MouseMove);
    // Positions are screen coordinates: the pointer at 70,80 is reported as such, not as 20,20
    // within the surface at 50,60.
    EXPECT_EQ(got[0].at.x, 70);
    EXPECT_EQ(got[0].at.y, 80);
    EXPECT_EQ(got[1].kind, K::ButtonDown);
    // X counts the right button as 3, while the backend's numbers start at 0 for the left one and
    // use 1 for the right.
    EXPECT_EQ(got[1].button, 1);  // right
    EXPECT_EQ(got[2].kind, K::ButtonUp);
    EXPECT_EQ(got[3].kind, K::CloseRequest);
    EXPECT_EQ(got[3].surface, id);
    // With no window manager the click gave our window the keyboard.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    EXPECT_EQ(focus, b->windowOf(id));
}

TEST_F(X11Display, TheWheelIsButtonsFourAndFiveANotchAPress) {
    auto b = openBackend();
    ASSERT_TRUE(b);
    Display* d = b->connection().display();
    platform::SurfaceId id = b->createSurface(RECT{50, 60, 150, 160}, platform::SurfaceHints{});
    b->configureSurface(id, RECT{50, 60, 150, 160}, true);
    XSync(d, False);
    XTestFakeMotionEvent(d, 0, 90, 100, CurrentTime);
    // Away from the user twice, sideways (not the wheel), towards the user once.
    for (unsigned button : {4u, 4u, 6u, 5u}) {
        XTestFakeButtonEvent(d, button, True, CurrentTime);
        XTestFakeButtonEvent(d, button, False, CurrentTime);
    }
    XTestFakeButtonEvent(d, 1, True, CurrentTime);  // a plain click marks the end
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    using K = platform::BackendEvent::Kind;
    std::vector<platform::BackendEvent> wheel;
    platform::BackendEvent e;
    // The first button release ends the loop. Wheel buttons must therefore produce no release
    // event, or the loop would stop early and the count of three below would fail.
    while (b->waitEvent(e, 3000, {}) && e.kind != K::ButtonUp) {
        if (e.kind == K::ButtonDown) {
            EXPECT_EQ(e.button, 0) << "only the click is a button";
        }
        if (e.kind == K::Wheel) wheel.push_back(e);
    }
    // Four wheel-like presses give three events, since button 6 has none: 120, 120 and -120.
    ASSERT_EQ(wheel.size(), 3u);
    EXPECT_EQ(wheel[0].wheel, 120);
    EXPECT_EQ(wheel[1].wheel, 120);
    EXPECT_EQ(wheel[2].wheel, -120);
    for (const auto& w : wheel) {
        EXPECT_EQ(w.surface, id);
        EXPECT_EQ(w.at.x, 90);
        EXPECT_EQ(w.at.y, 100);
    }
}

TEST_F(X11Display, AnXErrorIsRecordedAndTheProgramGoesOn) {
    auto b = openBackend();
    ASSERT_TRUE(b);
    Display* d = b->connection().display();
    unsigned long before = b->connection().errors();
    // Xlib only queues this request, so the error comes back during the XSync below. Xlib's
    // default error handler would end the process at that point; reaching the next check shows
    // that the backend's own handling took over.
    XMapWindow(d, 0x3FFFFFF);  // no such window
    XSync(d, False);
    EXPECT_EQ(b->connection().errors(), before + 1);
    EXPECT_NE(b->connection().lastError().find("BadWindow"), std::string::npos) << b->connection().lastError();
}

// Needs no server, so it doesn't use the fixture and also runs where no X server can be started.
TEST(X11ClipboardText, ConversionsBetweenThePlatformsTextAndTheSelections) {
    using C = platform::x11::X11Clipboard;
    // Pairs that convert in both directions without loss; conversions that lose something are
    // checked one way after the loop.
    struct Case {
        std::string platform, utf8;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"\xFF\xA0", "\xC3\xBF\xC2\xA0"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(C::latin1ToUtf8(c.platform), c.utf8);
        EXPECT_EQ(C::utf8ToLatin1(c.utf8), c.platform);
    }
    // The three bytes of the euro sign become one question mark, not three.
    EXPECT_EQ(C::utf8ToLatin1("\xE2\x82\xAC 5"), "? 5");         // the euro is not Latin-1
    EXPECT_EQ(C::utf8ToLatin1("a\xC3"), "a?");                   // cut short
    EXPECT_EQ(C::utf8ToLatin1("\x80x"), "?x");                   // a stray continuation byte
    // Only a carriage return directly before a line feed is dropped; the lone one between b and c
    // stays.
    EXPECT_EQ(C::withoutCarriageReturns("a\r\nb\rc\r\n"), "a\nb\rc\n");
    // A line feed that already has its carriage return doesn't get a second one, so mixed text
    // comes out uniform.
    EXPECT_EQ(C::withCarriageReturns("a\nb\r\nc"), "a\r\nb\r\nc");
}

TEST_F(X11Display, ClipboardTextOutlivesTheProgramAndOtherProgramsTextIsRead) {
    {
        auto b = openBackend();
        ASSERT_TRUE(b);
        // The literal is split after \xDF because a hex escape takes in every hex digit that
        // follows, and the e would become part of it.
        b->clipboard().setText("Gr\xFC\xDF" "e\r\nzwei");
        std::string own;
        ASSERT_TRUE(b->clipboard().text(own));
        // Reading our own text back gives the platform's form, with Latin-1 bytes and both
        // line-end characters, unlike what other programs get below.
        EXPECT_EQ(own, "Gr\xFC\xDF" "e\r\nzwei");
    }  // the backend is gone: a keeper serves the text now
    std::string out;
    // Other programs receive UTF-8 with plain line feeds.
    ASSERT_EQ(server->run({"xclip", "-selection", "clipboard", "-o"}, "", out), 0);
    EXPECT_EQ(out, "Gr\xC3\xBC\xC3\x9F" "e\nzwei");
    // The STRING target is Latin-1 by X convention, so the two special letters are one byte each
    // here.
    ASSERT_EQ(server->run({"xclip", "-selection", "clipboard", "-o", "-t", "STRING"}, "", out), 0);
    EXPECT_EQ(out, "Gr\xFC\xDF" "e\nzwei");
    ASSERT_EQ(server->run({"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"}, "", out), 0);
    EXPECT_NE(out.find("UTF8_STRING"), std::string::npos) << out;
    EXPECT_NE(out.find("TEXT"), std::string::npos) << out;

    // xclip stays behind as a process of its own to serve this text, which takes the clipboard
    // over from the keeper.
    ASSERT_EQ(server->run({"xclip", "-selection", "clipboard", "-i"}, "from xclip: caf\xC3\xA9\nline 2", out), 0);
    auto b = openBackend();
    ASSERT_TRUE(b);
    std::string theirs;
    ASSERT_TRUE(b->clipboard().text(theirs));
    // The way in reverses both changes: UTF-8 becomes Latin-1, and the line feed gains a carriage
    // return.
    EXPECT_EQ(theirs, "from xclip: caf\xE9\r\nline 2");
    // Taking the selection back right after reading it works: the claim is
    // newer than xclip's.
    b->clipboard().setText("ours again");
    EXPECT_TRUE(b->x11Clipboard().owns());
    // Switches off the serving after exit that the first half of this test depends on, so no text
    // is left to be kept when this backend closes.
    b->x11Clipboard().setKeepAfterExit(false);
}

// The backend has no surface here and so gets no key events; the state can only come from asking
// the server. 0x80 means held down, 0x01 means switched on.
TEST_F(X11Display, KeyStateIsReadFromTheServerForKeysPressedElsewhere) {
    auto b = openBackend();
    ASSERT_TRUE(b);
    Display* d = b->connection().display();
    // The right Shift key is pressed, and it must still count as the general VK_SHIFT.
    KeyCode shift = XKeysymToKeycode(d, XK_Shift_R);
    KeyCode caps = XKeysymToKeycode(d, XK_Caps_Lock);
    EXPECT_EQ(b->serverKeyState(VK_SHIFT), 0);
    XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XSync(d, False);
    EXPECT_EQ(b->serverKeyState(VK_SHIFT), 0x80);
    EXPECT_EQ(b->serverKeyState(VK_CONTROL), 0);
    XTestFakeKeyEvent(d, shift, False, CurrentTime);
    // Pressing and releasing Caps Lock switches the lock on and leaves the key up, so the result
    // is 0x01 without the 0x80 bit.
    XTestFakeKeyEvent(d, caps, True, CurrentTime);
    XTestFakeKeyEvent(d, caps, False, CurrentTime);
    XSync(d, False);
    EXPECT_EQ(b->serverKeyState(VK_SHIFT), 0);
    EXPECT_EQ(b->serverKeyState(VK_CAPITAL), 0x01);
    // A second press switches the lock off again, which also keeps it from affecting later tests
    // on the shared server.
    XTestFakeKeyEvent(d, caps, True, CurrentTime);
    XTestFakeKeyEvent(d, caps, False, CurrentTime);
    XSync(d, False);
    EXPECT_EQ(b->serverKeyState(VK_CAPITAL), 0);
}

TEST_F(X11Display, ALargeTextOfAnotherProgramIsReadWhole) {
    std::string big;
    // Numbered lines make a lost, repeated or swapped piece show up in the comparison. The loop
    // stops at the first line that brings the text to 600000 bytes or more.
    for (int i = 0; big.size() < 600000; ++i) big += "line " + std::to_string(i) + "\n";
    std::string out;
    ASSERT_EQ(server->run({"xclip", "-selection", "clipboard", "-i"}, big, out), 0);
    auto b = openBackend();
    ASSERT_TRUE(b);
    std::string theirs;
    ASSERT_TRUE(b->clipboard().text(theirs));
    // Each line feed gains one carriage return, so the text read is longer than the original by
    // the number of its lines.
    EXPECT_EQ(theirs.size(), big.size() + static_cast<std::size_t>(std::count(big.begin(), big.end(), '\n')));
    EXPECT_EQ(platform::x11::X11Clipboard::withoutCarriageReturns(theirs), big);
}

// Another client owning CLIPBOARD that answers every request with an INCR
// transfer whose pieces never end.
pid_t startEndlessOwner(const std::string& display) {
    // The child writes one byte when it owns the selection, and the parent blocks until then, so
    // the caller can't read the clipboard too early.
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid != 0) {
        // The parent must close its own writing end: only then does the read return 0, instead of
        // blocking, when the child exits without writing.
        close(ready[1]);
        char c = 0;
        // Failures of fork and of the child's setup both end as -1. On success the caller gets a
        // running process that it must kill and wait for.
        if (pid < 0 || read(ready[0], &c, 1) != 1) pid = -1;
        close(ready[0]);
        return pid;
    }
    close(ready[0]);
    Display* d = XOpenDisplay(display.c_str());
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // process.
    if (!d) _exit(1);
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False), incr = XInternAtom(d, "INCR", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    // The claim must have reached the server before the byte is written, or the parent could find
    // the clipboard without its new owner.
    XSync(d, False);
    if (write(ready[1], "r", 1) != 1) _exit(1);
    std::string piece(64 * 1024, 'x');
    // Remembered from the latest request, because the later property events must be matched
    // against its window and property, and the pieces need its target type.
    Window requestor = None;
    Atom property = None, target = None;
    // Has no way out of its own; the process runs until the test kills it.
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionRequest) {
            XSelectionRequestEvent& r = e.xselectionrequest;
            requestor = r.requestor;
            property = r.property;
            target = r.target;
            // The reader asks for each next piece by deleting the property, and this selection
            // makes those deletions visible here. It comes before the first property is written,
            // so no deletion can be missed.
            XSelectInput(d, requestor, PropertyChangeMask);
            // An INCR transfer opens with a size that is only a lower bound, here 1048576 bytes.
            // It is a long because Xlib takes 32-bit items as longs, even where a long has 64
            // bits.
            long size = 1 << 20;
            XChangeProperty(d, requestor, property, incr, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&size), 1);
            // Tells the reader that the property is ready. The reader then deletes it, and that
            // deletion starts the stream of pieces in the branch below.
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = target;
            reply.xselection.property = property;
            reply.xselection.time = r.time;
            XSendEvent(d, requestor, False, 0, &reply);
            XFlush(d);
        } else if (e.type == PropertyNotify && e.xproperty.window == requestor && e.xproperty.atom == property &&
                   e.xproperty.state == PropertyDelete) {
            // Taken: the next piece, never the empty one that would end it.
            XChangeProperty(d, requestor, property, target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size()));
            XFlush(d);
        }
    }
}

TEST_F(X11Display, AnEndlessTransferOfAnotherProgramIsCutOffInSizeAndTime) {
    pid_t owner = startEndlessOwner(server->display());
    ASSERT_GT(owner, 0);
    // In a child, so that a read that never ends fails the test instead of hanging it.
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        // If the read hangs, the alarm's signal ends this process after 30 seconds, and the parent
        // reports it through WIFSIGNALED.
        alarm(30);
        auto b = openBackend();
        if (!b) _exit(2);
        std::string theirs;
        auto start = std::chrono::steady_clock::now();
        bool got = b->clipboard().text(theirs);
        auto took = std::chrono::steady_clock::now() - start;
        // Exit code 0 needs all three: the read reports failure, leaves the text empty and returns
        // in under 20 seconds. Code 3 means one of them didn't hold, and 2 above means that the
        // backend didn't open.
        _exit(!got && theirs.empty() && took < std::chrono::seconds(20) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    // The owner is killed and reaped before the results are checked, so a failing check can't
    // leave it behind holding the clipboard.
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the read went on until signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the endless text was taken";
}

TEST_F(X11Display, WindowsTellTheWindowManagerWhatTheyAre) {
    auto b = openBackend();
    ASSERT_TRUE(b);
    Display* d = b->connection().display();
    platform::SurfaceHints mainHints;
    mainHints.title = "Caf\xE9 list";
    platform::SurfaceId main = b->createSurface(RECT{10, 20, 210, 220}, mainHints);
    platform::SurfaceHints ownedHints;
    ownedHints.owner = main;
    ownedHints.popup = true;
    platform::SurfaceId owned = b->createSurface(RECT{30, 40, 90, 80}, ownedHints);
    platform::SurfaceHints listHints;
    listHints.owner = main;
    listHints.popup = true;
    listHints.dropDown = true;
    platform::SurfaceId list = b->createSurface(RECT{30, 100, 130, 200}, listHints);
    // Only the main window and the list are shown. The owned popup stays unmapped, as its hints
    // can be read from the server either way.
    b->configureSurface(main, RECT{10, 20, 210, 220}, true);
    b->configureSurface(list, RECT{30, 100, 130, 200}, true);
    XSync(d, False);

    Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(d, b->windowOf(owned), &transientFor));
    EXPECT_EQ(transientFor, b->windowOf(main));
    // The main window has no owner, so the property is missing and the call returns zero.
    EXPECT_FALSE(XGetTransientForHint(d, b->windowOf(main), &transientFor));
    XSizeHints size{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(d, b->windowOf(main), &size, &supplied));
    // USPosition says that the user chose the position, which window managers respect more than
    // one the program merely suggests.
    EXPECT_TRUE(size.flags & USPosition);
    EXPECT_EQ(size.x, 10);
    EXPECT_EQ(size.y, 20);
    XTextProperty name{};
    ASSERT_TRUE(XGetWMName(d, b->windowOf(main), &name));
    // The title is stored as Latin-1, so the accented letter is one byte; the length comes from
    // nitems.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name.value), name.nitems), "Caf\xE9 list");
    XFree(name.value);
    Atom motif = static_cast<Atom>(b->connection().atom("_MOTIF_WM_HINTS"));
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Xlib returns 32-bit items as an array of longs, hence the casts below. The first item says
    // which fields are valid, and the third holds the decorations.
    ASSERT_EQ(XGetWindowProperty(d, b->windowOf(main), motif, 0, 5, False, AnyPropertyType, &type, &format, &count,
                                 &after, &data),
              Success);
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(reinterpret_cast<long*>(data)[0], 2);  // decorations given...
    EXPECT_EQ(reinterpret_cast<long*>(data)[2], 0);  // ...and none wanted
    XFree(data);
    // The drop-down list is placed by us alone and holds the keyboard.
    XWindowAttributes a{};
    XGetWindowAttributes(d, b->windowOf(list), &a);
    // A window manager leaves override-redirect windows alone, so it won't give them the focus
    // either; the backend has to set it, as checked at the end.
    EXPECT_TRUE(a.override_redirect);
    XGetWindowAttributes(d, b->windowOf(main), &a);
    EXPECT_FALSE(a.override_redirect);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    EXPECT_EQ(focus, b->windowOf(list));
}

TEST_F(X11Display, SurfacesAreStackedHiddenMovedAndDestroyedAsThePlatformSays) {
    auto b = openBackend();
    ASSERT_TRUE(b);
    Display* d = b->connection().display();
    platform::SurfaceId one = b->createSurface(RECT{0, 0, 50, 50}, platform::SurfaceHints{});
    platform::SurfaceId two = b->createSurface(RECT{20, 20, 70, 70}, platform::SurfaceHints{});
    platform::SurfaceId three = b->createSurface(RECT{40, 40, 90, 90}, platform::SurfaceHints{});
    // All three get the same rectangle, so they cover each other completely and only the stacking
    // order tells them apart.
    for (platform::SurfaceId id : {one, two, three}) b->configureSurface(id, RECT{0, 0, 50, 50}, true);
    // Reads the real order from the server. XQueryTree lists children from bottom to top, so the
    // loop runs backwards to put the front one first, and it ignores windows that aren't ours.
    auto order = [&] {  // front first
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned n = 0;
        std::vector<platform::SurfaceId> out;
        XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
        // Testing before decrementing keeps the unsigned index from wrapping: three children give
        // 2, 1, 0, and none gives no round at all.
        for (unsigned i = n; i-- > 0;)
            for (platform::SurfaceId id : {one, two, three})
                if (b->windowOf(id) == children[i]) out.push_back(id);
        if (children) XFree(children);
        return out;
    };
    const std::vector<std::vector<platform::SurfaceId>> orders = {{two, three, one}, {one, two, three}, {three, one, two}};
    for (const auto& wanted : orders) {
        b->restack(wanted);
        XSync(d, False);
        EXPECT_EQ(order(), wanted);
    }
    // Hiding and moving happen in one call, and the new place must be stored although the window
    // isn't shown. The rectangle gives a width of 105 - 5 = 100 and a height of 56 - 6 = 50.
    b->configureSurface(two, RECT{5, 6, 105, 56}, false);
    XSync(d, False);
    XWindowAttributes a{};
    XGetWindowAttributes(d, b->windowOf(two), &a);
    EXPECT_EQ(a.map_state, IsUnmapped);
    EXPECT_EQ(a.x, 5);
    EXPECT_EQ(a.y, 6);
    EXPECT_EQ(a.width, 100);
    EXPECT_EQ(a.height, 50);
    b->configureSurface(two, RECT{5, 6, 5, 56}, true);  // empty: X has no such window, so it stays hidden
    XSync(d, False);
    XGetWindowAttributes(d, b->windowOf(two), &a);
    EXPECT_EQ(a.map_state, IsUnmapped);
    // Kept because windowOf gives 0 once the surface is destroyed, and the old X id is needed to
    // show that the window is gone from the server.
    Window gone = b->windowOf(three);
    b->destroySurface(three);
    XSync(d, False);
    // Taken after the XSync, so an error caused by the destruction itself would already be counted
    // and couldn't be mistaken for the one expected next.
    unsigned long before = b->connection().errors();
    EXPECT_FALSE(XGetWindowAttributes(d, gone, &a));
    XSync(d, False);
    EXPECT_EQ(b->connection().errors(), before + 1);
    EXPECT_EQ(b->windowOf(three), 0u);
}

TEST_F(X11Display, AMessageFromAnotherOfOurProgramsIsAnsweredWhileWaitingForInput) {
    char templ[] = "/tmp/quillery_x11peer_XXXXXX";
    // mkdtemp replaces the X's in the array with a unique name, so the array has to be writable.
    // The directory is set in the environment before the backend opens and before the fork, so
    // parent and child see the same one.
    ASSERT_NE(::mkdtemp(templ), nullptr);
    ::setenv("XDG_RUNTIME_DIR", templ, 1);
    auto b = openBackend();
    ASSERT_TRUE(b);
    std::string why;
    platform::x11::PeerChannel* peers = b->peers(why);
    ASSERT_NE(peers, nullptr) << why;
    // Answers the child's search: window 5 for the class "quilldex" and 0 for others. The class
    // may be null, so it is tested before being made into a string.
    peers->setFinder([](const char* cls, const char*) -> std::uint32_t {
        return cls && std::string(cls) == "quilldex" ? 5 : 0;
    });
    std::vector<UINT> received;
    // Holds a reference to the list above, so the list must outlive the channel.
    peers->setReceiver([&](std::uint32_t window, UINT message, WPARAM, LPARAM, bool) -> LRESULT {
        if (window == 5) received.push_back(message);
        return 0;
    });
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // the hook program raising the main window
        std::string childWhy;
        auto mine = platform::x11::PeerChannel::open(childWhy, "hook", server->display());
        platform::x11::PeerWindow w;
        // Status 0 needs each step to succeed: opening the channel, finding the window and posting
        // the message.
        _exit(mine && mine->find("quilldex", nullptr, w) && mine->post(w, 0x400, 0, 0) ? 0 : 1);
    }
    platform::BackendEvent e;
    // The child's search is answered only while this process waits for events, so the loop has to
    // come before waitpid. It gives up after 50 waits of 100 ms, about five seconds.
    for (int i = 0; i < 50 && received.size() < 1; ++i) b->waitEvent(e, 100, {});
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(received, std::vector<UINT>{0x400});
    // Closes the backend while the list used by the receiver still exists, and before its
    // directory is removed.
    b.reset();
    std::error_code ec;
    std::filesystem::remove_all(templ, ec);
}

TEST_F(X11Display, OtherProgramsWindowsAreTheirClientWindowsWithLatin1Titles) {
    auto b = openBackend();
    ASSERT_TRUE(b);
    // A second connection plays the other program, so its windows are foreign to the backend even
    // though both live in one process.
    Display* other = XOpenDisplay(server->display().c_str());
    ASSERT_NE(other, nullptr);
    Atom wmState = XInternAtom(other, "WM_STATE", False);
    Atom netName = XInternAtom(other, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(other, "UTF8_STRING", False);
    Atom stringAtom = XInternAtom(other, "STRING", False);
    // Makes a window with the properties of an ordinary program. An empty name leaves that
    // property out, so a case can choose which title is present.
    auto client = [&](Window parent, const std::string& utf8Name, const std::string& latin1Name, const char* cls) {
        Window w = XCreateSimpleWindow(other, parent, 0, 0, 40, 30, 0, 0, 0);
        // WM_STATE holds two items, the normal state and no icon window. Window managers put it on
        // client windows, which sets them apart from frames.
        long state[2] = {1, 0};
        XChangeProperty(other, w, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(state), 2);
        if (!utf8Name.empty())
            XChangeProperty(other, w, netName, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(utf8Name.data()), static_cast<int>(utf8Name.size()));
        if (!latin1Name.empty())
            XChangeProperty(other, w, XA_WM_NAME, stringAtom, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(latin1Name.data()),
                            static_cast<int>(latin1Name.size()));
        // WM_CLASS is two strings, instance and class, each ended by a zero byte. The zeros are
        // appended as characters so that the string's length includes them.
        std::string classes = std::string("editor") + '\0' + cls + '\0';
        XChangeProperty(other, w, XA_WM_CLASS, stringAtom, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(classes.data()), static_cast<int>(classes.size()));
        XMapWindow(other, w);
        return w;
    };
    Window root = DefaultRootWindow(other);
    // A frame as a window manager makes it, with the client inside.
    Window frame = XCreateSimpleWindow(other, root, 100, 120, 60, 50, 0, 0, 0);
    // Both titles are set but differ, so the check below shows that _NET_WM_NAME wins over
    // WM_NAME.
    Window framed = client(frame, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x94 notes", "ignored", "Gedit");
    XMoveWindow(other, framed, 5, 15);
    XMapWindow(other, frame);
    Window plain = client(root, "", "caf\xE9.c", "Vim");
    // The backend asks over its own connection, so the server must have handled these requests
    // first.
    XSync(other, False);

    auto& desktop = b->x11Desktop();
    std::vector<platform::ForeignId> all = desktop.clients();
    EXPECT_NE(std::find(all.begin(), all.end(), framed), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), plain), all.end());
    // The frame has no WM_STATE and isn't listed as a client, but clientOf still leads from it to
    // the window inside.
    EXPECT_EQ(std::find(all.begin(), all.end(), frame), all.end());
    EXPECT_EQ(desktop.clientOf(frame), framed);
    EXPECT_EQ(desktop.clientOf(framed), framed);

    struct Expected {
        Window window;
        const char* title;
        const char* className;
        RECT where;
    };
    // Places are screen coordinates. The framed window lies at 100 + 5 = 105 and 120 + 15 = 135,
    // and its 40 by 30 size gives 145 and 165. The dash in its title isn't Latin-1 and becomes a
    // question mark; the plain window has only WM_NAME, which is used instead.
    const Expected cases[] = {
        {framed, "Gr\xFC\xDF" "e ? notes", "Gedit", RECT{105, 135, 145, 165}},
        {plain, "caf\xE9.c", "Vim", RECT{0, 0, 40, 30}},
    };
    for (const Expected& c : cases) {
        platform::x11::ForeignInfo info;
        ASSERT_TRUE(desktop.describe(c.window, info));
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(info.className, c.className);
        EXPECT_EQ(info.where.left, c.where.left);
        EXPECT_EQ(info.where.top, c.where.top);
        EXPECT_EQ(info.where.right, c.where.right);
        EXPECT_EQ(info.where.bottom, c.where.bottom);
        EXPECT_TRUE(info.visible);
    }
    XSetInputFocus(other, plain, RevertToParent, CurrentTime);
    XSync(other, False);
    EXPECT_EQ(desktop.focusedClient(), plain);
    // The id stays in the variable after its window is gone, so both calls below get an id that
    // was valid a moment ago and must report failure.
    XDestroyWindow(other, plain);
    XSync(other, False);
    EXPECT_FALSE(desktop.exists(plain));
    platform::x11::ForeignInfo gone;
    EXPECT_FALSE(desktop.describe(plain, gone));
    XCloseDisplay(other);
}

}  // namespace
