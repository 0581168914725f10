/*
 * Keeps the records of windows and window classes, and answers the calls that create, show, move,
 * stack, search and destroy them. Top-level windows stand in state().topLevels and child windows
 * in their parent's children list, both front window first, so stacking, hit tests and searches
 * read the same order. CreateWindowEx links a new record into one of these lists before it sends
 * the creation messages, and destroyTree unlinks it after the last one. A window procedure may
 * destroy windows while it handles a message, so a handle is looked up again with find after a
 * delivery before its record is used. Changes of place run through place, which also tells the
 * window about them.
 */
#include "window_calls.h"

#include "../controls/control_classes.h"
#include "desktop_windows.h"
#include "input_calls.h"
#include "message_calls.h"
#include "nonclient.h"
#include "paint_calls.h"
#include "peer_windows.h"
#include "system_metrics.h"
#include "user_state.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

using namespace platform::user;

namespace {

// A null name matches nothing, and case is ignored, so "Button" finds a class registered as
// "BUTTON".
bool sameName(const std::string& a, LPCSTR b) { return b && strcasecmp(a.c_str(), b) == 0; }

// Gives shared ownership of the record, which a window then keeps as its windowClass. A null or
// unknown name gives a null pointer.
std::shared_ptr<WindowClassRecord> findClass(LPCSTR name) {
    if (!name) return nullptr;
    for (auto& c : state().classes)
        if (sameName(c->name, name)) return c;
    return nullptr;
}

// Does nothing when the handle is not in the list, so callers need not check first.
void eraseHandle(std::vector<HWND>& list, HWND h) { list.erase(std::remove(list.begin(), list.end(), h), list.end()); }

// Every top-level window owned, directly or not, by `owner`, in stacking order.
void collectOwned(HWND owner, std::vector<HWND>& out) {
    for (HWND h : state().topLevels) {
        WindowRecord* w = find(h);
        // The search in out keeps a handle from being added twice, and it also makes the recursion
        // end if owners ever formed a ring.
        if (w && w->owner == owner && std::find(out.begin(), out.end(), h) == out.end()) {
            out.push_back(h);
            collectOwned(h, out);
        }
    }
}

// Tells a new window its client size and then its client origin. A child's origin is counted from
// its parent's client area: a client area at 130,90 on the screen, in a parent whose client area
// starts at 100,50, is reported as 30,40. The origin is worked out before WM_SIZE goes out.
void sendSizeAndMove(WindowRecord& w) {
    RECT c = screenClientRect(w);
    POINT origin{c.left, c.top};
    if (w.style & WS_CHILD) {
        if (WindowRecord* p = find(w.parent)) {
            RECT pc = screenClientRect(*p);
            origin = POINT{c.left - pc.left, c.top - pc.top};
        }
    }
    // The handle is copied now, because the WM_SIZE handler may destroy the window, after which w
    // must not be touched.
    HWND h = w.handle;
    deliver(w, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
    if (WindowRecord* again = find(h))
        deliver(*again, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
}

// Takes the window off the screen but sends no WM_SHOWWINDOW and leaves activation and focus to
// the caller. The real visibility and the rectangle are read before the bit is cleared, because a
// child's parent needs redrawing only where the child was in fact showing.
void hideSilently(WindowRecord& w) {
    if (!(w.style & WS_VISIBLE)) return;
    bool wasShown = reallyVisible(w);
    RECT r = screenWindowRect(w);
    w.style &= ~WS_VISIBLE;
    if (!(w.style & WS_CHILD)) {
        if (w.surfaceId) display().configureSurface(w.surfaceId, w.rect, false);
    } else if (wasShown) {
        invalidateBeneath(w.parent, r);
    }
}

// Destroys a window and everything below it. Only the window the caller named has top set: it
// alone is hidden, hands on activation and notifies its parent, as its children vanish with it.
// The destroying flag is set before any message, so a handler that calls DestroyWindow on the same
// window does not start a second pass. The record stays findable through WM_NCDESTROY and is
// unlinked only after that.
void destroyTree(HWND hwnd, bool top) {
    WindowRecord* w = find(hwnd);
    if (!w || w->destroying) return;
    w->destroying = true;
    UserState& s = state();

    if (top) {
        hideSilently(*w);
        if (!(w->style & WS_CHILD)) {
            if (s.active == hwnd) activateAnotherThan(hwnd);
        } else if (WindowRecord* p = find(w->parent); p && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
            deliver(*p, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(hwnd.value, w->id));
        }
    }
    // Owned pop-ups go first.
    if (WindowRecord* me = find(hwnd); me && !(me->style & WS_CHILD)) {
        // The owned windows are gathered first, because each DestroyWindow takes entries out of
        // topLevels and would upset a loop over it.
        std::vector<HWND> owned;
        for (HWND h : s.topLevels)
            if (WindowRecord* o = find(h); o && o->owner == hwnd) owned.push_back(h);
        for (HWND h : owned) DestroyWindow(h);
    }
    // Focus inside the going window moves out of it first.
    if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) {
        WindowRecord* me = find(hwnd);
        HWND parent = me && (me->style & WS_CHILD) ? me->parent : HWND();
        WindowRecord* p = find(parent);
        // A parent that is being destroyed itself must not receive the focus, so the focus is then
        // just cleared. The same happens for a top-level window, for which parent stays null.
        if (p && !p->destroying) changeFocus(parent);
        else s.focus = HWND();
    }
    // Children go before their parent hears WM_DESTROY, so a parent's object
    // is still there while its children take leave of it.
    if (WindowRecord* me = find(hwnd)) {
        // This is a copy because each child erases itself from its parent's list while it is
        // destroyed.
        std::vector<HWND> children = me->children;
        for (HWND c : children) destroyTree(c, false);
    }
    if (WindowRecord* me = find(hwnd)) deliver(*me, WM_DESTROY, 0, 0);
    if (WindowRecord* me = find(hwnd)) deliver(*me, WM_NCDESTROY, 0, 0);

    windowGone(hwnd);
    // The shared pointer keeps the record alive past the removal from s.windows. A record already
    // marked destroyed must not be unlinked again, or its class's window count would drop twice.
    std::shared_ptr<WindowRecord> keep = s.windows.share(hwnd);
    if (!keep || keep->destroyed) return;
    if (keep->style & WS_CHILD) {
        if (WindowRecord* p = find(keep->parent)) eraseHandle(p->children, hwnd);
    } else {
        eraseHandle(s.topLevels, hwnd);
        if (keep->surfaceId && hasDisplay()) display().destroySurface(keep->surfaceId);
        keep->surfaceId = 0;
    }
    // Balances the increment in CreateWindowEx; UnregisterClass refuses a class while this count
    // is above zero.
    if (keep->windowClass) --keep->windowClass->windows;
    keep->destroyed = true;
    s.windows.remove(hwnd);
}

// Tells whether size bytes from index lie within the extra space. The arrays hold one slot for
// each extra byte, so a byte offset is used directly as the slot number and a whole value sits in
// the slot of its first byte. With 8 extra bytes and size 4, offsets 0 to 4 pass and 5 fails. A
// negative index is turned down before the cast to an unsigned type.
bool checkExtra(const std::vector<LONG_PTR>& v, int index, int size) {
    return index >= 0 && static_cast<std::size_t>(index) + static_cast<std::size_t>(size) <= v.size();
}

}  // namespace

// Returns 0 when the name or the procedure is missing, when the name is already taken in any mix
// of case, or when an extra size lies outside 0 to 1024.
ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) return 0;
    if (findClass(wc->lpszClassName)) return 0;
    if (wc->cbWndExtra < 0 || wc->cbClsExtra < 0 || wc->cbWndExtra > 1024 || wc->cbClsExtra > 1024) return 0;
    auto record = std::make_shared<WindowClassRecord>();
    record->name = wc->lpszClassName;
    record->info = *wc;
    // The caller's strings may be gone after this call, so the record holds its own copies and the
    // borrowed pointers are cleared.
    record->info.lpszClassName = nullptr;
    // A value up to 0xFFFF is a resource number carried in a pointer, not an address, so it must
    // not be read as a string.
    if (wc->lpszMenuName && reinterpret_cast<std::uintptr_t>(wc->lpszMenuName) > 0xFFFF)
        record->menuName = wc->lpszMenuName;
    record->info.lpszMenuName = nullptr;
    record->extraLongs.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
    record->extraWords.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
    auto& classes = state().classes;
    classes.push_back(record);
    // Atoms of registered classes start where the platform's string atoms do.
    return static_cast<ATOM>(0xC000 + classes.size() - 1);
}

