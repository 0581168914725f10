#include "input_calls.h"

#include "desktop_windows.h"
#include "foreign_window.h"
#include "hooks.h"

#include "message_box.h"
#include "message_calls.h"
#include "system_metrics.h"
#include "user_state.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <cstdlib>

using namespace platform::user;

namespace platform::user {

// The new focus is stored before WM_KILLFOCUS goes out. If the handler of that message moves the
// focus elsewhere, the second test fails and the overtaken window gets no WM_SETFOCUS. An empty
// handle leaves no window with the focus.
void changeFocus(HWND hwnd) {
    UserState& s = state();
    HWND old = s.focus;
    if (old == hwnd) return;
    s.focus = hwnd;
    if (WindowRecord* o = find(old)) deliver(*o, WM_KILLFOCUS, hwnd.value, 0);
    if (s.focus == hwnd)
        if (WindowRecord* n = find(hwnd)) deliver(*n, WM_SETFOCUS, old.value, 0);
}

// A top-level window losing the activation keeps where its focus was.
static void noteFocusOf(WindowRecord& top) {
    HWND focus = state().focus;
    if (focus && topLevelOf(focus) == top.handle) top.lastFocus = focus;
}

// A window activated again whose WM_ACTIVATE gave the focus to no one (the
// program answers it itself) gets it back where it was, so the keyboard is
// never left to nobody, where letters become menu keys.
static void restoreFocusOf(HWND top) {
    UserState& s = state();
    WindowRecord* w = find(top);
    if (!w || s.active != top || s.focus) return;
    HWND last = w->lastFocus;
    WindowRecord* l = find(last);
    if (!l || l->destroying || topLevelOf(last) != top || !IsWindowVisible(last) || !IsWindowEnabled(last)) return;
    changeFocus(last);
}

// A key pressed here and let go while the keyboard was elsewhere (Alt of
// the window manager's Alt+Tab, which holds the keyboard as the user picks)
// must not stay down: every later key would come as an Alt chord.
static void releaseKeysLetGoElsewhere() {
    if (!hasDisplay()) return;
    UserState& s = state();
    for (int vk = 1; vk < 256; ++vk) {
        BYTE& k = s.keys[static_cast<std::size_t>(vk)];
        if (!(k & 0x80) || vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) continue;
        const int now = display().desktop().keyState(static_cast<WORD>(vk));
        if (now >= 0 && !(now & 0x80)) k &= static_cast<BYTE>(~0x80);
    }
}

// The modifiers as the display says they are held with a key: one pressed or
// let go while another window had the keyboard is as the display has it.
static void followHeldModifiers(const BackendEvent& e) {
    if (e.held < 0) return;
    UserState& s = state();
    const std::pair<WORD, int> modifiers[] = {
        {VK_SHIFT, BackendEvent::kHeldShift}, {VK_CONTROL, BackendEvent::kHeldControl}, {VK_MENU, BackendEvent::kHeldAlt}};
    for (const auto& [vk, bit] : modifiers) {
        if (e.virtualKey == vk) continue;  // its own press or release says the rest
        BYTE& k = s.keys[vk];
        if (e.held & bit) k |= 0x80;
        else k &= static_cast<BYTE>(~0x80);
    }
}

void activate(HWND hwnd, WPARAM how) {
    UserState& s = state();
    WindowRecord* w = find(hwnd);
    if (!w || (w->style & WS_CHILD)) return;
    HWND old = s.active;
    if (old == hwnd) return;
    const WindowRecord* before = find(old);
    const bool keyboardOurs = before && isOwnWindow(*before);
    if (WindowRecord* o = find(old)) {
        noteFocusOf(*o);
        deliver(*o, WM_NCACTIVATE, FALSE, 0);
        if ((o = find(old))) {
            WORD minimized = (o->style & WS_MINIMIZE) ? 1 : 0;
            deliver(*o, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd.value, minimized));
        }
    }
    if (!(w = find(hwnd))) return;
    s.active = hwnd;
    if (isOwnWindow(*w)) raiseToTop(hwnd);
    deliver(*w, WM_NCACTIVATE, TRUE, 0);
    if (!(w = find(hwnd)) || s.active != hwnd) return;
    WORD minimized = (w->style & WS_MINIMIZE) ? 1 : 0;
    deliver(*w, WM_ACTIVATE, how, MAKELPARAM(old.value, minimized));
    // A window that took the activation without taking the focus leaves none
    // behind in the window it came from.
    if (s.active == hwnd && s.focus && topLevelOf(s.focus) != hwnd) changeFocus(HWND());
    restoreFocusOf(hwnd);
    // The program moved the activation from one of its windows to another:
    // the display is told, so that its own later reports of the focus it
    // moves (a window shown, one gone) are known for older than this.
    if (keyboardOurs && !s.followingDisplay && s.active == hwnd)
        if (WindowRecord* now = find(hwnd); now && isOwnWindow(*now) && now->surfaceId && reallyVisible(*now))
            display().activateSurface(now->surfaceId, 0);
}

