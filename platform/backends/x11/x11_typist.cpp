/*
 * Types strokes into another program's window by faking key events through XTEST. A typing run
 * goes in a fixed order: focus the window, wait until the user's keys are up, take the keymap,
 * switch CapsLock off, find a key code for each stroke, send them in batches, and restore
 * CapsLock. Keysyms the keymap lacks borrow empty key codes for the length of a batch. The lookups
 * share the table that takeTestKeymap() stores and ask Xlib while it is empty. Single key events
 * and key state queries are served apart from such a run.
 */
#include "x11_typist.h"

#include "../../win16_keys.h"
#include "x11_keymap.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <map>
#include <thread>

namespace platform::x11 {

namespace {

// The steady clock keeps the timeouts right when the wall clock is set.
long nowMs() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Lock keys do not count as held: they would not turn a typed letter into a shortcut, and faking
// their release is left out for the same reason.
bool isLockKeysym(KeySym s) {
    return s == XK_Caps_Lock || s == XK_Num_Lock || s == XK_Scroll_Lock || s == XK_Shift_Lock;
}

}  // namespace

X11Typist::X11Typist(X11Connection& connection) : connection_(connection) {}

// The focus is often on a child of the window asked for, so the walk goes from the focused window
// up through its parents. It ends without a match at the root, when nothing has the focus, or when
// a query fails.
bool X11Typist::hasFocus(XId window) {
    Display* d = connection_.display();
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    Window root = connection_.root();
    for (Window w = focus; w != None && w != PointerRoot && w != root;) {
        if (w == window) return true;
        Window r = None, parent = None;
        Window* children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, w, &r, &parent, &children, &n)) break;
        if (children) XFree(children);
        w = parent;
    }
    return false;
}

bool X11Typist::windowManagerActivates() {
    Display* d = connection_.display();
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, connection_.root(), connection_.atom("_NET_SUPPORTED"), 0, 4096, False, XA_ATOM,
                           &actual, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands out format 32 data as an array of long, even where long has 64 bits, so the
        // items must not be read as 32-bit integers.
        const long* atoms = reinterpret_cast<const long*>(data);
        Atom wanted = connection_.atom("_NET_ACTIVE_WINDOW");
        for (unsigned long i = 0; i < count; ++i)
            if (static_cast<Atom>(atoms[i]) == wanted) found = true;
    }
    if (data) XFree(data);
    return found;
}

// Asks for the focus without waiting for it; the caller polls hasFocus(). A window manager that
// lists _NET_ACTIVE_WINDOW gets a request it may refuse, otherwise the window is raised and
// focused directly.
void X11Typist::activate(XId window, unsigned long timestamp) {
    Display* d = connection_.display();
    if (windowManagerActivates()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = connection_.atom("_NET_ACTIVE_WINDOW");
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // a request from an application
        e.xclient.data.l[1] = static_cast<long>(timestamp);
        e.xclient.data.l[2] = 0;
        // Window managers listen for these two masks on the root window, so the message goes there
        // although it names the target window.
        XSendEvent(d, connection_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XRaiseWindow(d, window);
        XSetInputFocus(d, window, RevertToParent, timestamp ? timestamp : CurrentTime);
    }
    XFlush(d);
}

// Keys still down would combine with the typed ones: with Ctrl held from a hot key, a typed a
// arrives as Ctrl+A. The keys are looked at before the time, so even a timeout of 0 gets one
// check.
bool X11Typist::waitForKeysUp(int timeoutMs) {
    Display* d = connection_.display();
    long until = nowMs() + timeoutMs;
    for (;;) {
        char keys[32] = {};
        XQueryKeymap(d, keys);
        bool held = false;
        for (int kc = 8; kc < 256 && !held; ++kc) {
            // The server reports one bit per key code: code 38 is bit 6 of byte 4.
            if (!(keys[kc / 8] & (1 << (kc % 8)))) continue;
            if (!isLockKeysym(XkbKeycodeToKeysym(d, static_cast<KeyCode>(kc), 0, 0))) held = true;
        }
        if (!held) return true;
        if (nowMs() >= until) return false;
        sleepMs(10);
    }
}

// The last resort when waitForKeysUp() times out: each held key that is no lock key gets a faked
// release. The final sync makes sure the server has handled them before typing begins.
void X11Typist::releaseHeldKeys() {
    Display* d = connection_.display();
    char keys[32] = {};
    XQueryKeymap(d, keys);
    for (int kc = 8; kc < 256; ++kc)
        if ((keys[kc / 8] & (1 << (kc % 8))) && !isLockKeysym(XkbKeycodeToKeysym(d, static_cast<KeyCode>(kc), 0, 0)))
            XTestFakeKeyEvent(d, static_cast<unsigned>(kc), False, CurrentTime);
    XSync(d, False);
}

// Has to run before symbolAt(), keycodeOf() and place() can use the stored table. The server gives
// the core keyboard the keymap of the device used last, so an XTEST event is sent first and the
// mapping read afterwards; read earlier, it could be that of another keyboard.
void X11Typist::takeTestKeymap() {
    Display* d = connection_.display();
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    char keys[32] = {};
    XQueryKeymap(d, keys);
    // The event is the release of a key that is already up, which types nothing. Keys that are
    // down are passed over, as releasing one would end a press in progress.
    for (int kc = maxCode; kc >= minCode; --kc)
        if (kc < 256 && !(keys[kc / 8] & (1 << (kc % 8)))) {
            XTestFakeKeyEvent(d, static_cast<unsigned>(kc), False, CurrentTime);
            break;
        }
    XSync(d, False);
    keymap_.clear();
    perCode_ = 0;
    minCode_ = minCode;
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode_);
    // With the table left empty, lookups go to Xlib and no spare key codes are found.
    if (!map) return;
    keymap_.assign(map, map + static_cast<std::size_t>(maxCode - minCode + 1) * static_cast<std::size_t>(perCode_));
    XFree(map);
}