// Fails for an unknown name and also while a window of the class still exists. The instance handle
// plays no part in the search.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    auto& classes = state().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (!sameName((*it)->name, className)) continue;
        if ((*it)->windows > 0) return FALSE;
        classes.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out) {
    auto c = findClass(className);
    if (!c || !out) return FALSE;
    *out = c->info;
    out->lpszClassName = className;
    // This pointer leads into the class record, so it holds only as long as the class stays
    // registered. The class name above is simply the caller's own pointer handed back.
    out->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    WindowRecord* w = find(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // One byte is kept for the closing zero: with size 5, "BUTTON" is returned as "BUTT" and the
    // result is 4.
    std::size_t n = std::min(w->windowClass->name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, w->windowClass->name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

WORD GetClassWord(HWND hwnd, int index) {
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    WindowClassRecord& c = *w->windowClass;
    switch (index) {
    case GCW_HBRBACKGROUND: return c.info.hbrBackground.value;
    case GCW_HCURSOR: return c.info.hCursor.value;
    case GCW_HICON: return c.info.hIcon.value;
    case GCW_HMODULE: return c.info.hInstance.value;
    case GCW_CBWNDEXTRA: return static_cast<WORD>(c.info.cbWndExtra);
    case GCW_CBCLSEXTRA: return static_cast<WORD>(c.info.cbClsExtra);
    case GCW_STYLE: return c.info.style;
    default:
        // Both bytes of the word must lie within the declared extra size, so with 4 extra bytes
        // the last valid offset is 2.
        if (index >= 0 && index + 2 <= static_cast<int>(c.extraWords.size()))
            return c.extraWords[static_cast<std::size_t>(index)];
        return 0;
    }
}

// Changes the class record, which all windows of the class share. The module handle and the two
// extra sizes can be read through GetClassWord but have no case here. The old value is fetched
// before the write, and a result of 0 can mean either failure or an old value of 0.
WORD SetClassWord(HWND hwnd, int index, WORD value) {
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    WindowClassRecord& c = *w->windowClass;
    WORD old = GetClassWord(hwnd, index);
    switch (index) {
    case GCW_HBRBACKGROUND: c.info.hbrBackground = HBRUSH(value); break;
    case GCW_HCURSOR: c.info.hCursor = HCURSOR(value); break;
    case GCW_HICON: c.info.hIcon = HICON(value); break;
    case GCW_STYLE: c.info.style = value; break;
    default:
        if (index >= 0 && index + 2 <= static_cast<int>(c.extraWords.size()))
            c.extraWords[static_cast<std::size_t>(index)] = value;
        else
            return 0;
    }
    return old;
}

LONG_PTR GetClassLong(HWND hwnd, int index) {
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    WindowClassRecord& c = *w->windowClass;
    if (index == GCL_WNDPROC) return reinterpret_cast<LONG_PTR>(c.info.lpfnWndProc);
    if (checkExtra(c.extraLongs, index, 4)) return c.extraLongs[static_cast<std::size_t>(index)];
    return 0;
}

LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value) {
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    WindowClassRecord& c = *w->windowClass;
    LONG_PTR old = GetClassLong(hwnd, index);
    if (index == GCL_WNDPROC) {
        if (!value) return 0;
        // Only windows created from now on get this procedure, because CreateWindowEx copies it
        // into each window's own proc.
        c.info.lpfnWndProc = reinterpret_cast<WNDPROC>(value);
    } else if (checkExtra(c.extraLongs, index, 4)) {
        c.extraLongs[static_cast<std::size_t>(index)] = value;
    } else {
        return 0;
    }
    return old;
}

HWND CreateWindow(LPCSTR className, LPCSTR caption, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, className, caption, style, x, y, width, height, parent, menu, instance, param);
}

// Builds the record, links it into its list and only then sends the creation messages, so handlers
// can already find the window by its handle. The result is a null handle when the class is
// unknown, when a parent is given but does not exist, when a child has no parent, when a creation
// message is refused, or when a handler destroys the window on the way.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR caption, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    UserState& s = state();
    auto cls = findClass(className);
    // The platform's own classes (BUTTON, EDIT, the dialog class ...) are registered on first use.
    if (!cls && platform::controls::registerSystemClass(className)) cls = findClass(className);
    if (!cls) return HWND();
    bool child = (style & WS_CHILD) != 0;
    WindowRecord* parentRecord = find(parent);
    if (child && !parentRecord) return HWND();
    if (parent && !parentRecord) return HWND();
    if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows always have a caption

    if (!child) {
        SIZE screen = display().screenSize();
        // A default x sets y as well, whatever the caller passed for it. The places step down the
        // diagonal and start over after eight: with a caption of 20 and a frame of 4, they run
        // from 0,0 by 24 to 168,168 and then return to 0,0.
        if (x == CW_USEDEFAULT) {
            int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CXFRAME);
            x = y = step * (s.nextCascade++ % 8);
        }
        // A default width decides the height too; on a 640 by 480 screen the window becomes 480 by
        // 360.
        if (width == CW_USEDEFAULT) {
            width = screen.cx * 3 / 4;
            height = screen.cy * 3 / 4;
        }
    } else {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;

    auto record = s.windows.add();
    if (!record) return HWND();
    WindowRecord& w = *record;
    HWND hwnd = w.handle;
    w.windowClass = cls;
    ++cls->windows;
    w.proc = cls->info.lpfnWndProc;
    // The window starts hidden even if the caller asked for a visible one. The local style keeps
    // the bit, so WM_CREATE still sees it in cs.style and ShowWindow does the real showing at the
    // end, once creation has succeeded.
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    w.instance = instance;
    w.rect = RECT{x, y, x + width, y + height};
    // One slot is made for each extra byte, all zero. Longs and words are held in separate arrays.
    w.extraLongs.assign(static_cast<std::size_t>(cls->info.cbWndExtra), 0);
    w.extraWords.assign(static_cast<std::size_t>(cls->info.cbWndExtra), 0);
    if (child) {
        w.parent = parent;
        // For a child, the menu argument carries its control id, the number that GetDlgItem looks
        // for.
        w.id = menu.value;
        parentRecord->children.push_back(hwnd);  // new children go below their siblings
    } else {
        w.menu = menu;
        w.owner = parent ? topLevelOf(parent) : HWND();
        // Unlike a child, a new top-level window starts in front of the others.
        s.topLevels.insert(s.topLevels.begin(), hwnd);
        syncSurface(w);
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = caption;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    LPARAM csParam = reinterpret_cast<LPARAM>(&cs);

    // A zero answer to WM_NCCREATE, or -1 to WM_CREATE below, cancels the creation. The window is
    // by then in its list and counted in its class, so it has to go through DestroyWindow to undo
    // both.
    if (!deliver(w, WM_NCCREATE, 0, csParam)) {
        DestroyWindow(hwnd);
        return HWND();
    }
    if (!find(hwnd)) return HWND();
    if (deliver(*find(hwnd), WM_CREATE, 0, csParam) == -1) {
        DestroyWindow(hwnd);
        return HWND();
    }
    WindowRecord* me = find(hwnd);
    if (!me) return HWND();
    me->created = true;
    sendSizeAndMove(*me);
    if (!find(hwnd)) return HWND();
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
        if (WindowRecord* p = find(parent)) deliver(*p, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(hwnd.value, menu.value));
    if (!find(hwnd)) return HWND();
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return find(hwnd) ? hwnd : HWND();
}

// A window that is already going counts as success, so a handler may call this again during
// WM_DESTROY without harm.
BOOL DestroyWindow(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    destroyTree(hwnd, true);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    return w && desktopWindowExists(*w) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    return w && reallyVisible(*w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Climbs the parent links until it meets parent or a window without WS_CHILD. A window is not its
// own child, which is why callers also compare the handle itself, and an owned top-level window
// does not count as a child of its owner.
BOOL IsChild(HWND parent, HWND hwnd) {
    WindowRecord* w = find(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = find(w->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Returns whether the window had WS_VISIBLE before the call, not whether the call worked. The
// command passes through startupShowFor first, which may replace it. Hiding and minimising each
// return early; what remains is showing, with or without activation.
BOOL ShowWindow(HWND hwnd, int command) {
    WindowRecord* w = find(hwnd);
    if (!w) return FALSE;
    command = startupShowFor(hwnd, command);
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool child = (w->style & WS_CHILD) != 0;
    UserState& s = state();
    if (command == SW_HIDE) {
        if (!wasVisible) return FALSE;
        deliver(*w, WM_SHOWWINDOW, FALSE, 0);
        if (!(w = find(hwnd))) return wasVisible;
        // A hidden window cannot be where the mouse is: its capture ends.
        if (s.capture && (s.capture == hwnd || IsChild(hwnd, s.capture))) {
            platform::cancelMouseMode();
            if (!(w = find(hwnd))) return wasVisible;
        }
        hideSilently(*w);
        // A hidden window must not go on receiving the keyboard: an active top-level window hands
        // activation to another, and a child that holds the focus, itself or further down, gives
        // it to its parent.
        if (!child && (s.active == hwnd)) activateAnotherThan(hwnd);
        else if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus)) && child)
            changeFocus(w->parent);
        return wasVisible;
    }
    bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
    if (minimize) {
        w->style |= WS_MINIMIZE;
        if (wasVisible) {
            // hideSilently also clears WS_VISIBLE, so the bit is set again right after. A later
            // restore then finds the window visible but minimised, draws it again and sends no
            // second WM_SHOWWINDOW.
            hideSilently(*w);
            w->style |= WS_VISIBLE;  // still "shown", as an icon that is not drawn here
            if (!child && s.active == hwnd) activateAnotherThan(hwnd);
        } else {
            // Shown, as an icon that is not drawn here.
            deliver(*w, WM_SHOWWINDOW, TRUE, 0);
            if ((w = find(hwnd))) w->style |= WS_VISIBLE;
        }
        return wasVisible;
    }
    bool restoring = (w->style & WS_MINIMIZE) != 0;
    w->style &= ~WS_MINIMIZE;
    if (command == SW_SHOWMAXIMIZED && !child) {
        // Maximised: the frame lies just outside the screen.
        SIZE screen = display().screenSize();
        int f = frameWidth(frameKind(w->style, w->exStyle));
        w->style |= WS_MAXIMIZE;
        // With a frame of 4 on a 640 by 480 screen, the window goes to -4,-4 and measures 648 by
        // 488, so its frame falls outside on all sides. WS_MAXIMIZE is already set, so a WM_SIZE
        // handler that asks IsZoomed gets TRUE.
        MoveWindow(hwnd, -f, -f, screen.cx + 2 * f, screen.cy + 2 * f, TRUE);
        if (!(w = find(hwnd))) return wasVisible;
    }
    bool activates = command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_RESTORE ||
                     command == SW_SHOWMAXIMIZED;
    // A window that is already up and not minimised needs none of this and goes straight on to
    // raising and activation.
    if (!wasVisible || restoring) {
        if (!wasVisible) {
            deliver(*w, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = find(hwnd))) return wasVisible;
        }
        w->style |= WS_VISIBLE;
        if (!child && !wasVisible) {
            w->shownWithoutActivation = !activates;
            // A surface made earlier (by a move before the first show) is told now, before it appears.
            if (w->surfaceId && hasDisplay()) display().setFocusOnShow(w->surfaceId, activates);
        }
        if (!child) syncSurface(*w);
        w->ncUpdate = true;
        invalidateClient(*w, nullptr, true, ChildUpdate::All);
    }
    if (!child && activates && isOwnWindow(*w)) {
        raiseToTop(hwnd);
        activate(hwnd, WA_ACTIVE);
    } else if (!child && !wasVisible) {
        // The window has newly appeared without being activated here, so it keeps its place in
        // topLevels and only the display has to be brought into line.
        restackDisplay();
    }
    return wasVisible;
}

// Returns whether the window was disabled before, not whether the call worked. Asking for the
// state it already has sends nothing. On disabling, capture ends first, then the bit is set and
// the focus taken away, so the window has lost both by the time WM_ENABLE arrives.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowRecord* w = find(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        deliver(*w, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        UserState& s = state();
        if (s.capture && (s.capture == hwnd || IsChild(hwnd, s.capture))) platform::cancelMouseMode();
        if (!(w = find(hwnd))) return wasDisabled;
        w->style |= WS_DISABLED;
        if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) changeFocus(HWND());
        if ((w = find(hwnd))) deliver(*w, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

namespace {

// Gives the window its new place and tells it. byDisplay: the display shows
// it there already (the user moved it), so it is not asked to again.
void place(HWND hwnd, const RECT& next, bool byDisplay) {
    WindowRecord* w = find(hwnd);
    if (!w) return;
    // The old place and the visibility are taken before w->rect changes, because the parent must
    // redraw the area the child leaves.
    RECT before = screenWindowRect(*w);
    RECT old = w->rect;
    int width = next.right - next.left, height = next.bottom - next.top;
    int x = next.left, y = next.top;
    bool visible = reallyVisible(*w);
    w->rect = next;
    bool resized = old.right - old.left != width || old.bottom - old.top != height;
    if (!(w->style & WS_CHILD)) {
        if (byDisplay) fitSurfacePixels(*w);
        else syncSurface(*w);
        // A top-level window that only moves is not redrawn, while a visible child is redrawn
        // after any change of place, along with what lay beneath it.
        if (resized && visible) {
            w->ncUpdate = true;
            invalidateClient(*w, nullptr, true, ChildUpdate::All);
        }
    } else if (visible) {
        invalidateBeneath(w->parent, before);
        w->ncUpdate = true;
        invalidateClient(*w, nullptr, true, ChildUpdate::All);
    }
    // Each message goes out only for a real change, size before place. Going from 10,10,110,60 to
    // 20,10,120,60 keeps 100 by 50, so only WM_MOVE is sent. Its origin is read after WM_SIZE has
    // been handled, so it includes any further move made by that handler.
    if (resized) {
        RECT c = screenClientRect(*w);
        deliver(*w, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
    }
    if ((w = find(hwnd)) && (old.left != x || old.top != y)) {
        RECT c = screenClientRect(*w);
        POINT origin{c.left, c.top};
        if (w->style & WS_CHILD)
            if (WindowRecord* p = find(w->parent)) {
                RECT pc = screenClientRect(*p);
                origin = POINT{c.left - pc.left, c.top - pc.top};
            }
        deliver(*w, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    }
}

}  // namespace

namespace platform::user {

// Takes over a place that the display reports. A report of the place the window already has is
// dropped and sends no messages. A rectangle with its edges crossed is refused, but an empty one
// is accepted.
void placedByDisplay(WindowRecord& top, const RECT& where) {
    // A minimised window is not shown, so no place of it on the screen is its own.
    if ((top.style & WS_CHILD) || (top.style & WS_MINIMIZE) || top.rect == where) return;
    if (where.right < where.left || where.bottom < where.top) return;
    place(top.handle, where, true);
}

}  // namespace platform::user

// Negative sizes count as zero. If the rectangle does not change, no message is sent and repaint
// decides whether the window is drawn again; otherwise repaint has no effect.
void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    WindowRecord* w = find(hwnd);
    if (!w) return;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    RECT next{x, y, x + width, y + height};
    if (w->rect == next) {
        if (repaint) {
            w->ncUpdate = true;
            invalidateClient(*w, nullptr, true, ChildUpdate::All);
        }
        return;
    }
    place(hwnd, next, false);  // a moved window is always drawn again here
}

// Works in a fixed order: place and size, then stacking, then showing or hiding. It returns FALSE
// if the window is unknown or if it is destroyed by a handler during the move.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    WindowRecord* w = find(hwnd);
    if (!w) return FALSE;
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        RECT r = w->rect;
        int nx = (flags & SWP_NOMOVE) ? r.left : x;
        int ny = (flags & SWP_NOMOVE) ? r.top : y;
        int nw = (flags & SWP_NOSIZE) ? r.right - r.left : width;
        int nh = (flags & SWP_NOSIZE) ? r.bottom - r.top : height;
        MoveWindow(hwnd, nx, ny, nw, nh, !(flags & SWP_NOREDRAW));
        if (!(w = find(hwnd))) return FALSE;
    }
    if (!(flags & SWP_NOZORDER)) {
        UserState& s = state();
        std::vector<HWND>* list = &s.topLevels;
        if (w->style & WS_CHILD) {
            WindowRecord* p = find(w->parent);
            if (!p) return FALSE;
            list = &p->children;
        }
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
            raiseToTop(hwnd);
        } else if (insertAfter == HWND_BOTTOM) {
            eraseHandle(*list, hwnd);
            list->push_back(hwnd);
        } else if (find(insertAfter)) {
            eraseHandle(*list, hwnd);
            auto it = std::find(list->begin(), list->end(), insertAfter);
            // Puts the window directly behind insertAfter: with A, B, C, moving A after B first
            // leaves B, C and then gives B, A, C. If insertAfter is not in this list, for instance
            // because it has another parent, the window goes to the end.
            list->insert(it == list->end() ? list->end() : it + 1, hwnd);
        }
        if (!(w->style & WS_CHILD)) restackDisplay();
        else if (reallyVisible(*w)) {
            w->ncUpdate = true;
            invalidateClient(*w, nullptr, true, ChildUpdate::All);
        }
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

namespace platform::user {

// Moves a window to the front of its list. For a child only the order changes, and redrawing is
// left to the caller. A top-level window takes its owner and the windows tied to it along, so that
// the group stays together in the stack.
void raiseToTop(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    if (!w) return;
    UserState& s = state();
    if (w->style & WS_CHILD) {
        WindowRecord* p = find(w->parent);
        if (!p) return;
        eraseHandle(p->children, hwnd);
        p->children.insert(p->children.begin(), hwnd);
        return;
    }
    // An owned window cannot go above its owner's other owned windows'
    // owner chain: raising it raises its owner first.
    if (w->owner && find(w->owner)) {
        HWND root = hwnd;
        // Climbs to the outermost owner that still exists: if A owns B and B owns C, raising C
        // makes A the root.
        while (WindowRecord* r = find(root)) {
            if (!r->owner || !find(r->owner)) break;
            root = r->owner;
        }
        if (root != hwnd) {
            // The whole group is taken out of topLevels and put back in front with the root last,
            // so owned windows stay above it. If A owns B and C and the stack is X, C, B, A,
            // raising B gives B, C, A, X.
            std::vector<HWND> group{root};
            collectOwned(root, group);
            for (HWND h : group) eraseHandle(s.topLevels, h);
            // The group keeps its order, with hwnd the first among its siblings.
            eraseHandle(group, hwnd);
            std::vector<HWND> mine{hwnd};
            collectOwned(hwnd, mine);
            for (HWND h : mine) eraseHandle(group, h);
            std::vector<HWND> front;
            for (HWND h : mine) if (h != hwnd) front.push_back(h);
            front.push_back(hwnd);
            std::vector<HWND> ownedFirst;
            for (HWND h : group) if (h != root) ownedFirst.push_back(h);
            front.insert(front.end(), ownedFirst.begin(), ownedFirst.end());
            front.push_back(root);
            s.topLevels.insert(s.topLevels.begin(), front.begin(), front.end());
            restackDisplay();
            return;
        }
    }
    // No living owner stands above this window, so it only brings its owned windows along, placed
    // in front of it: if A owns P, the stack X, P, A becomes P, A, X.
    std::vector<HWND> owned;
    collectOwned(hwnd, owned);
    eraseHandle(s.topLevels, hwnd);
    for (HWND h : owned) eraseHandle(s.topLevels, h);
    std::vector<HWND> front = owned;
    front.push_back(hwnd);
    s.topLevels.insert(s.topLevels.begin(), front.begin(), front.end());
    restackDisplay();
}

}  // namespace platform::user

// A child is only raised and redrawn. A top-level window is also activated, but only if it is
// really visible, is an own window and is not active yet; for one that is not an own window,
// activateDesktopWindow is asked instead.
void BringWindowToTop(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    if (!w) return;
    if (!isOwnWindow(*w) && !(w->style & WS_CHILD)) activateDesktopWindow(*w);
    raiseToTop(hwnd);
    if (!(w->style & WS_CHILD)) {
        if (reallyVisible(*w) && isOwnWindow(*w) && state().active != hwnd) activate(hwnd, WA_ACTIVE);
        // Looked up again because activation may run handlers that destroy the window.
        if (WindowRecord* own = find(hwnd); own && isOwnWindow(*own)) raiseOwnWindow(*own);
    } else if (reallyVisible(*w)) {
        w->ncUpdate = true;
        invalidateClient(*w, nullptr, true, ChildUpdate::All);
    }
}

// For a top-level window this is its owner, which may be null.
HWND GetParent(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    if (!w) return HWND();
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

// Moves a child to another parent and puts it in front of its new siblings. Top-level windows are
// refused, and so is a new parent that is the child itself or lies below it, since that would
// close the tree into a ring. A null result means that nothing was changed; no WM_MOVE is sent.
HWND SetParent(HWND child, HWND newParent) {
    WindowRecord* w = find(child);
    WindowRecord* p = find(newParent);
    if (!w || !(w->style & WS_CHILD) || !p || newParent == child || IsChild(child, newParent)) return HWND();
    HWND old = w->parent;
    if (WindowRecord* op = find(old)) {
        // This has to come before w->parent changes, while the old place on the screen can still
        // be worked out.
        if (reallyVisible(*w)) invalidateBeneath(old, screenWindowRect(*w));
        eraseHandle(op->children, child);
    }
    w->parent = newParent;
    p->children.insert(p->children.begin(), child);
    if (reallyVisible(*w)) {
        w->ncUpdate = true;
        invalidateClient(*w, nullptr, true, ChildUpdate::All);
    }
    return old;
}

// Siblings are the parent's children for a child and all top-level windows otherwise. The next
// window is the one behind, the previous the one in front, and GW_CHILD gives the frontmost child.
// At either end of the list the result is null.
HWND GetWindow(HWND hwnd, UINT relation) {
    WindowRecord* w = find(hwnd);
    if (!w) return HWND();
    UserState& s = state();
    const std::vector<HWND>* list = &s.topLevels;
    if (w->style & WS_CHILD) {
        WindowRecord* p = find(w->parent);
        if (!p) return HWND();
        list = &p->children;
    }
    auto it = std::find(list->begin(), list->end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST: return list->empty() ? HWND() : list->front();
    case GW_HWNDLAST: return list->empty() ? HWND() : list->back();
    case GW_HWNDNEXT: return it == list->end() || it + 1 == list->end() ? HWND() : *(it + 1);
    case GW_HWNDPREV: return it == list->end() || it == list->begin() ? HWND() : *(it - 1);
    case GW_OWNER: return (w->style & WS_CHILD) ? HWND() : w->owner;
    case GW_CHILD: return w->children.empty() ? HWND() : w->children.front();
    default: return HWND();
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd) return state().topLevels.empty() ? HWND() : state().topLevels.front();
    WindowRecord* w = find(hwnd);
    return w && !w->children.empty() ? w->children.front() : HWND();
}

// The null handle stands for the desktop: GetTopWindow, GetWindowRect and GetClientRect read it as
// the whole screen.
HWND GetDesktopWindow() { return HWND(); }

// Looks at direct children only and returns the frontmost if several share the id. Only the low 16
// bits of id count, so 65537 finds the child with id 1.
HWND GetDlgItem(HWND parent, int id) {
    WindowRecord* p = find(parent);
    if (!p) return HWND();
    for (HWND h : p->children)
        if (WindowRecord* c = find(h); c && c->id == static_cast<WORD>(id)) return h;
    return HWND();
}

int GetDlgCtrlID(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    return w && (w->style & WS_CHILD) ? w->id : 0;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    WindowRecord* w = find(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // An own window is asked by message, so its procedure can supply the text. For other windows
    // the text held in the record is copied, cut to leave room for the closing zero.
    if (!isOwnWindow(*w)) {
        std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return static_cast<int>(n);
    }
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    if (!isOwnWindow(*w)) return static_cast<int>(w->text.size());
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

void SetWindowText(HWND hwnd, LPCSTR text) {
    WindowRecord* w = find(hwnd);
    if (!w) return;
    if (!isOwnWindow(*w)) {
        w->text = text ? text : "";
        return;
    }
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// A null class name or caption matches any window, and both are compared without regard to case.
// The frontmost match wins, and peer windows are asked for only when none is found here.
HWND FindWindow(LPCSTR className, LPCSTR caption) {
    for (HWND h : state().topLevels) {
        WindowRecord* w = find(h);
        if (!w || isPeerWindow(*w)) continue;  // asked afresh below: its program may be gone
        if (className && !sameName(w->windowClass->name, className)) continue;
        if (caption && strcasecmp(w->text.c_str(), caption) != 0) continue;
        return h;
    }
    return findPeerWindow(className, caption);
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    // The callback may create or destroy windows, so the loop runs over a copy: windows that have
    // gone are skipped and new ones are not visited.
    std::vector<HWND> list = state().topLevels;
    for (HWND h : list)
        if (find(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

// Visits each child and then everything below it before its next sibling. False means that the
// callback asked to stop and is passed up through all levels. A parent that has gone gives true,
// so if the callback destroys h, the walk simply goes on with the next sibling.
static bool enumChildren(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    WindowRecord* p = find(parent);
    if (!p) return true;
    std::vector<HWND> list = p->children;
    for (HWND h : list) {
        if (!find(h)) continue;
        if (!proc(h, lParam)) return false;
        if (!enumChildren(h, proc, lParam)) return false;
    }
    return true;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc || !find(parent)) return FALSE;
    return enumChildren(parent, proc, lParam) ? TRUE : FALSE;
}

BOOL EnumTaskWindows(HANDLE task, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> list = state().topLevels;
    for (HWND h : list) {
        WindowRecord* w = find(h);
        if (w && w->task == task.value && !proc(h, lParam)) return FALSE;
    }
    return TRUE;
}

LONG_PTR GetWindowLong(HWND hwnd, int index) {
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    default:
        if (checkExtra(w->extraLongs, index, 4)) return w->extraLongs[static_cast<std::size_t>(index)];
        return 0;
    }
}

// The style words are only stored: no message, redraw or change of list follows from here. A
// result of 0 can mean failure or an old value of 0.
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLong(hwnd, index);
    switch (index) {
    case GWL_WNDPROC:
        if (!value) return 0;
        // Replaces the procedure for this window alone. The old one is returned, so the new
        // procedure can pass messages on to it through CallWindowProc.
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    default:
        if (!checkExtra(w->extraLongs, index, 4)) return 0;
        w->extraLongs[static_cast<std::size_t>(index)] = value;
    }
    return old;
}

WORD GetWindowWord(HWND hwnd, int index) {
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWW_HINSTANCE: return w->instance.value;
    // Follows GetParent, so a top-level window gives its owner. SetWindowWord has no case for this
    // index; SetParent changes a child's parent.
    case GWW_HWNDPARENT: return GetParent(hwnd).value;
    case GWW_ID: return w->id;
    default:
        if (index >= 0 && index + 2 <= static_cast<int>(w->extraWords.size()))
            return w->extraWords[static_cast<std::size_t>(index)];
        return 0;
    }
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    WORD old = GetWindowWord(hwnd, index);
    switch (index) {
    case GWW_ID: w->id = value; break;
    case GWW_HINSTANCE: w->instance = HINSTANCE(value); break;
    default:
        if (index >= 0 && index + 2 <= static_cast<int>(w->extraWords.size()))
            w->extraWords[static_cast<std::size_t>(index)] = value;
        else
            return 0;
    }
    return old;
}

// A null handle gives the whole screen, while a handle that no longer exists leaves the caller's
// rectangle untouched. GetClientRect treats both in the same way.
void GetWindowRect(HWND hwnd, RECT* rect) {
    WindowRecord* w = find(hwnd);
    if (!rect) return;
    if (!w) {
        if (!hwnd) {
            SIZE screen = display().screenSize();
            *rect = RECT{0, 0, screen.cx, screen.cy};
        }
        return;
    }
    *rect = screenWindowRect(*w);
}

void GetClientRect(HWND hwnd, RECT* rect) {
    WindowRecord* w = find(hwnd);
    if (!rect) return;
    if (!w) {
        if (!hwnd) {
            SIZE screen = display().screenSize();
            *rect = RECT{0, 0, screen.cx, screen.cy};
        }
        return;
    }
    // Client coordinates start at zero, so a client area at 100,50,300,150 on the screen is
    // returned as 0,0,200,100.
    RECT c = screenClientRect(*w);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

void ClientToScreen(HWND hwnd, POINT* point) {
    WindowRecord* w = find(hwnd);
    if (!w || !point) return;
    RECT c = screenClientRect(*w);
    point->x += c.left;
    point->y += c.top;
}

void ScreenToClient(HWND hwnd, POINT* point) {
    WindowRecord* w = find(hwnd);
    if (!w || !point) return;
    RECT c = screenClientRect(*w);
    point->x -= c.left;
    point->y -= c.top;
}

// Goes by way of screen coordinates, and a null handle on either side means the screen itself.
// With client areas starting at 100,50 and 30,20, the point 5,5 becomes 105,55 and then 75,35.
void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    if (!points) return;
    for (UINT i = 0; i < count; ++i) {
        if (from) ClientToScreen(from, &points[i]);
        if (to) ScreenToClient(to, &points[i]);
    }
}

// The right and bottom edges do not belong to the rectangle, so two windows that touch never both
// contain a point.
static bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Goes down from hwnd to the innermost window under the point. A point on the frame, outside the
// client area, belongs to hwnd itself. Hidden and disabled children are passed over, so a point on
// a disabled child goes to a sibling behind it or else to the parent.
static HWND deepestAt(HWND hwnd, POINT screen) {
    WindowRecord* w = find(hwnd);
    if (!w) return HWND();
    if (!contains(screenClientRect(*w), screen)) return hwnd;
    for (HWND h : w->children) {
        WindowRecord* c = find(h);
        if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
        if (contains(screenWindowRect(*c), screen)) return deepestAt(h, screen);
    }
    return hwnd;
}

HWND WindowFromPoint(POINT point) {
    for (HWND h : state().topLevels) {
        WindowRecord* w = find(h);
        // A minimised window keeps WS_VISIBLE although nothing of it is drawn, so it has to be
        // ruled out separately.
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) continue;
        if (contains(w->rect, point)) return deepestAt(h, point);
    }
    return HWND();
}

// Takes the point in the parent's client coordinates and looks only one level down. Unlike
// WindowFromPoint, it also finds disabled children. A point inside the parent but on no visible
// child gives the parent, and one outside the parent gives null.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    WindowRecord* p = find(parent);
    if (!p) return HWND();
    RECT c = screenClientRect(*p);
    POINT screen{point.x + c.left, point.y + c.top};
    if (!contains(screenWindowRect(*p), screen)) return HWND();
    for (HWND h : p->children) {
        WindowRecord* ch = find(h);
        if (ch && (ch->style & WS_VISIBLE) && contains(screenWindowRect(*ch), screen)) return h;
    }
    return parent;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, message, wParam, lParam);
}
