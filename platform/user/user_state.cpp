/*
 * Gives access to USER's state and the display, and does the window geometry, message delivery,
 * surface upkeep and invalidation built on them. A top-level window's rectangle is in screen
 * coordinates and a child's is relative to its parent's client area, so positions are found by
 * climbing the parents. Windows draw into the surface of their top-level window, and present
 * passes the changed part on to the display. Invalidation only records what needs painting, in the
 * window records.
 */
#include "user_state.h"

#include "../menus/menu_frame.h"

#include "../dialogs/window_message_box.h"
#include "../gdi/display_dc.h"
#include "display_scale.h"
#include "nonclient.h"
#include "message_box.h"
#include "paint_calls.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::user {

UserState& state() { return context().area<UserState>(Area::User); }

static BackendState& backendState() { return context().area<BackendState>(Area::Backend); }

// The backend is stored first, then the screen size and scale are taken from it, so a backend must
// have both settled before it is handed over here.
void installDisplay(std::unique_ptr<Backend> backend) {
    BackendState& b = backendState();
    b.backend = std::move(backend);
    SIZE size = b.backend->screenSize();
    gdi::setScreenSize(size.cx, size.cy);
    gdi::setDisplayScale(chooseDisplayScale(b.backend->desktopDpi(), std::getenv("QUILLERY_SCALE")));
    // Looks the display up at each beep, so the handler keeps no pointer to a backend that may
    // since have been replaced.
    setBeepHandler([](UINT) { display().beep(); });
    // A person can answer a window on a real display; the headless one keeps
    // the terminal form unless a test asks for windows.
    if (b.backend->seen()) dialogs::installWindowMessageBox();
}

// Only asks, and never opens a display as display() would.
bool hasDisplay() { return context().has(Area::Backend) && backendState().backend != nullptr; }

Backend& display() {
    BackendState& b = backendState();
    if (!b.backend) {
        std::string note;
        auto opened = openBackend(note);
        if (!note.empty()) std::fprintf(stderr, "quillery: %s\n", note.c_str());
        b.note = note;
        installDisplay(std::move(opened));
    }
    return *b.backend;
}

WindowRecord* find(HWND hwnd) {
    if (!hwnd) return nullptr;
    return state().windows.find(hwnd);
}

