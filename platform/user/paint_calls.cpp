/*
 * Tracks which part of a window needs repainting and hands out the device contexts to draw it
 * with. BeginPaint takes the pending update from the window record, clears it there and opens a DC
 * limited to that rectangle. The DCs come from windowDC, which notes them in the shared heldDCs
 * table, and go back through releaseWindowDC, which looks them up there and presents what they
 * could have touched. A window draws on the surface of its top-level window, so rectangles are
 * converted between client, surface and screen coordinates on the way.
 */
#include "paint_calls.h"

#include "../gdi/display_dc.h"
#include "../gdi/gdi.h"
#include "message_calls.h"
#include "user_state.h"

#include <algorithm>

using namespace platform::user;

namespace {

// Rectangles that lie apart or merely touch give the all-zero rectangle, not one with its edges
// crossed.
RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return RECT{};
    return r;
}

bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The parts of every rectangle in `from` that lie outside `cut`.
void subtract(std::vector<RECT>& from, const RECT& cut) {
    std::vector<RECT> out;
    for (const RECT& r : from) {
        RECT i = intersect(r, cut);
        if (empty(i)) {
            out.push_back(r);
            continue;
        }
        // Cuts what remains into at most four strips that do not overlap: above and below in full
        // width, left and right only as high as the cut. Taking {3,3,6,6} out of {0,0,10,10}
        // leaves {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
        if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
        if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
    }
    from = std::move(out);
}

RECT toSurface(const WindowRecord& top, const RECT& screen) {
    return RECT{screen.left - top.rect.left, screen.top - top.rect.top, screen.right - top.rect.left,
                screen.bottom - top.rect.top};
}

// Where a DC of the window may draw, in surface coordinates.
std::vector<RECT> drawableArea(const WindowRecord& w, bool wholeWindow, const RECT* limit) {
    std::vector<RECT> area;
    if (!reallyVisible(w)) return area;
    WindowRecord* top = find(topLevelOf(w.handle));
    if (!top) return area;
    RECT visible = surfaceVisibleRect(w, wholeWindow);
    if (limit) visible = intersect(visible, *limit);
    if (empty(visible)) return area;
    area.push_back(visible);
    // Visible children are cut out with their whole window rectangle, frame included, so the
    // parent cannot draw over them.
    if (w.style & WS_CLIPCHILDREN)
        for (HWND h : w.children)
            if (WindowRecord* c = find(h); c && (c->style & WS_VISIBLE)) subtract(area, toSurface(*top, screenWindowRect(*c)));
    if ((w.style & WS_CLIPSIBLINGS) && (w.style & WS_CHILD))
        if (WindowRecord* p = find(w.parent))
            for (HWND h : p->children) {
                // Only siblings listed before this window are cut out; the loop ends at the window
                // itself, so the order of the children list decides who covers whom.
                if (h == w.handle) break;
                if (WindowRecord* c = find(h); c && (c->style & WS_VISIBLE))
                    subtract(area, toSurface(*top, screenWindowRect(*c)));
            }
    return area;
}

std::vector<RECT> relativeTo(std::vector<RECT> area, POINT origin) {
    for (RECT& r : area) r = RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    return area;
}

RECT bounds(const std::vector<RECT>& area) {
    // Has to come before front(), which must not be called on an empty vector.
    if (area.empty()) return RECT{};
    RECT b = area.front();
    for (const RECT& r : area)
        b = RECT{std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right), std::max(b.bottom, r.bottom)};
    return b;
}

HDC windowDC(HWND hwnd, bool wholeWindow, const RECT* limit, bool paint) {
    UserState& s = state();
    if (!hwnd) {
        SIZE screen = display().screenSize();
        // The scratch surface for the whole screen is kept in the state and made anew only when
        // the screen size has changed.
        if (s.screenScratch.width() != screen.cx || s.screenScratch.height() != screen.cy)
            s.screenScratch = platform::gdi::Surface(screen.cx, screen.cy, 0);
        HDC dc = platform::gdi::createDisplayDC(s.screenScratch, POINT{0, 0}, RECT{0, 0, screen.cx, screen.cy});
        if (dc) s.heldDCs[dc.value] = HeldDC{HWND(), wholeWindow, paint, RECT{}};
        return dc;
    }
    WindowRecord* w = find(hwnd);
    if (!w) return HDC();
    WindowRecord* top = find(topLevelOf(hwnd));
    if (!top || !top->surface) return HDC();
    POINT origin = wholeWindow ? surfaceWindowOrigin(*w) : surfaceClientOrigin(*w);
    std::vector<RECT> area = drawableArea(*w, wholeWindow, limit);
    // Has to be taken before the area is moved into relativeTo below. It stays in surface
    // coordinates for present at release, while the DC gets the area relative to its own origin.
    RECT shown = bounds(area);
    HDC dc = platform::gdi::createDisplayDC(*top->surface, origin, relativeTo(std::move(area), origin));
    if (dc) s.heldDCs[dc.value] = HeldDC{hwnd, wholeWindow, paint, shown};
    return dc;
}

