/*
 * Draws scroll bars, finds what the mouse is on and keeps their ranges, both for bar controls and
 * for the bars in a window's own frame. Both kinds share one geometry: partsOf cuts the bar's
 * rectangle into arrows, track and thumb, and painting, hit testing and dragging all start from
 * it, so they agree to the pixel. A control keeps its range in its object, while a window's own
 * bars keep theirs in shared state made on first use and dropped by windowBarsGone. Mouse action
 * only sends scroll messages; the thumb moves when the receiver answers by calling SetScrollPos.
 */
#include "scroll_bar.h"

#include <algorithm>
#include <map>
#include <strings.h>

namespace platform::controls {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);

// The ranges of windows' own bars, per window and bar.
struct WindowBars : WindowObject {
    ScrollRange vertical;
    ScrollRange horizontal;
};

// Makes the entry on first use, so asking is enough to create it: call it for live windows only,
// or an entry is left behind. The map holds pointers, so a reference returned here stays good
// while other windows are added, but not past windowBarsGone. The downcast relies on the entries
// being created as WindowBars, as they are here.
WindowBars& barsOf(HWND hwnd) {
    auto& all = windowObjectState().windowBars;
    auto& slot = all[hwnd.value];
    if (!slot) slot = std::make_unique<WindowBars>();
    return static_cast<WindowBars&>(*slot);
}

}  // namespace

// Leaves early when the context has no controls area, so the bar state is looked up only where
// that area exists. Erasing a window that never had bars does nothing.
void windowBarsGone(HWND hwnd) {
    if (!context().has(Area::Controls)) return;
    windowObjectState().windowBars.erase(hwnd.value);
}