XId X11Typist::symbolAt(unsigned keycode, int group, int level) const {
    // The core table lists the first group's two levels, then the second's.
    const int column = group * 2 + level;
    // With 7 symbols per code and a lowest code of 8, code 38 in group 1 with Shift is row 30,
    // column 3, so entry 213. Groups past the second, or entries outside the table, are asked of
    // XKB.
    const long row = static_cast<long>(keycode) - minCode_;
    if (group > 1 || perCode_ <= 0 || row < 0 || column >= perCode_ ||
        static_cast<std::size_t>((row + 1) * perCode_) > keymap_.size())
        return XkbKeycodeToKeysym(connection_.display(), static_cast<KeyCode>(keycode), group, level);
    return keymap_[static_cast<std::size_t>(row * perCode_ + column)];
}

// Looks in the first group only. The level is the outer loop so that a key giving the keysym
// unshifted wins over one that needs Shift, whatever their codes. 0 means no key has it.
unsigned X11Typist::keycodeOf(XId keysym) {
    if (keymap_.empty() || perCode_ <= 0) return XKeysymToKeycode(connection_.display(), keysym);
    const std::size_t codes = keymap_.size() / static_cast<std::size_t>(perCode_);
    for (int level = 0; level < 2; ++level)
        for (std::size_t row = 0; row < codes; ++row)
            if (symbolAt(static_cast<unsigned>(minCode_ + static_cast<int>(row)), 0, level) == keysym)
                return static_cast<unsigned>(minCode_ + static_cast<int>(row));
    return 0;
}

// As in keycodeOf(), an unshifted key is preferred, but here in the group now active, with the
// first group filling its gaps. Only two levels are searched, so a symbol reached through AltGr
// alone counts as missing and is typed with a borrowed code. On false, out is unchanged.
bool X11Typist::place(XId keysym, int group, Placed& out) {
    Display* d = connection_.display();
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    for (int level = 0; level < 2; ++level)
        for (int kc = minCode; kc <= maxCode; ++kc) {
            KeySym s = symbolAt(static_cast<unsigned>(kc), group, level);
            if (s == NoSymbol && group != 0) s = symbolAt(static_cast<unsigned>(kc), 0, level);
            if (s == keysym) {
                out.keycode = static_cast<unsigned>(kc);
                out.shift = level == 1;
                return true;
            }
        }
    return false;
}