// Passes the activation on when a window goes away: first to its owner, otherwise to the first
// usable window in topLevels. If there is none, the activation and the focus are both cleared.
void activateAnotherThan(HWND goingAway) {
    UserState& s = state();
    WindowRecord* going = find(goingAway);
    auto usable = [&](HWND h) {
        WindowRecord* w = find(h);
        return w && h != goingAway && !w->destroying && (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE) &&
               !(w->style & WS_DISABLED) && !(w->style & WS_CHILD);
    };
    HWND next;
    if (going && going->owner && usable(going->owner)) next = going->owner;
    // Windows owned by the one going away are passed over, even when they are visible and enabled.
    if (!next)
        for (HWND h : s.topLevels)
            if (usable(h) && !(find(h)->owner == goingAway)) {
                next = h;
                break;
            }
    if (next) {
        activate(next, WA_ACTIVE);
        return;
    }
    // With no successor, a window that was not active loses nothing, so messages go out only if it
    // held the activation.
    if (s.active == goingAway) {
        s.active = HWND();
        if (going) {
            deliver(*going, WM_NCACTIVATE, FALSE, 0);
            if ((going = find(goingAway))) deliver(*going, WM_ACTIVATE, WA_INACTIVE, 0);
        }
        changeFocus(HWND());
    }
}

// Maps a key to a character by a fixed US layout, or gives -1 when it types nothing. In the key
// table 0x80 means held down and 0x01 is the toggle, which is why Caps Lock is tested by its low
// bit.
static int charForKey(WORD vk, const std::array<BYTE, 256>& keys) {
    bool shift = keys[VK_SHIFT] & 0x80;
    bool ctrl = keys[VK_CONTROL] & 0x80;
    bool caps = keys[VK_CAPITAL] & 0x01;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives the control codes 1 to 26: Ctrl+A is 1, Ctrl+C is 3. Shift and
        // Caps Lock make no difference here.
        if (ctrl) return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other: with both on, the letter comes out in lower case.
        bool upper = shift != caps;
        return upper ? vk : vk - 'A' + 'a';
    }
    // Apart from letters, only these five keys type something with Ctrl; digits and the rest end
    // in -1.
    if (ctrl) {
        if (vk == VK_RETURN) return 10;
        if (vk == VK_BACK) return 127;
        if (vk == VK_OEM_4) return 27;
        if (vk == VK_OEM_5) return 28;
        if (vk == VK_OEM_6) return 29;
        return -1;
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit itself, so the string starts with the sign above 0: Shift+2 takes
        // element 2, '@'.
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : vk;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return 13;
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return -1;
    }
}

int characterForKey(WORD vk) { return charForKey(vk, state().keys); }