namespace {

ScrollBarControl* control(HWND hwnd) {
    char name[16] = {};
    GetClassName(hwnd, name, sizeof name);
    // Window class names ignore case, hence the case-blind comparison. It comes before the typed
    // lookup so that a window of another class is never treated as a scroll bar. A longer name is
    // cut to fit the buffer, but still cannot match the nine letters.
    if (strcasecmp(name, "SCROLLBAR") != 0) return nullptr;
    return controlObject<ScrollBarControl>(hwnd);
}

// Null means there is no such range: a dead window, SB_CTL on something that is not a scroll bar,
// or an unknown bar code. The window is tested first because barsOf would otherwise create an
// entry for a dead handle.
ScrollRange* rangeOf(HWND hwnd, int bar) {
    if (!IsWindow(hwnd)) return nullptr;
    if (bar == SB_CTL) {
        ScrollBarControl* c = control(hwnd);
        return c ? &c->range : nullptr;
    }
    if (bar == SB_VERT) return &barsOf(hwnd).vertical;
    if (bar == SB_HORZ) return &barsOf(hwnd).horizontal;
    return nullptr;
}

void redrawBar(HWND hwnd, int bar) {
    if (bar == SB_CTL) {
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    // The frame, and with it the bar, is drawn again.
    RECT r;
    GetWindowRect(hwnd, &r);
    SetWindowPos(hwnd, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HDC dc = GetWindowDC(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // A window DC starts at the corner of the whole window, not of the client area, so the
    // client's offset within the window is added to place the bar along the client's edge.
    int left = origin.x - r.left, top = origin.y - r.top;
    if (bar == SB_VERT)
        paintWindowScrollBar(hwnd, dc, RECT{left + client.right, top, left + client.right + GetSystemMetrics(SM_CXVSCROLL), top + client.bottom}, true);
    else
        paintWindowScrollBar(hwnd, dc, RECT{left, top + client.bottom, left + client.right, top + client.bottom + GetSystemMetrics(SM_CYHSCROLL)}, false);
    ReleaseDC(hwnd, dc);
}

struct Parts {
    RECT before, after, track, thumb;
};

// The thumb is as long as an arrow, whatever the range. For a vertical bar 200 high with 16-pixel
// arrows, the track is 168 and the thumb can travel 152; with a range of 0 to 100 and position 50
// it starts 50 * 152 / 100 = 76 below the track's top. The thumb is an empty rectangle when the
// range has no span, or when the track is not longer than an arrow.
Parts partsOf(const RECT& r, bool vertical, const ScrollRange& range) {
    Parts p;
    int length = vertical ? r.bottom - r.top : r.right - r.left;
    // In a bar too short for both arrows each gets half, so a length of 20 gives two arrows of 10
    // and no track.
    int arrow = std::min(vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL), length / 2);
    int trackLength = length - 2 * arrow;
    int thumb = trackLength > arrow ? arrow : 0;
    // The widest int range does not fit in an int, and the product below is larger still, so both
    // are worked out in 64 bits.
    long long span = static_cast<long long>(range.maximum) - range.minimum;
    long long at = span > 0 ? (static_cast<long long>(range.position) - range.minimum) * (trackLength - thumb) / span : 0;
    if (vertical) {
        p.before = RECT{r.left, r.top, r.right, r.top + arrow};
        p.after = RECT{r.left, r.bottom - arrow, r.right, r.bottom};
        p.track = RECT{r.left, r.top + arrow, r.right, r.bottom - arrow};
        p.thumb = span > 0 && thumb ? RECT{r.left, p.track.top + static_cast<int>(at), r.right,
                                           p.track.top + static_cast<int>(at) + thumb}
                                    : RECT{};
    } else {
        p.before = RECT{r.left, r.top, r.left + arrow, r.bottom};
        p.after = RECT{r.right - arrow, r.top, r.right, r.bottom};
        p.track = RECT{r.left + arrow, r.top, r.right - arrow, r.bottom};
        p.thumb = span > 0 && thumb ? RECT{p.track.left + static_cast<int>(at), r.top,
                                           p.track.left + static_cast<int>(at) + thumb, r.bottom}
                                    : RECT{};
    }
    return p;
}

// The order matters: the face is filled first, then the frame and edges go over it. The shadow
// comes last and so takes the two corners where it meets the white lines.
void raised(HDC dc, const RECT& r) {
    const int w = hairline();
    fillColor(dc, r, kFace);
    frameColor(dc, r, kBlack);
    fillColor(dc, RECT{r.left + w, r.top + w, r.right - w, r.top + 2 * w}, kWhite);
    fillColor(dc, RECT{r.left + w, r.top + w, r.left + 2 * w, r.bottom - w}, kWhite);
    fillColor(dc, RECT{r.left + w, r.bottom - 2 * w, r.right - w, r.bottom - w}, kShadow);
    fillColor(dc, RECT{r.right - 2 * w, r.top + w, r.right - w, r.bottom - w}, kShadow);
}

// The triangle is centred in the rectangle. At a hairline of 1, the up arrow fills rows cy - 2 to
// cy + 1 with widths 1, 3, 5 and 7; the other directions mirror or turn this.
void arrowHead(HDC dc, const RECT& r, int direction) {  // 0 up, 1 down, 2 left, 3 right
    const int w = hairline();
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Four rows at 96 dpi, each a pixel wider on both sides; as many more as the scale makes the bar wider.
    for (int i = 0; i < 4 * w; ++i) {
        switch (direction) {
        case 0: fillColor(dc, RECT{cx - i, cy - 2 * w + i, cx + i + 1, cy - 2 * w + i + 1}, kBlack); break;
        case 1: fillColor(dc, RECT{cx - i, cy + 2 * w - 1 - i, cx + i + 1, cy + 2 * w - i}, kBlack); break;
        case 2: fillColor(dc, RECT{cx - 2 * w + i, cy - i, cx - 2 * w + i + 1, cy + i + 1}, kBlack); break;
        default: fillColor(dc, RECT{cx + 2 * w - 1 - i, cy - i, cx + 2 * w - i, cy + i + 1}, kBlack); break;
        }
    }
}

}  // namespace

void drawScrollBar(HDC dc, const RECT& place, bool vertical, const ScrollRange& range) {
    Parts p = partsOf(place, vertical, range);
    fillColor(dc, p.track, GetSysColor(COLOR_SCROLLBAR));
    frameColor(dc, place, kBlack);
    raised(dc, p.before);
    raised(dc, p.after);
    arrowHead(dc, p.before, vertical ? 0 : 2);
    arrowHead(dc, p.after, vertical ? 1 : 3);
    if (!IsRectEmpty(&p.thumb)) raised(dc, p.thumb);
}

// Returns the scroll code for the part under the point, -1 for the thumb, or SB_ENDSCROLL when the
// point is off the arrows and there is no thumb, which callers take as nothing to scroll. Left and
// right arrows give the same codes as up and down.
int scrollHit(const RECT& place, bool vertical, const ScrollRange& range, POINT at) {
    Parts p = partsOf(place, vertical, range);
    if (PtInRect(&p.before, at)) return SB_LINEUP;
    if (PtInRect(&p.after, at)) return SB_LINEDOWN;
    if (PtInRect(&p.thumb, at)) return -1;
    if (IsRectEmpty(&p.thumb)) return SB_ENDSCROLL;
    bool ahead = vertical ? at.y < p.thumb.top : at.x < p.thumb.left;
    return ahead ? SB_PAGEUP : SB_PAGEDOWN;
}

// The inverse of the placing in partsOf, putting the thumb's middle under the mouse. In the
// 200-pixel bar with range 0 to 100, a mouse 100 pixels down gives (100 - 16 - 8) * 100 / 152 =
// 50. A mouse beyond either end is clamped to the range.
int thumbPositionAt(const RECT& place, bool vertical, const ScrollRange& range, int along) {
    const Parts p = partsOf(place, vertical, range);
    const int trackStart = vertical ? p.track.top : p.track.left;
    const int trackLength = vertical ? p.track.bottom - p.track.top : p.track.right - p.track.left;
    const int thumb = vertical ? p.thumb.bottom - p.thumb.top : p.thumb.right - p.thumb.left;
    const long long span = static_cast<long long>(range.maximum) - range.minimum;
    const int room = trackLength - thumb;
    long long pos = room > 0 ? range.minimum + (static_cast<long long>(along) - trackStart - thumb / 2) * span / room
                             : range.minimum;
    // std::clamp needs its lower bound first, and a range may be set with its minimum above its
    // maximum, so the two are put in order.
    return static_cast<int>(std::clamp<long long>(pos, std::min(range.minimum, range.maximum),
                                                  std::max(range.minimum, range.maximum)));
}

namespace {

// Differs from the list box's timer id, so the two can be told apart on one window.
constexpr UINT kRepeatTimer = 0x5B02;
constexpr UINT kRepeatDelayMs = 400;
constexpr UINT kRepeatEveryMs = 50;

// A window's own bar held by the mouse until the button is let go: a thumb
// (code -1) dragged, the window hearing SB_THUMBTRACK as the mouse moves and
// SB_THUMBPOSITION where it is let go; an arrow or the track repeating its
// scroll after a pause while the mouse stays on it. Messages that are not the
// mouse's or the keyboard's go on meanwhile (painting, other timers).
void holdWindowBar(HWND hwnd, bool vertical, const RECT& place, int code) {
    const UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    // A copy, so the mouse keeps the same scale for the whole drag even if the window changes its
    // range while answering.
    const ScrollRange start = vertical ? barsOf(hwnd).vertical : barsOf(hwnd).horizontal;
    int last = start.position;
    SetCapture(hwnd);
    if (code >= 0) SetTimer(hwnd, kRepeatTimer, kRepeatDelayMs, nullptr);
    // Each message sent or dispatched below may destroy the window or take the capture away, so
    // both are tested again before waiting for the next one.
    while (IsWindow(hwnd) && GetCapture() == hwnd && GetKeyState(VK_LBUTTON) < 0) {
        MSG msg;
        if (!GetMessage(&msg, HWND(), 0, 0)) {
            // The quit message has been taken from the queue here, so it is posted again for the
            // outer message loop to end on.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == kRepeatTimer) {
            // Setting the same timer again replaces the long first delay with the short interval.
            SetTimer(hwnd, kRepeatTimer, kRepeatEveryMs, nullptr);
            POINT at;
            GetCursorPos(&at);
            // Read anew at each tick, since the last scroll may have moved the thumb. Paging
            // therefore pauses once the thumb arrives under the mouse, where scrollHit gives -1
            // instead of the held code.
            const ScrollRange now = vertical ? barsOf(hwnd).vertical : barsOf(hwnd).horizontal;
            if (scrollHit(place, vertical, now, at) == code)
                SendMessage(hwnd, message, static_cast<WPARAM>(code), MAKELPARAM(static_cast<WORD>(now.position), 0));
            continue;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            if (code < 0) {
                // The message's point is in screen coordinates, as is the rectangle handed in, so
                // no conversion is needed whichever window the message was for.
                const int pos = thumbPositionAt(place, vertical, start, vertical ? msg.pt.y : msg.pt.x);
                if (msg.message == WM_LBUTTONUP)
                    SendMessage(hwnd, message, SB_THUMBPOSITION, MAKELPARAM(static_cast<WORD>(pos), 0));
                else if (pos != last)
                    SendMessage(hwnd, message, SB_THUMBTRACK, MAKELPARAM(static_cast<WORD>(pos), 0));
                last = pos;
            }
            if (msg.message == WM_LBUTTONUP) break;
            continue;
        }
        // Dropped without being dispatched, so keys and other buttons do not act on the program
        // while the bar is held.
        if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
            (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (!IsWindow(hwnd)) return;
    if (code >= 0) KillTimer(hwnd, kRepeatTimer);
    if (GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace

void paintWindowScrollBar(HWND hwnd, HDC windowDC, const RECT& place, bool vertical) {
    WindowBars& bars = barsOf(hwnd);
    drawScrollBar(windowDC, place, vertical, vertical ? bars.vertical : bars.horizontal);
}

void clickWindowScrollBar(HWND hwnd, bool vertical, POINT screenPoint) {
    RECT window, client;
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    RECT place = vertical ? RECT{origin.x + client.right, origin.y, origin.x + client.right + GetSystemMetrics(SM_CXVSCROLL),
                                 origin.y + client.bottom}
                          : RECT{origin.x, origin.y + client.bottom, origin.x + client.right,
                                 origin.y + client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    // The range is held by reference so that the closing message reports the position after all
    // the scrolling. Destroying the window may free it, which is why IsWindow is asked before it
    // is read again.
    WindowBars& bars = barsOf(hwnd);
    const ScrollRange& range = vertical ? bars.vertical : bars.horizontal;
    int code = scrollHit(place, vertical, range, screenPoint);
    if (code == static_cast<int>(SB_ENDSCROLL)) return;
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    // The position travels in 16 bits: 70000 arrives as 4464, so a receiver with a larger range
    // has to ask GetScrollPos. The high word is 0, where a control puts its own handle.
    if (code >= 0) SendMessage(hwnd, message, static_cast<WPARAM>(code), MAKELPARAM(static_cast<WORD>(range.position), 0));
    if (IsWindow(hwnd)) holdWindowBar(hwnd, vertical, place, code);
    if (IsWindow(hwnd)) SendMessage(hwnd, message, SB_ENDSCROLL, MAKELPARAM(static_cast<WORD>(range.position), 0));
}

ScrollBarControl::ScrollBarControl(HWND hwnd, const CREATESTRUCT&) : hwnd_(hwnd) {}

LRESULT CALLBACK ScrollBarControl::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProc<ScrollBarControl>(hwnd, message, wParam, lParam);
}

bool ScrollBarControl::vertical() const { return (GetWindowLong(hwnd_, GWL_STYLE) & SBS_VERT) != 0; }

void ScrollBarControl::send(WPARAM code, int position) {
    HWND parent = GetParent(hwnd_);
    if (!parent) return;
    SendMessage(parent, vertical() ? WM_VSCROLL : WM_HSCROLL, code,
                MAKELPARAM(static_cast<WORD>(position), hwnd_.value));
}

LRESULT ScrollBarControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Claims the background as erased, because drawScrollBar covers the whole client area; erasing
    // first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT client;
        GetClientRect(hwnd_, &client);
        drawScrollBar(dc, client, vertical(), range);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // The coordinates are signed: with the mouse captured they can be left of or above the
        // control, and read as unsigned they would become large positive numbers.
        POINT p{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))};
        RECT client;
        GetClientRect(hwnd_, &client);
        int code = scrollHit(client, vertical(), range, p);
        SetCapture(hwnd_);
        clicked_ = true;
        if (code < 0) dragging_ = true;
        else if (code != static_cast<int>(SB_ENDSCROLL)) send(static_cast<WPARAM>(code), range.position);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (dragging_) {
            RECT client;
            GetClientRect(hwnd_, &client);
            int along = vertical() ? static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))
                                   : static_cast<short>(LOWORD(static_cast<DWORD>(lParam)));
            // Dragging leaves the stored range alone; the parent moves the thumb by setting the
            // position in its answer.
            send(SB_THUMBTRACK, thumbPositionAt(client, vertical(), range, along));
        }
        return 0;
    case WM_LBUTTONUP:
        // A release without a press on this control sends nothing. The flags are cleared before
        // the parent is called, so a message arriving meanwhile finds the press already over.
        if (clicked_) {
            clicked_ = false;
            if (GetCapture() == hwnd_) ReleaseCapture();
            if (dragging_) {
                dragging_ = false;
                send(SB_THUMBPOSITION, range.position);
            }
            send(SB_ENDSCROLL, range.position);
        }
        return 0;
    default: return DefWindowProc(hwnd_, message, wParam, lParam);
    }
}

}  // namespace platform::controls