// Modifiers go down in order and come up in reverse around the key, so none is left pressed. A
// capital A with ControlMask sends Shift down, Ctrl down, A down and up, Ctrl up, Shift up.
// Modifiers without a key code are skipped. The events are only queued; the caller flushes.
void X11Typist::tapKey(unsigned keycode, bool shift, unsigned modifiers) {
    Display* d = connection_.display();
    std::vector<unsigned> held;
    if (shift || (modifiers & ShiftMask)) held.push_back(keycodeOf(XK_Shift_L));
    if (modifiers & ControlMask) held.push_back(keycodeOf(XK_Control_L));
    if (modifiers & Mod1Mask) held.push_back(keycodeOf(XK_Alt_L));
    for (unsigned k : held)
        if (k) XTestFakeKeyEvent(d, k, True, CurrentTime);
    XTestFakeKeyEvent(d, keycode, True, CurrentTime);
    XTestFakeKeyEvent(d, keycode, False, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        if (*it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
}

TypingResult X11Typist::type(XId window, const std::vector<Stroke>& strokes, unsigned long timestamp) {
    Display* d = connection_.display();
    TypingResult result;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor)) {
        result.why = "the X server offers no XTEST extension to type with";
        // Marks the one failure where typing is impossible on this server; the others set only the
        // reason.
        result.refused = true;
        return result;
    }
    if (!hasFocus(window)) {
        activate(window, timestamp);
        // One second in all: the first half for the activation to work, then one direct focus
        // request and the rest of the time for that.
        long until = nowMs() + 1000;
        bool asked = false;
        while (!hasFocus(window) && nowMs() < until) {
            sleepMs(10);
            if (!asked && nowMs() > until - 500) {
                // The window manager may refuse an activation it thinks is
                // stolen; the server itself still moves the focus.
                XSetInputFocus(d, window, RevertToParent, CurrentTime);
                asked = true;
            }
        }
        if (!hasFocus(window)) {
            result.why = "the window did not take the keyboard focus";
            return result;
        }
    }
    // Keys must be up before the keymap and the CapsLock state are taken, since both are relied on
    // for the whole run.
    if (!waitForKeysUp(3000)) releaseHeldKeys();
    takeTestKeymap();

    XkbStateRec state{};
    XkbGetState(d, XkbUseCoreKbd, &state);
    int group = state.group;
    bool capsWasOn = (state.locked_mods & LockMask) != 0;
    unsigned capsKey = keycodeOf(XK_Caps_Lock);
    // With CapsLock on, letters would come out in the wrong case. The tap is undone after the
    // loop, also when typing stopped early.
    if (capsWasOn && capsKey) tapKey(capsKey, false, 0);

    // Keysyms the keymap lacks, each given a spare key code.
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    std::vector<unsigned> spare;
    // A code is spare when its whole row is empty. The search runs from the highest code down.
    for (int kc = maxCode; kc >= minCode && perCode_ > 0; --kc) {
        const auto row = static_cast<std::size_t>(kc - minCode_) * static_cast<std::size_t>(perCode_);
        if (row + static_cast<std::size_t>(perCode_) > keymap_.size()) continue;
        bool empty = true;
        for (int i = 0; i < perCode_; ++i)
            if (keymap_[row + static_cast<std::size_t>(i)] != NoSymbol) empty = false;
        if (empty) spare.push_back(static_cast<unsigned>(kc));
    }

    std::vector<Placed> placed(strokes.size());
    std::vector<bool> found(strokes.size(), false);
    // Places are found for all strokes before any code is borrowed, so temporary mappings cannot
    // be mistaken for real keys.
    for (std::size_t i = 0; i < strokes.size(); ++i) found[i] = place(strokes[i].keysym, group, placed[i]);

    std::size_t next = 0;
    std::string stopped;
    while (next < strokes.size() && stopped.empty()) {
        // Map as many missing keysyms as there are spare codes, type up to
        // the first one that does not fit, then give the codes back.
        std::map<XId, unsigned> borrowed;
        // A repeated keysym uses its code again. With 2 spare codes and missing keysyms x y x z,
        // the batch ends before z, and z opens the next one on the first spare code.
        std::size_t end = next;
        for (; end < strokes.size(); ++end) {
            if (found[end] || borrowed.count(strokes[end].keysym)) continue;
            if (borrowed.size() == spare.size()) break;
            borrowed[strokes[end].keysym] = spare[borrowed.size()];
        }
        // Happens only when there is no spare code at all and the next stroke needs one.
        if (end == next) {
            stopped = "no key code is free to type a character the keyboard lacks";
            break;
        }
        for (const auto& [sym, kc] : borrowed) {
            // The keysym fills both levels, so a stroke that carries Shift still gives it.
            KeySym both[2] = {sym, sym};
            XChangeKeyboardMapping(d, static_cast<int>(kc), 2, both, 1);
        }
        if (!borrowed.empty()) XSync(d, False);
        for (std::size_t i = next; i < end; ++i) {
            // The focus is checked at the start of a batch and every 16 strokes, as a check costs
            // round trips to the server; up to 15 strokes may still follow a focus change.
            if ((i - next) % 16 == 0) {
                if (probe_) probe_(result.typed);
                if (!hasFocus(window)) {
                    stopped = "the keyboard focus left the window while typing";
                    // Leaves only the inner loop, so the borrowed codes are still given back below
                    // before the outer loop sees the reason and ends.
                    break;
                }
            }
            if (found[i]) tapKey(placed[i].keycode, placed[i].shift, strokes[i].modifiers);
            else tapKey(borrowed[strokes[i].keysym], false, strokes[i].modifiers);
            ++result.typed;
            if ((i - next) % 64 == 63) XFlush(d);
        }
        XSync(d, False);
        if (!borrowed.empty()) {
            // Clients look keys up when they read them; the spare codes keep
            // their meaning until the window has had time to do so.
            sleepMs(restoreDelayMs_);
            for (const auto& [sym, kc] : borrowed) {
                KeySym none[2] = {NoSymbol, NoSymbol};
                XChangeKeyboardMapping(d, static_cast<int>(kc), 2, none, 1);
            }
            XSync(d, False);
        }
        next = end;
    }
    if (capsWasOn && capsKey) tapKey(capsKey, false, 0);
    XSync(d, False);
    // An empty stroke list skips the loop and counts as done, with nothing typed.
    result.done = stopped.empty();
    result.why = stopped;
    return result;
}