// Prefers the character recorded when the press was translated, since Shift or Caps Lock may have
// changed by the time the program gets to the message. The entry is used up; a press without one
// is worked out from the present key state.
int characterForKeyMessage(const MSG& m) {
    // Oldest first: presses alike in key, data and time are translated in the order they came.
    auto& list = state().keyCharacters;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->key == m.wParam && it->data == m.lParam && it->time == m.time) {
            int c = it->character;
            list.erase(it);
            return c;
        }
    return characterForKey(static_cast<WORD>(m.wParam));
}

// Remembers what the layout typed with a press (or that it typed nothing),
// for TranslateMessage.
static void keepCharacter(const MSG& m, int character) {
    auto& list = state().keyCharacters;
    if (character == -1) return;
    list.push_back(KeyCharacter{m.wParam, m.lParam, m.time, character});
    while (list.size() > 64) list.pop_front();
}

static void recordForeign(WindowRecord& w, UINT message, WPARAM wParam, LPARAM lParam) {
    deliverForeign(w, message, wParam, lParam, false);
}

// Only top-level windows are searched, and a surface that matches none gives null, which callers
// treat as an event to ignore.
static WindowRecord* windowOfSurface(SurfaceId id) {
    for (HWND h : state().topLevels)
        if (WindowRecord* w = find(h); w && w->surfaceId == id) return w;
    return nullptr;
}