using namespace platform::controls;

// Returns the position before the change, and also 0 when there is no such bar. The new position
// is held within the range, and a bar whose position stays the same is not redrawn.
int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw) {
    ScrollRange* r = rangeOf(hwnd, bar);
    if (!r) return 0;
    int previous = r->position;
    r->position = std::clamp(position, std::min(r->minimum, r->maximum), std::max(r->minimum, r->maximum));
    if (redraw && r->position != previous) redrawBar(hwnd, bar);
    return previous;
}

int GetScrollPos(HWND hwnd, int bar) {
    ScrollRange* r = rangeOf(hwnd, bar);
    return r ? r->position : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw) {
    ScrollRange* r = rangeOf(hwnd, bar);
    if (!r) return;
    r->minimum = minimum;
    r->maximum = maximum;
    // A narrower range pulls the position in with it: position 80 becomes 50 when the range
    // shrinks to 0 to 50. This keeps the thumb inside the track in partsOf.
    r->position = std::clamp(r->position, std::min(minimum, maximum), std::max(minimum, maximum));
    if (redraw) redrawBar(hwnd, bar);
}

// Either pointer may be null when only one end is wanted; without such a bar both ends read as 0.
void GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum) {
    ScrollRange* r = rangeOf(hwnd, bar);
    if (minimum) *minimum = r ? r->minimum : 0;
    if (maximum) *maximum = r ? r->maximum : 0;
}