// Sends one half of a key press and leaves the other half to a later call. False means nothing was
// played: no keysym, no XTEST or no key code.
bool X11Typist::playKey(bool down, WORD virtualKey, bool extended) {
    XId sym = X11Keymap::keysymOfVirtualKey(virtualKey);
    // The table yields the left-hand key for these two, and the extended flag marks the right-hand
    // one.
    if (extended && virtualKey == VK_CONTROL) sym = XK_Control_R;
    if (extended && virtualKey == VK_MENU) sym = XK_Alt_R;
    // Without XTEST the key goes the way of a typed one, which says it was refused.
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!sym || !XTestQueryExtension(connection_.display(), &eventBase, &errorBase, &major, &minor)) return false;
    // Only the press reads the keymap; the release looks its key up in the table already stored,
    // so both find the same code while that table stands.
    if (down) takeTestKeymap();
    unsigned code = keycodeOf(sym);
    if (!code) return false;
    XTestFakeKeyEvent(connection_.display(), code, down ? True : False, CurrentTime);
    XFlush(connection_.display());
    return true;
}

// Bit 0x80 tells that a key is down, bit 0x01 that a lock is on. Several keys can share a virtual
// key, so either Shift sets 0x80 for VK_SHIFT.
BYTE X11Typist::keyState(WORD virtualKey) {
    Display* d = connection_.display();
    BYTE state = 0;
    char keys[32] = {};
    XQueryKeymap(d, keys);
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    for (int kc = minCode; kc <= maxCode && kc < 256; ++kc) {
        if (!(keys[kc / 8] & (1 << (kc % 8)))) continue;
        // State 0 names the keys by the first group without modifiers, whatever is held at the
        // moment.
        if (X11Keymap::meaning(d, static_cast<unsigned>(kc), 0).virtualKey == virtualKey) state |= 0x80;
    }
    const char* indicator = virtualKey == VK_CAPITAL   ? "Caps Lock"
                            : virtualKey == VK_NUMLOCK ? "Num Lock"
                            : virtualKey == VK_SCROLL  ? "Scroll Lock"
                                                       : nullptr;
    if (indicator) {
        Bool on = False;
        // The lock state is read from the keyboard's named indicator. If the query fails the bit
        // stays clear, and keys other than the three locks do not get it.
        if (XkbGetNamedIndicator(d, connection_.atom(indicator), nullptr, &on, nullptr, nullptr) && on) state |= 0x01;
    }
    return state;
}

}  // namespace platform::x11