// Climbs only while the window is a WS_CHILD, so a pop-up is its own top level even if it has a
// parent. If a parent is gone, the highest window reached is returned; an unknown handle gives a
// null one.
HWND topLevelOf(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        WindowRecord* p = find(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->handle : HWND();
}

bool isOwnWindow(const WindowRecord& w) { return w.task == 0; }

// A window counts as visible only if it and each ancestor up to the first non-child have
// WS_VISIBLE. A child whose parent cannot be found counts as hidden.
bool reallyVisible(const WindowRecord& w) {
    const WindowRecord* p = &w;
    while (p) {
        if (!(p->style & WS_VISIBLE)) return false;
        if (!(p->style & WS_CHILD)) return true;
        p = find(p->parent);
    }
    return false;
}

// Works with screenClientRect by turns, one level up at each call. A child at left 10 in a parent
// whose client area starts at screen 104 is at 114.
RECT screenWindowRect(const WindowRecord& w) {
    if (!(w.style & WS_CHILD)) return w.rect;
    WindowRecord* p = find(w.parent);
    if (!p) return w.rect;
    RECT pc = screenClientRect(*p);
    return RECT{w.rect.left + pc.left, w.rect.top + pc.top, w.rect.right + pc.left, w.rect.bottom + pc.top};
}

RECT screenClientRect(const WindowRecord& w) {
    RECT r = screenWindowRect(w);
    FrameInsets in = frameInsets(w.style, w.exStyle);
    in.top += menus::menuBarHeight(w);
    RECT c{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    // A window smaller than its frame gets an empty client area, not an inverted one: 6 wide with
    // insets of 4 gives left 4 and right 2, and right is raised to 4.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

POINT surfaceWindowOrigin(const WindowRecord& w) {
    WindowRecord* top = find(topLevelOf(w.handle));
    RECT r = screenWindowRect(w);
    RECT t = top ? top->rect : r;
    return POINT{r.left - t.left, r.top - t.top};
}

POINT surfaceClientOrigin(const WindowRecord& w) {
    WindowRecord* top = find(topLevelOf(w.handle));
    RECT c = screenClientRect(w);
    RECT t = top ? top->rect : c;
    return POINT{c.left - t.left, c.top - t.top};
}

// Edges that only touch do not overlap: 0 to 10 and 10 to 20 give nothing. An empty result is all
// zeros, so callers may test the width alone.
static RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return RECT{};
    return r;
}

// Cuts the area by each ancestor's client area and at last by the surface itself. Siblings lying
// in front are not taken out.
RECT surfaceVisibleRect(const WindowRecord& w, bool wholeWindow) {
    WindowRecord* top = find(topLevelOf(w.handle));
    if (!top) return RECT{};
    RECT t = top->rect;
    auto toSurface = [&](RECT r) { return RECT{r.left - t.left, r.top - t.top, r.right - t.left, r.bottom - t.top}; };
    RECT visible = toSurface(wholeWindow ? screenWindowRect(w) : screenClientRect(w));
    const WindowRecord* p = &w;
    while ((p->style & WS_CHILD) && p->parent) {
        p = find(p->parent);
        if (!p) break;
        visible = intersect(visible, toSurface(screenClientRect(*p)));
    }
    return intersect(visible, RECT{0, 0, t.right - t.left, t.bottom - t.top});
}

LRESULT deliver(WindowRecord& w, UINT message, WPARAM wParam, LPARAM lParam) {
    // The procedure may destroy its own window; this share keeps the record, and so the reference
    // w, alive until the call returns.
    std::shared_ptr<WindowRecord> keep = state().windows.share(w.handle);
    HWND hwnd = w.handle;
    WNDPROC proc = w.proc;
    if (!proc) return DefWindowProc(hwnd, message, wParam, lParam);
    UserState& s = state();
    ++s.sendDepth;
    LRESULT result = proc(hwnd, message, wParam, lParam);
    --state().sendDepth;
    return result;
}

// Resizes only when the size has really changed. New surfaces start white, and negative sizes
// become 0.
void fitSurfacePixels(WindowRecord& top) {
    int width = std::max(0, top.rect.right - top.rect.left);
    int height = std::max(0, top.rect.bottom - top.rect.top);
    if (!top.surface) top.surface = std::make_unique<gdi::Surface>(width, height, 0xFFFFFF);
    else if (top.surface->width() != width || top.surface->height() != height)
        top.surface->resize(width, height, 0xFFFFFF);
}

void syncSurface(WindowRecord& top) {
    if (top.style & WS_CHILD) return;
    fitSurfacePixels(top);
    Backend& b = display();
    if (!top.surfaceId) {
        SurfaceHints hints;
        hints.title = top.text;
        hints.popup = (top.style & WS_POPUP) != 0;
        // An open menu is placed by us and holds the keyboard, as a drop-down list does.
        hints.dropDown = top.windowClass && top.windowClass->name == menus::kPopupMenuClass;
        if (WindowRecord* owner = find(top.owner)) hints.owner = owner->surfaceId;
        hints.noFocusOnShow = top.shownWithoutActivation;
        top.surfaceId = b.createSurface(top.rect, hints);
        // The new surface must be put at its place among the others. Its id has to be stored by
        // now, because restackDisplay leaves out windows without one.
        restackDisplay();
    }
    // A minimised window is shown as an icon, which this display does not draw.
    b.configureSurface(top.surfaceId, top.rect, (top.style & WS_VISIBLE) && !(top.style & WS_MINIMIZE));
}

void restackDisplay() {
    // Without a display there is nothing to order, and calling display() would open one.
    if (!hasDisplay()) return;
    std::vector<SurfaceId> order;
    for (HWND h : state().topLevels)
        if (WindowRecord* w = find(h); w && w->surfaceId) order.push_back(w->surfaceId);
    display().restack(order);
}

void present(WindowRecord& top, const RECT& surfaceRect) {
    if (!top.surface || !top.surfaceId) return;
    // Clipped to the surface so that the display is not asked for pixels outside it.
    RECT r = intersect(surfaceRect, top.surface->bounds());
    if (r.right <= r.left) return;
    const gdi::Surface& s = *top.surface;
    PixelView view{s.pixels().data(), s.width(), s.height(), s.width()};
    display().present(top.surfaceId, view, r);
}

void sendNcPaint(WindowRecord& w) {
    if (!reallyVisible(w) || !isOwnWindow(w)) return;
    deliver(w, WM_NCPAINT, 0, 0);
}

// Adds an area to what the window must paint, then passes it down to the visible children it
// touches. A null rectangle means the whole client area. Hidden windows and those of other
// programs are left alone, and nothing is painted here.
void invalidateClient(WindowRecord& w, const RECT* clientRect, bool erase, ChildUpdate children) {
    if (!reallyVisible(w) || !isOwnWindow(w)) return;
    RECT c = screenClientRect(w);
    RECT all{0, 0, c.right - c.left, c.bottom - c.top};
    RECT r = clientRect ? intersect(*clientRect, all) : all;
    if (r.right > r.left && r.bottom > r.top) {
        if (w.hasUpdate) {
            // Grows the one box to hold both areas: 0 to 10 joined with 50 to 60 becomes 0 to 60.
            w.update = RECT{std::min(w.update.left, r.left), std::min(w.update.top, r.top),
                            std::max(w.update.right, r.right), std::max(w.update.bottom, r.bottom)};
        } else {
            w.update = r;
            w.hasUpdate = true;
        }
        // Erasing is only ever switched on here, so a later call without it does not cancel an
        // earlier request.
        if (erase) w.eraseBackground = true;
    } else if (clientRect) {
        return;
    }
    // A parent clipping its children leaves them their pixels when the
    // program invalidates it, but not when the area is shown afresh.
    if (children == ChildUpdate::Overdrawn && (w.style & WS_CLIPCHILDREN)) return;
    // The update area is kept as one box: two areas far apart make a box
    // over what lies between them, which the window then paints over, so
    // the children there must paint again too.
    if (!(w.style & WS_CLIPCHILDREN) && w.hasUpdate) r = w.update;
    for (HWND h : w.children) {
        WindowRecord* child = find(h);
        if (!child || !(child->style & WS_VISIBLE)) continue;
        RECT cc = screenClientRect(*child);
        // From the parent's client coordinates to the child's, by way of the screen: with the
        // parent's client area at 100 and the child's at 130, a left of 40 becomes 10. The call
        // below clips the result to the child and stops there if nothing is left.
        RECT inChild{r.left + c.left - cc.left, r.top + c.top - cc.top, r.right + c.left - cc.left,
                     r.bottom + c.top - cc.top};
        invalidateClient(*child, &inChild, erase, children);
        // The child's frame lies under the parent's drawing too.
        RECT cw = screenWindowRect(*child);
        RECT hit = intersect(RECT{r.left + c.left, r.top + c.top, r.right + c.left, r.bottom + c.top}, cw);
        // A child has a frame to repaint only where its window rectangle differs from its client
        // rectangle, so a frameless one is not marked.
        if (hit.right > hit.left && (cw.left != cc.left || cw.top != cc.top || cw.right != cc.right ||
                                     cw.bottom != cc.bottom))
            child->ncUpdate = true;
    }
}

// Takes screen coordinates and turns them into the parent's client coordinates. Erasing is asked
// for, and children are included even under WS_CLIPCHILDREN, because the old pixels there belong
// to what was uncovered.
void invalidateBeneath(HWND parent, const RECT& screenRect) {
    WindowRecord* p = find(parent);
    if (!p) return;  // top-level windows keep their own pixels: nothing beneath needs drawing
    RECT c = screenClientRect(*p);
    RECT r{screenRect.left - c.left, screenRect.top - c.top, screenRect.right - c.left, screenRect.bottom - c.top};
    invalidateClient(*p, &r, true, ChildUpdate::All);
}

}  // namespace platform::user
