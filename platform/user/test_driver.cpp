/*
 * Plays the user and the other programs for a program running on the headless display. Key and
 * mouse calls only queue events at the backend; the program reacts when the message loop is run,
 * by runUntilIdle or by a call that uses it. Time moves by the backend's clock, which advanceTime
 * carries from one due timer or caret blink to the next. Pictures are composed by the backend
 * afresh for each request, and window lookups read the shared USER state.
 */
#include "test_driver.h"

#include "../gdi/display_dc.h"
#include "../kernel/system_info.h"
#include "foreign_window.h"
#include "message_calls.h"
#include "user_state.h"
#include "window_calls.h"

#include <strings.h>

namespace platform {

using namespace user;

// The context is reset first so that the backend goes into a fresh one. The driver keeps only a
// plain pointer, taken before ownership moves to the context.
TestDriver::TestDriver(SIZE screen, double scale) {
    resetContext();
    auto backend = std::make_unique<HeadlessBackend>(screen);
    // Must come before installDisplay, which reads the dpi to choose the scale. A scale of 1.25
    // announces 120 dpi.
    if (scale != 1.0) backend->setDesktopDpi(96.0 * scale);
    display_ = backend.get();
    installDisplay(std::move(backend));
}

TestDriver::~TestDriver() { resetContext(); }

static BackendEvent keyEvent(WORD vk, bool down) {
    BackendEvent e;
    e.kind = down ? BackendEvent::Kind::KeyDown : BackendEvent::Kind::KeyUp;
    e.virtualKey = vk;
    e.scanCode = static_cast<BYTE>(MapVirtualKey(vk, 0));
    // The range VK_PRIOR to VK_DOWN takes in Page Up, Page Down, End, Home and the arrows. The
    // extended flag tells these keys from the numeric pad keys that share their scan codes.
    e.extended = (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_DIVIDE;
    return e;
}

void TestDriver::keyDown(WORD vk) { display_->pushEvent(keyEvent(vk, true)); }
void TestDriver::keyUp(WORD vk) { display_->pushEvent(keyEvent(vk, false)); }

// Modifiers go up in the reverse of the order they went down, and only after the key itself is up,
// so the program sees them held for the whole key press.
void TestDriver::pressKey(WORD vk, unsigned modifiers) {
    if (modifiers & Control) keyDown(VK_CONTROL);
    if (modifiers & Alt) keyDown(VK_MENU);
    if (modifiers & Shift) keyDown(VK_SHIFT);
    keyDown(vk);
    keyUp(vk);
    if (modifiers & Shift) keyUp(VK_SHIFT);
    if (modifiers & Alt) keyUp(VK_MENU);
    if (modifiers & Control) keyUp(VK_CONTROL);
}

// Gives the key and Shift state that produce a character on a US keyboard, or false when no key is
// known for it. Letter keys have the codes of the capitals, so 'a' and 'A' both give 0x41 and
// differ only in shift.
static bool keyForChar(char c, WORD& vk, bool& shift) {
    shift = false;
    if (c >= 'a' && c <= 'z') return vk = static_cast<WORD>(c - 'a' + 'A'), true;
    if (c >= 'A' && c <= 'Z') return vk = static_cast<WORD>(c), shift = true, true;
    if (c >= '0' && c <= '9') return vk = static_cast<WORD>(c), true;
    // The position in the string is the digit whose key carries the character: '@' stands at 2, so
    // it becomes the 2 key with Shift.
    static const char shiftedDigits[] = ")!@#$%^&*(";
    for (int i = 0; i < 10; ++i)
        if (c == shiftedDigits[i]) return vk = static_cast<WORD>('0' + i), shift = true, true;
    struct Pair {
        WORD vk;
        char plain;
        char shifted;
    };
    static const Pair pairs[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
                                 {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                                 {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},    {VK_OEM_5, '\\', '|'},
                                 {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'}};
    for (const Pair& p : pairs) {
        if (c == p.plain) return vk = p.vk, true;
        if (c == p.shifted) return vk = p.vk, shift = true, true;
    }
    switch (c) {
    case ' ': vk = VK_SPACE; return true;
    case '\r':
    case '\n': vk = VK_RETURN; return true;
    case '\t': vk = VK_TAB; return true;
    case '\b': vk = VK_BACK; return true;
    case 27: vk = VK_ESCAPE; return true;
    default: return false;
    }
}

void TestDriver::typeText(const std::string& text) {
    for (char c : text) {
        WORD vk = 0;
        bool shift = false;
        // A character without a key is skipped silently. CR and LF each press Enter, so a CR LF
        // pair presses it twice.
        if (keyForChar(c, vk, shift)) pressKey(vk, shift ? Shift : None);
    }
}

static BackendEvent mouseEvent(BackendEvent::Kind kind, POINT at, int button) {
    BackendEvent e;
    e.kind = kind;
    e.at = at;
    e.button = button;
    return e;
}

void TestDriver::moveMouse(POINT to) { display_->pushEvent(mouseEvent(BackendEvent::Kind::MouseMove, to, 0)); }

void TestDriver::click(POINT at, int button) {
    pressButton(at, button);
    display_->pushEvent(mouseEvent(BackendEvent::Kind::ButtonUp, at, button));
}

// The move is queued first so that the pointer is already at the point when the button goes down.
void TestDriver::pressButton(POINT at, int button) {
    moveMouse(at);
    display_->pushEvent(mouseEvent(BackendEvent::Kind::ButtonDown, at, button));
}

void TestDriver::releaseButton(POINT at, int button) {
    moveMouse(at);
    display_->pushEvent(mouseEvent(BackendEvent::Kind::ButtonUp, at, button));
}

void TestDriver::turnWheel(POINT at, int delta) {
    moveMouse(at);
    BackendEvent e = mouseEvent(BackendEvent::Kind::Wheel, at, 0);
    e.wheel = delta;
    display_->pushEvent(e);
}

// Goes to the display by the window's surface, not through USER's own calls. A handle that is not
// found is ignored.
void TestDriver::placeByUser(HWND hwnd, const RECT& where) {
    if (user::WindowRecord* w = user::find(hwnd)) display_->placeByUser(w->surfaceId, where);
}

// The clock is not moved between the two clicks.
void TestDriver::doubleClick(POINT at) {
    click(at);
    click(at);
}

void TestDriver::drag(POINT from, POINT to, int steps) {
    moveMouse(from);
    display_->pushEvent(mouseEvent(BackendEvent::Kind::ButtonDown, from, 0));
    // At least one step is needed, or the mouse would never move to the end point before the
    // button is let go.
    if (steps < 1) steps = 1;
    // Starts at 1 because the mouse is already at the start. Multiplying before dividing makes the
    // last step land exactly on the end: from 0 to 10 in 4 steps gives 2, 5, 7, 10.
    for (int i = 1; i <= steps; ++i)
        moveMouse(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    display_->pushEvent(mouseEvent(BackendEvent::Kind::ButtonUp, to, 0));
}

// The limit ends the loop for a program that keeps producing messages. A WM_QUIT is not counted in
// the result.
int TestDriver::runUntilIdle(int limit) {
    int count = 0;
    MSG msg;
    while (count < limit && PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Keep the quit for the program's own loop to see.
            PostQuitMessage(static_cast<int>(msg.wParam));
            // Leaves at once, since the quit just posted again would otherwise be fetched over and
            // over.
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++count;
    }
    return count;
}

// Jumps the clock from one due moment to the next instead of ticking. With ms 100 and a timer that
// comes due every 40, it advances 40 and 40, finds the next one past the end, and then moves the
// last 20.
void TestDriver::advanceTime(DWORD ms) {
    // Work already waiting is done first, so timers it sets or kills are taken into account.
    runUntilIdle();
    DWORD end = display_->now() + ms;
    for (;;) {
        UserState& s = state();
        DWORD now = display_->now();
        long next = -1;
        // Keeps the shortest wait until something is due; -1 means nothing is. The differences are
        // taken as signed so they hold when the clock wraps: now 0xFFFFFFF0 and due 0x10 are 32 ms
        // apart. Something overdue waits 0, and anything after the end is left out.
        auto consider = [&](DWORD due) {
            long left = static_cast<LONG>(due - now);
            if (left < 0) left = 0;
            if (static_cast<LONG>(end - (now + static_cast<DWORD>(left))) < 0) return;
            if (next < 0 || left < next) next = left;
        };
        for (const Timer& t : s.timers) consider(t.due);
        if (find(s.caret.owner) && s.caret.hideLevel == 0) consider(s.caret.nextBlink);
        if (next < 0) break;
        display_->advanceClock(static_cast<DWORD>(next));
        // No message and no time passed means the next round could look just the same, so the
        // checks below decide whether going on can lead anywhere.
        if (runUntilIdle() == 0 && next == 0) {
            // A due caret blink produces no message; it happened in the peek.
            if (s.timers.empty() && !(find(s.caret.owner) && s.caret.hideLevel == 0)) break;
            bool stillDue = false;
            for (const Timer& t : s.timers) stillDue = stillDue || static_cast<LONG>(display_->now() - t.due) >= 0;
            if (stillDue) break;  // nobody takes the timer messages: do not spin
        }
    }
    DWORD now = display_->now();
    if (static_cast<LONG>(end - now) > 0) display_->advanceClock(end - now);
    runUntilIdle();
}

// Searches depth first, testing a window before its children and finishing its children before its
// next sibling. The first match wins. Class names are compared without regard to case, captions
// exactly.
static HWND findIn(const std::vector<HWND>& list, const char* className, const char* caption) {
    for (HWND h : list) {
        WindowRecord* w = find(h);
        if (!w) continue;
        bool classOk = !className || strcasecmp(w->windowClass->name.c_str(), className) == 0;
        bool captionOk = !caption || w->text == caption;
        if (classOk && captionOk) return h;
        if (HWND c = findIn(w->children, className, caption)) return c;
    }
    return HWND();
}

HWND TestDriver::findWindow(const char* className, const char* caption) const {
    return findIn(state().topLevels, className, caption);
}

gdi::Surface TestDriver::screen() const {
    gdi::Surface s;
    display_->compose(s);
    return s;
}

// Composes the whole screen for one pixel, so take screen() once when many are needed. A point
// outside gives 0, the same as black.
COLORREF TestDriver::screenPixel(int x, int y) const {
    gdi::Surface s = screen();
    if (!s.contains(x, y)) return 0;
    return gdi::colorFromPixel(s.at(x, y));
}

// Cut from the composed screen, so a window lying in front shows up in the picture. An unknown
// handle gives an empty surface.
gdi::Surface TestDriver::windowShot(HWND hwnd) const {
    WindowRecord* w = find(hwnd);
    if (!w) return gdi::Surface();
    RECT r = screenWindowRect(*w);
    gdi::Surface all = screen();
    gdi::Surface part(std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
    part.copyFrom(all, r, 0, 0);
    return part;
}

bool TestDriver::saveScreenshot(const std::string& path) const { return gdi::writePng(screen(), path); }

bool TestDriver::saveWindowShot(HWND hwnd, const std::string& path) const {
    if (!find(hwnd)) return false;
    return gdi::writePng(windowShot(hwnd), path);
}

// The window is entered twice under one id: at the headless desktop, which records its messages,
// and in USER's table. The task must not be 0, since USER takes task 0 to mean a window of our
// own.
HWND TestDriver::createForeignWindow(const char* className, const char* caption, const RECT& where, int task) {
    ForeignId id = display_->headlessDesktop().addWindow(className ? className : "", caption ? caption : "", where);
    return user::createForeignWindow(id, task, className, caption, where, true);
}

void TestDriver::activate(HWND hwnd) {
    // The user choosing a window: another program's takes the keyboard on the
    // desktop, one of ours takes it from them.
    if (WindowRecord* w = find(hwnd)) display_->headlessDesktop().setFocused(w->foreignId);
    user::activate(hwnd, WA_ACTIVE);
    runUntilIdle();
}

const std::vector<DeliveredMessage>& TestDriver::received(HWND hwnd) const {
    // Gives callers a list to refer to when the window is unknown or is not another program's.
    static const std::vector<DeliveredMessage> none;
    WindowRecord* w = find(hwnd);
    return w && w->foreignId ? display_->headlessDesktop().received(w->foreignId) : none;
}

void TestDriver::clearReceived(HWND hwnd) {
    if (WindowRecord* w = find(hwnd)) display_->headlessDesktop().clear(w->foreignId);
}

// Unlike createForeignWindow this makes no window record in USER, so the result is a desktop id
// and not a handle; typedInto takes it directly.
ForeignId TestDriver::focusEditor(const char* className, const char* caption, const RECT& where) {
    HeadlessDesktop& desktop = display_->headlessDesktop();
    ForeignId id = desktop.addWindow(className ? className : "", caption ? caption : "", where);
    desktop.setFocused(id);
    // Our active window hears it has lost the keyboard, as from a real display.
    BackendEvent e;
    e.kind = BackendEvent::Kind::Deactivated;
    display_->pushEvent(e);
    runUntilIdle();
    return id;
}

bool TestDriver::pressAtDisplay(WORD virtualKey, unsigned modifiers) {
    BYTE scan = static_cast<BYTE>(MapVirtualKey(virtualKey, 0));
    bool extended = keyEvent(virtualKey, true).extended;
    // The press goes straight to the key grabs and not through the event queue. The mask 7 keeps
    // just the Shift, Control and Alt bits (1, 2 and 4).
    return display_->headlessKeyGrabs().press(virtualKey, modifiers & 7, scan, extended, display_->now());
}

// An 'a' followed by Enter gives "a" and one CR, whether or not the Enter also came as WM_CHAR 13.
static std::string typedText(const std::vector<DeliveredMessage>& received) {
    std::string text;
    for (const DeliveredMessage& m : received) {
        // Enter counts once, as its key: a real keyboard also gives WM_CHAR 13.
        if (m.message == WM_CHAR && m.wParam != 13) text += static_cast<char>(m.wParam);
        if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) text += '\r';
    }
    return text;
}

std::string TestDriver::typedInto(HWND hwnd) const { return typedText(received(hwnd)); }

std::string TestDriver::typedInto(ForeignId window) const {
    return typedText(display_->headlessDesktop().received(window));
}

}  // namespace platform
