// Drives the platform on the headless display the way a person would: keys,
// text, clicks and drags at screen points, the message loop run until
// nothing is left, the clock moved on, windows found by class and caption,
// and screenshots of the screen or of one window.
//
// Making a driver starts a fresh platform context with a headless screen of
// the given size; destroying it clears the context again.
#pragma once

#include "../backends/headless/headless_backend.h"
#include "../gdi/surface.h"
#include "window_record.h"

#include <string>
#include <vector>

namespace platform {

class TestDriver {
public:
    // scale: the desktop's, as a display at 96 x scale dpi announces it.
    explicit TestDriver(SIZE screen = SIZE{640, 480}, double scale = 1.0);
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    HeadlessBackend& display() { return *display_; }

    // Keys: virtual key codes; the modifiers are held around the key.
    enum Modifier : unsigned { None = 0, Shift = 1, Control = 2, Alt = 4 };
    void keyDown(WORD virtualKey);
    void keyUp(WORD virtualKey);
    void pressKey(WORD virtualKey, unsigned modifiers = None);
    // Each character as the keys a US keyboard needs for it; CR or LF is Enter.
    void typeText(const std::string& text);

    void moveMouse(POINT to);
    void click(POINT at, int button = 0);
    // A button pressed, or let go, where the mouse is (held between the two).
    void pressButton(POINT at, int button = 0);
    void releaseButton(POINT at, int button = 0);
    void doubleClick(POINT at);
    void drag(POINT from, POINT to, int steps = 4);
    // The mouse wheel turned with the pointer there: WHEEL_DELTA a notch,
    // positive away from the user; smaller steps for a fine-grained wheel.
    void turnWheel(POINT at, int delta);
    // The user moves or sizes a top-level window through the window manager.
    void placeByUser(HWND hwnd, const RECT& where);

    // Dispatches everything that is due (posted, input, paint, due timers);
    // returns how many messages went out.
    int runUntilIdle(int limit = 100000);
    // Moves the clock on by ms, firing every timer and caret blink on the way.
    void advanceTime(DWORD ms);

    // Any window, ours or another program's, children included; a null name
    // or caption matches any.
    HWND findWindow(const char* className, const char* caption) const;

    gdi::Surface screen() const;
    COLORREF screenPixel(int x, int y) const;
    // The window's area of the screen as it is shown.
    gdi::Surface windowShot(HWND hwnd) const;
    bool saveScreenshot(const std::string& path) const;
    bool saveWindowShot(HWND hwnd, const std::string& path) const;

    // Another program's window: it records what it is sent and posted.
    HWND createForeignWindow(const char* className, const char* caption, const RECT& where, int task = 1);
    void activate(HWND hwnd);
    const std::vector<DeliveredMessage>& received(HWND hwnd) const;
    void clearReceived(HWND hwnd);
    // The characters of the WM_CHAR messages it got, each Enter key as one CR.
    std::string typedInto(HWND hwnd) const;
    std::string typedInto(ForeignId window) const;

    // Another program's window (an editor) that the user gives the keyboard:
    // USER learns of it only through the display, as on a real desktop.
    ForeignId focusEditor(const char* className, const char* caption, const RECT& where);
    // The user presses a key at the display with the modifiers held, at the
    // clock's time: a grabbed one goes to the keyboard hooks, any other to
    // the simulated program with the keyboard. True when a hook kept it.
    bool pressAtDisplay(WORD virtualKey, unsigned modifiers = None);

private:
    HeadlessBackend* display_ = nullptr;
};

}  // namespace platform