int releaseWindowDC(HWND hwnd, HDC dc) {
    UserState& s = state();
    auto it = s.heldDCs.find(dc.value);
    // A DC that is not held, or that was opened for another window, is left untouched and gives 0.
    if (it == s.heldDCs.end() || it->second.hwnd != hwnd) return 0;
    // The fields are copied out because erasing the entry ends the life of what the iterator
    // points to.
    RECT shown = it->second.surfaceRect;
    bool frameOnly = it->second.frameOnly;
    bool caretBack = it->second.caretTakenAway;
    s.heldDCs.erase(it);
    platform::gdi::destroyDisplayDC(dc);
    if (!hwnd) return 1;
    WindowRecord* top = find(topLevelOf(hwnd));
    WindowRecord* w = find(hwnd);
    if (!top || !w) return 1;
    if (!frameOnly) {
        present(*top, shown);
        if (caretBack) caretShowAfterPaint(hwnd);
        return 1;
    }
    // A frame DC covers the whole window, but only the ring around the client area is presented,
    // so client pixels not yet painted do not reach the screen through it.
    std::vector<RECT> ring{shown};
    subtract(ring, toSurface(*top, screenClientRect(*w)));
    for (const RECT& r : ring) present(*top, r);
    return 1;
}

}  // namespace

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        // Without a window, each top-level window is marked in full, frame included and with
        // erasing; rect and erase play no part here.
        for (HWND h : state().topLevels)
            if (WindowRecord* w = find(h)) {
                w->ncUpdate = true;
                invalidateClient(*w, nullptr, true, ChildUpdate::All);
            }
        return;
    }
    if (WindowRecord* w = find(hwnd)) invalidateClient(*w, rect, erase != FALSE, ChildUpdate::Overdrawn);
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    WindowRecord* w = find(hwnd);
    if (!w || !w->hasUpdate) return;
    // The pending area is one rectangle, so it is dropped only when rect covers it all. With
    // {0,0,50,50} pending, validating {0,0,50,20} changes nothing.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom)) {
        w->hasUpdate = false;
        w->eraseBackground = false;
        w->update = RECT{};
    }
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    WindowRecord* w = find(hwnd);
    if (!w) return FALSE;
    if (rect) *rect = w->hasUpdate ? w->update : RECT{};
    return w->hasUpdate ? TRUE : FALSE;
}

void UpdateWindow(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    if (!w || !isOwnWindow(*w) || !reallyVisible(*w)) return;
    // Delivers WM_PAINT at once instead of leaving it to the message queue, and only when client
    // or frame has something pending.
    if (w->hasUpdate || w->ncUpdate) deliver(*w, WM_PAINT, 0, 0);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    WindowRecord* w = find(hwnd);
    if (!w || !paint) return HDC();
    *paint = PAINTSTRUCT{};
    caretHideForPaint(hwnd);
    if (w->ncUpdate) {
        // Cleared before the message goes out, so a frame update requested while it is handled is
        // not lost. The handler may also destroy the window, hence the new lookup afterwards.
        w->ncUpdate = false;
        sendNcPaint(*w);
        if (!(w = find(hwnd))) return HDC();
    }
    RECT update = w->hasUpdate ? w->update : RECT{};
    bool erase = w->eraseBackground;
    // The pending update is taken over before any erasing or drawing, so whatever is invalidated
    // during the paint counts as a new update.
    w->hasUpdate = false;
    w->eraseBackground = false;
    w->update = RECT{};
    POINT origin = surfaceClientOrigin(*w);
    // The update is in client coordinates and windowDC limits in surface coordinates. With nothing
    // pending the limit has no size, and the DC gets an empty drawable area.
    RECT limit{update.left + origin.x, update.top + origin.y, update.right + origin.x, update.bottom + origin.y};
    HDC dc = windowDC(hwnd, false, &limit, true);
    if (!dc) return HDC();
    paint->hdc = dc;
    paint->rcPaint = update;
    paint->fErase = erase ? TRUE : FALSE;
    if (erase && !empty(update)) {
        LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, dc.value, 0);
        // A nonzero answer means the window erased its background; otherwise fErase tells the
        // painting code that this is still to be done.
        paint->fErase = erased ? FALSE : TRUE;
    }
    return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (!paint) return;
    releaseWindowDC(hwnd, paint->hdc);
    // The caret returns after the release has presented the drawing, and also when no DC was held,
    // since BeginPaint hides it before it can fail.
    caretShowAfterPaint(hwnd);
}

namespace platform::user {

HDC frameDC(HWND hwnd) {
    HDC dc = windowDC(hwnd, true, nullptr, false);
    auto it = state().heldDCs.find(dc.value);
    if (it != state().heldDCs.end()) it->second.frameOnly = true;
    return dc;
}

HDC caretDC(HWND hwnd) { return windowDC(hwnd, false, nullptr, false); }

}  // namespace platform::user

// Drawing through a window's DC takes its caret away meanwhile, so what is
// drawn and the blinking caret do not spoil each other.
HDC GetDC(HWND hwnd) {
    HDC dc = windowDC(hwnd, false, nullptr, false);
    UserState& s = state();
    // A caret already paused by BeginPaint is left alone; otherwise releasing this DC would bring
    // it back in the middle of the paint.
    if (dc && hwnd && s.caret.owner == hwnd && !s.caret.pausedForPaint) {
        caretHideForPaint(hwnd);
        s.heldDCs[dc.value].caretTakenAway = true;
    }
    return dc;
}

HDC GetWindowDC(HWND hwnd) { return windowDC(hwnd, true, nullptr, false); }

int ReleaseDC(HWND hwnd, HDC dc) { return releaseWindowDC(hwnd, dc); }
