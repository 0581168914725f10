/*
 * Keeps the system's single caret in state().caret and draws it by inverting pixels, so c.drawn
 * has to agree with the screen at all times. Moving, hiding or destroying the caret first takes
 * the old image off through takeAway. caretTick flips it once nextBlink has passed, unless a hide
 * level or a paint pause holds it. caretHideForPaint and caretShowAfterPaint work as a pair
 * through pausedForPaint.
 */
#include "caret_calls.h"

#include "../gdi/gdi.h"
#include "paint_calls.h"
#include "system_metrics.h"
#include "user_state.h"

using namespace platform::user;

namespace {

// The caret is drawn by inverting its rectangle, so drawing it twice takes it away.
void toggle(Caret& c) {
    if (!find(c.owner)) return;
    HDC dc = caretDC(c.owner);
    if (!dc) return;
    RECT r{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
    InvertRect(dc, &r);
    ReleaseDC(c.owner, dc);
    // Reached only after the invert was done: with no window or no DC the flag stays as it was.
    c.drawn = !c.drawn;
}

void takeAway(Caret& c) {
    if (c.drawn) toggle(c);
}

void restartBlink(Caret& c) {
    c.nextBlink = display().now() + state().caretBlinkTime;
}

}  // namespace

namespace platform::user {

void caretTick(DWORD now) {
    Caret& c = state().caret;
    if (!find(c.owner) || c.hideLevel != 0 || c.pausedForPaint) return;
    // The signed difference survives the clock wrapping round: with nextBlink 0xFFFFFFFB and now 5
    // it is 10, so the blink is due.
    if (static_cast<LONG>(now - c.nextBlink) < 0) return;
    toggle(c);
    c.nextBlink = now + state().caretBlinkTime;
}

void caretHideForPaint(HWND hwnd) {
    Caret& c = state().caret;
    if (c.owner != hwnd || c.pausedForPaint) return;
    takeAway(c);
    c.pausedForPaint = true;
}

void caretShowAfterPaint(HWND hwnd) {
    Caret& c = state().caret;
    if (c.owner != hwnd || !c.pausedForPaint) return;
    c.pausedForPaint = false;
    if (c.hideLevel == 0) {
        toggle(c);
        restartBlink(c);
    }
}

}  // namespace platform::user

void CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    WindowRecord* w = find(hwnd);
    if (!w) return;
    DestroyCaret();
    Caret& c = state().caret;
    c = Caret{};
    c.owner = hwnd;
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
}

void DestroyCaret() {
    Caret& c = state().caret;
    if (!c.owner) return;
    takeAway(c);
    c = Caret{};
}

void SetCaretPos(int x, int y) {
    Caret& c = state().caret;
    if (!c.owner) return;
    if (c.pos.x == x && c.pos.y == y) return;
    bool wasDrawn = c.drawn;
    // The old image has to be inverted away before the position changes, or it would stay on the
    // screen.
    takeAway(c);
    c.pos = POINT{x, y};
    if (wasDrawn && !c.pausedForPaint) toggle(c);
    restartBlink(c);
}

void GetCaretPos(POINT* point) {
    if (point) *point = state().caret.pos;
}

void ShowCaret(HWND hwnd) {
    Caret& c = state().caret;
    if (!c.owner || (hwnd && hwnd != c.owner)) return;
    if (c.hideLevel > 0) --c.hideLevel;
    if (c.hideLevel == 0 && !c.pausedForPaint && !c.drawn) {
        toggle(c);
        restartBlink(c);
    }
}

void HideCaret(HWND hwnd) {
    Caret& c = state().caret;
    if (!c.owner || (hwnd && hwnd != c.owner)) return;
    // Hides add up: after two of them, one ShowCaret still leaves the caret hidden.
    ++c.hideLevel;
    takeAway(c);
}

void SetCaretBlinkTime(UINT ms) { state().caretBlinkTime = ms > 0 ? ms : 1; }

UINT GetCaretBlinkTime() { return state().caretBlinkTime; }