// Reads the key table, so button changes must be entered there before this is called.
static WPARAM mouseKeys(const std::array<BYTE, 256>& keys) {
    WPARAM k = 0;
    if (keys[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
    if (keys[VK_SHIFT] & 0x80) k |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80) k |= MK_CONTROL;
    return k;
}

// Keeps the rectangle and pointer position from the start of the drag; each later move is measured
// from these and not from the previous step.
void beginFrameDrag(HWND hwnd, LRESULT hit, POINT screen) {
    WindowRecord* w = find(hwnd);
    if (!w) return;
    state().frameDrag = FrameDrag{hwnd, hit, screen, w->rect};
}

// Follows the mouse while a frame drag lasts; true when the event was its.
static bool followFrameDrag(const BackendEvent& e) {
    UserState& s = state();
    FrameDrag& d = s.frameDrag;
    if (!d.hwnd) return false;
    // If the window was destroyed in mid-drag, the drag is dropped and the event goes on to normal
    // translation.
    WindowRecord* w = find(d.hwnd);
    if (!w) {
        d = FrameDrag{};
        return false;
    }
    // Keys, exposes and other events still take their usual way during a drag.
    if (e.kind != BackendEvent::Kind::MouseMove && e.kind != BackendEvent::Kind::ButtonUp) return false;
    s.cursorPos = e.at;
    // Because the offset is taken from the start, a pointer that overshoots the minimum size and
    // comes back meets the edge where it left it.
    int dx = e.at.x - d.start.x, dy = e.at.y - d.start.y;
    RECT r = d.startRect;
    if (d.hit == HTCAPTION) {
        r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    } else {
        // Only the dragged edge moves and the opposite one limits it. With left 100, right 400 and
        // a minimum width of 112, a move of 250 to the right asks for 350, but the left edge stops
        // at 288.
        int minWidth = GetSystemMetrics(SM_CXMINTRACK), minHeight = GetSystemMetrics(SM_CYMINTRACK);
        if (d.hit == HTLEFT || d.hit == HTTOPLEFT || d.hit == HTBOTTOMLEFT) r.left = std::min(r.left + dx, r.right - minWidth);
        if (d.hit == HTRIGHT || d.hit == HTTOPRIGHT || d.hit == HTBOTTOMRIGHT) r.right = std::max(r.right + dx, r.left + minWidth);
        if (d.hit == HTTOP || d.hit == HTTOPLEFT || d.hit == HTTOPRIGHT) r.top = std::min(r.top + dy, r.bottom - minHeight);
        if (d.hit == HTBOTTOM || d.hit == HTBOTTOMLEFT || d.hit == HTBOTTOMRIGHT) r.bottom = std::max(r.bottom + dy, r.top + minHeight);
    }
    // translateInput returns before its own button handling when the drag takes an event, so the
    // left button must be marked as released here.
    if (e.kind == BackendEvent::Kind::ButtonUp) {
        s.keys[VK_LBUTTON] &= static_cast<BYTE>(~0x80);
        d = FrameDrag{};
    }
    MoveWindow(w->handle, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    return true;
}

bool translateInput(const BackendEvent& e, MSG& out) {
    UserState& s = state();
    if (followFrameDrag(e)) return false;
    out = MSG{};
    out.time = display().now();
    switch (e.kind) {
    case BackendEvent::Kind::KeyDown:
    case BackendEvent::Kind::KeyUp: {
        followHeldModifiers(e);
        bool down = e.kind == BackendEvent::Kind::KeyDown;
        BYTE& k = s.keys[e.virtualKey & 0xFF];
        bool wasDown = k & 0x80;
        if (down) {
            if (!wasDown) k ^= 0x01;
            k |= 0x80;
        } else {
            k &= static_cast<BYTE>(~0x80);
        }
        bool alt = (s.keys[VK_MENU] & 0x80) || e.virtualKey == VK_MENU;
        bool ctrl = s.keys[VK_CONTROL] & 0x80;
        bool sys = (alt && !ctrl) || e.virtualKey == VK_F10;
        LPARAM lp = 1 | (static_cast<LPARAM>(e.scanCode) << 16);
        if (e.extended) lp |= KF_EXTENDED_BIT;
        if (alt && !ctrl) lp |= KF_ALTDOWN_BIT;
        if (!down || wasDown) lp |= KF_REPEAT_BIT;
        if (!down) lp |= KF_UP_BIT;
        if (keyboardHookTakes(e.virtualKey, lp)) return false;
        HWND target = s.focus;
        WindowRecord* t = find(target);
        // Another program holding the keyboard gets what reaches us (a
        // journal's keys where the display cannot type them) as typed.
        if (!t) t = find(focusedDesktopWindow());
        if (!t) {
            t = find(s.active);
            if (!t) return false;
            sys = true;  // with no focus the active window gets every key as a system key
        }
        UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        if (!isOwnWindow(*t)) {
            recordForeign(*t, message, e.virtualKey, lp);
            int c = !down || e.character == BackendEvent::kTypesNothing ? -1
                    : e.character >= 0                                  ? e.character
                                                                        : charForKey(e.virtualKey, s.keys);
            if (c >= 0) recordForeign(*t, sys ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(c), lp);
            return false;
        }
        out.hwnd = t->handle;
        out.message = message;
        out.wParam = e.virtualKey;
        out.lParam = lp;
        out.pt = s.cursorPos;
        if (down) keepCharacter(out, e.character);
        return true;
    }
    case BackendEvent::Kind::MouseMove:
    case BackendEvent::Kind::ButtonDown:
    case BackendEvent::Kind::ButtonUp: {
        s.cursorPos = e.at;
        out.pt = e.at;
        static const WORD buttonKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
        int button = e.button < 0 || e.button > 2 ? 0 : e.button;
        if (e.kind == BackendEvent::Kind::ButtonDown) s.keys[buttonKeys[button]] |= 0x80;
        if (e.kind == BackendEvent::Kind::ButtonUp) s.keys[buttonKeys[button]] &= static_cast<BYTE>(~0x80);
        HWND target = s.capture ? s.capture : WindowFromPoint(e.at);
        WindowRecord* t = find(target);
        if (!t) return false;
        LPARAM screenPoint = MAKELPARAM(static_cast<WORD>(e.at.x), static_cast<WORD>(e.at.y));
        if (!isOwnWindow(*t)) {
            UINT m = e.kind == BackendEvent::Kind::MouseMove ? WM_MOUSEMOVE
                     : e.kind == BackendEvent::Kind::ButtonDown ? WM_LBUTTONDOWN + 3 * button
                                                                : WM_LBUTTONUP + 3 * button;
            recordForeign(*t, static_cast<UINT>(m), mouseKeys(s.keys), screenPoint);
            if (e.kind == BackendEvent::Kind::ButtonDown) activate(target, WA_CLICKACTIVE);
            return false;
        }
        if (t->style & WS_DISABLED) {
            if (e.kind == BackendEvent::Kind::ButtonDown) MessageBeep(0);
            return false;
        }
        UINT base = e.kind == BackendEvent::Kind::MouseMove ? WM_MOUSEMOVE
                    : e.kind == BackendEvent::Kind::ButtonDown ? static_cast<UINT>(WM_LBUTTONDOWN + 3 * button)
                                                               : static_cast<UINT>(WM_LBUTTONUP + 3 * button);
        LRESULT hit = HTCLIENT;
        if (!s.capture) {
            hit = SendMessage(target, WM_NCHITTEST, 0, screenPoint);
            if (!(t = find(target))) return false;
            SendMessage(target, WM_SETCURSOR, target.value, MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(base)));
            if (!(t = find(target))) return false;
        }
        if (e.kind == BackendEvent::Kind::ButtonDown) {
            HWND top = topLevelOf(target);
            if (top && top != s.active) {
                LRESULT how = SendMessage(target, WM_MOUSEACTIVATE, top.value,
                                          MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(base)));
                if (how != MA_NOACTIVATE) activate(top, WA_CLICKACTIVE);
                if (how == MA_ACTIVATEANDEAT) return false;
                if (!(t = find(target))) return false;
            }
        }
        UINT message = base;
        if (e.kind == BackendEvent::Kind::ButtonDown) {
            bool allowed = hit != HTCLIENT || (t->windowClass->info.style & CS_DBLCLKS);
            bool near = std::abs(e.at.x - s.lastClickAt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 + 1 &&
                        std::abs(e.at.y - s.lastClickAt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 + 1;
            if (allowed && s.lastClickWindow == target && s.lastClickMessage == base && near &&
                out.time - s.lastClickTime <= GetDoubleClickTime()) {
                message = base + 2;
                s.lastClickWindow = HWND();
            } else {
                s.lastClickWindow = target;
                s.lastClickMessage = base;
                s.lastClickTime = out.time;
                s.lastClickAt = e.at;
            }
        }
        out.hwnd = target;
        if (hit == HTCLIENT) {
            POINT p = e.at;
            ScreenToClient(target, &p);
            out.message = message;
            out.wParam = mouseKeys(s.keys);
            out.lParam = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
        } else {
            out.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
            out.wParam = static_cast<WPARAM>(hit);
            out.lParam = screenPoint;
        }
        return true;
    }
    case BackendEvent::Kind::Wheel: {
        // The wheel turns what lies under the pointer (or what holds the
        // mouse), as desktops around us do, not the window with the keyboard.
        s.cursorPos = e.at;
        HWND target = s.capture ? s.capture : WindowFromPoint(e.at);
        WindowRecord* t = find(target);
        if (!t || !isOwnWindow(*t) || (t->style & WS_DISABLED) || e.wheel == 0) return false;
        int turn = std::clamp(e.wheel, -32768, 32767);
        out.hwnd = target;
        out.message = WM_MOUSEWHEEL;
        out.wParam = MAKEWPARAM(static_cast<WORD>(mouseKeys(s.keys)), static_cast<WORD>(static_cast<short>(turn)));
        out.lParam = MAKELPARAM(static_cast<WORD>(e.at.x), static_cast<WORD>(e.at.y));
        out.pt = e.at;
        return true;
    }
    case BackendEvent::Kind::CloseRequest: {
        WindowRecord* w = windowOfSurface(e.surface);
        if (!w) return false;
        out.hwnd = w->handle;
        out.message = WM_SYSCOMMAND;
        out.wParam = SC_CLOSE;
        return true;
    }
    case BackendEvent::Kind::Expose: {
        if (WindowRecord* w = windowOfSurface(e.surface)) present(*w, e.area);
        return false;
    }
    case BackendEvent::Kind::Activated: {
        releaseKeysLetGoElsewhere();
        if (WindowRecord* w = windowOfSurface(e.surface); w && !(w->style & WS_DISABLED)) {
            const bool following = s.followingDisplay;
            s.followingDisplay = true;
            activate(w->handle, WA_ACTIVE);
            state().followingDisplay = following;
        }
        return false;
    }
    case BackendEvent::Kind::Placed: {
        if (WindowRecord* w = windowOfSurface(e.surface)) placedByDisplay(*w, e.where);
        return false;
    }
    case BackendEvent::Kind::Deactivated: {
        // The other window is another program's, which we cannot name: 0.
        HWND old = s.active;
        WindowRecord* o = find(old);
        if (!o || !isOwnWindow(*o)) return false;
        noteFocusOf(*o);
        s.active = HWND();
        deliver(*o, WM_NCACTIVATE, FALSE, 0);
        if ((o = find(old))) deliver(*o, WM_ACTIVATE, WA_INACTIVE, 0);
        changeFocus(HWND());
        return false;
    }
    }
    return false;
}

}  // namespace platform::user

// Returns the focus held before the call, read before activation can move it. An unknown or
// disabled window gets an empty handle back and changes nothing.
HWND SetFocus(HWND hwnd) {
    UserState& s = state();
    HWND previous = s.focus;
    if (!hwnd) {
        changeFocus(HWND());
        return previous;
    }
    WindowRecord* w = find(hwnd);
    if (!w || (w->style & WS_DISABLED)) return HWND();
    if (!isOwnWindow(*w)) activateDesktopWindow(*w);
    HWND top = topLevelOf(hwnd);
    // The top-level window is activated first because its WM_ACTIVATE handler may set a focus of
    // its own; the window asked for then gets the last word.
    if (top != s.active) activate(top, WA_ACTIVE);
    // The activation handlers may have destroyed the window.
    if (!find(hwnd)) return HWND();
    changeFocus(hwnd);
    return previous;
}

HWND GetFocus() { return find(state().focus) ? state().focus : focusedDesktopWindow(); }

HWND SetActiveWindow(HWND hwnd) {
    HWND previous = state().active;
    WindowRecord* w = find(hwnd);
    if (!w || (w->style & WS_CHILD)) return HWND();
    if (!isOwnWindow(*w)) activateDesktopWindow(*w);
    activate(hwnd, WA_ACTIVE);
    // activate does nothing for a window that is already active, so raising is done separately
    // here.
    if (WindowRecord* own = find(hwnd); own && isOwnWindow(*own)) raiseOwnWindow(*own);
    return previous;
}

HWND GetActiveWindow() { return find(state().active) ? state().active : focusedDesktopWindow(); }

// An unknown window leaves the capture where it was; the previous holder is returned either way.
HWND SetCapture(HWND hwnd) {
    UserState& s = state();
    HWND previous = s.capture;
    if (find(hwnd)) s.capture = hwnd;
    return previous;
}

void ReleaseCapture() { state().capture = HWND(); }

HWND GetCapture() { return find(state().capture) ? state().capture : HWND(); }

int GetKeyState(int virtualKey) {
    BYTE k = state().keys[static_cast<std::size_t>(virtualKey & 0xFF)];
    // With another program at the keyboard, what we saw last is stale: the server knows.
    if (hasDisplay()) {
        WindowRecord* f = find(state().focus);
        // A negative answer means the state is not known, and the local table's value stands.
        if (!f || !isOwnWindow(*f))
            if (int known = display().desktop().keyState(static_cast<WORD>(virtualKey & 0xFF)); known >= 0)
                k = static_cast<BYTE>(known);
    }
    // The cast to short makes a held key negative, so callers can test for less than zero: down
    // and toggled gives 0x8001, or -32767.
    return static_cast<short>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Reports only the down bit from the local table, without the toggle and without asking the
// display.
int GetAsyncKeyState(int virtualKey) {
    BYTE k = state().keys[static_cast<std::size_t>(virtualKey & 0xFF)];
    return static_cast<short>((k & 0x80) ? 0x8000 : 0);
}

UINT GetDoubleClickTime() { return 500; }

void GetCursorPos(POINT* point) {
    if (point) *point = state().cursorPos;
}

static platform::CursorShape shapeOf(HCURSOR cursor, int showLevel) {
    using platform::CursorShape;
    // A negative show level hides the pointer whatever the cursor is, and so does an empty cursor
    // handle.
    if (showLevel < 0 || !cursor) return CursorShape::Hidden;
    switch (cursor.value) {
    case IDC_IBEAM_ID: return CursorShape::IBeam;
    case IDC_WAIT_ID: return CursorShape::Wait;
    case IDC_CROSS_ID: return CursorShape::Cross;
    case IDC_UPARROW_ID: return CursorShape::UpArrow;
    // The five sizing cursors share one shape; values not listed here appear as an arrow.
    case IDC_SIZE_ID:
    case IDC_SIZENWSE_ID:
    case IDC_SIZENESW_ID:
    case IDC_SIZEWE_ID:
    case IDC_SIZENS_ID: return CursorShape::Size;
    default: return CursorShape::Arrow;
    }
}

// Stock names are small integers passed in place of string pointers, so the pointer value itself
// is compared and never read through.
static bool isStockId(std::uintptr_t id, bool cursor) {
    if (cursor) return (id >= IDC_ARROW_ID && id <= IDC_UPARROW_ID) || (id >= IDC_SIZE_ID && id <= IDC_SIZENS_ID);
    return id >= IDI_APPLICATION_ID && id <= IDI_ASTERISK_ID;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    auto id = reinterpret_cast<std::uintptr_t>(name);
    // The stock cursors; a program's own cursor resources come with the resource loader.
    if (!instance && isStockId(id, true)) return HCURSOR(static_cast<WORD>(id));
    return HCURSOR();
}

// The cursor is remembered even while hidden, so ShowCursor can bring up the right shape later.
HCURSOR SetCursor(HCURSOR cursor) {
    UserState& s = state();
    HCURSOR previous = s.cursor;
    s.cursor = cursor;
    display().setCursor(shapeOf(cursor, s.cursorShowLevel));
    return previous;
}

// A counter, not a switch: from 0, two hides give -2, and the pointer returns only after two shows
// bring it back to 0.
int ShowCursor(BOOL show) {
    UserState& s = state();
    s.cursorShowLevel += show ? 1 : -1;
    display().setCursor(shapeOf(s.cursor, s.cursorShowLevel));
    return s.cursorShowLevel;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    auto id = reinterpret_cast<std::uintptr_t>(name);
    if (!instance && isStockId(id, false)) return HICON(static_cast<WORD>(id));
    return HICON();
}

namespace platform {

// The capture is still in place while the holder handles WM_CANCELMODE and ends afterwards,
// whatever the handler did with it.
void cancelMouseMode() {
    UserState& s = state();
    if (WindowRecord* w = find(s.capture)) deliver(*w, WM_CANCELMODE, 0, 0);
    s.capture = HWND();
}

}  // namespace platform

BOOL IsTypingRefused() {
    return hasDisplay() && display().desktop().typing() == platform::BackendDesktop::Typing::Refused ? TRUE : FALSE;
}
