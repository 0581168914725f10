#include "x11_key_grabber.h"

#include "x11_keymap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>

namespace platform::x11 {

X11KeyGrabber::X11KeyGrabber(X11Connection& connection) : connection_(connection) {}

X11KeyGrabber::~X11KeyGrabber() {
    // An abandoned connection has no display, and its grabs must then be left alone.
    if (!connection_.display()) return;
    for (const Registered& r : keys_) ungrabOne(r);
    XFlush(connection_.display());
}

// A grab matches the modifier state exactly, so a key grabbed without the lock bits would not fire
// while Caps Lock is on. With Num Lock on Mod2 (0x10) and no Scroll Lock, the result is 0, 0x2,
// 0x10 and 0x12.
std::vector<unsigned> X11KeyGrabber::lockCombinations() {
    Display* d = connection_.display();
    unsigned numMask = 0, scrollMask = 0;
    if (XModifierKeymap* map = XGetModifierMapping(d)) {
        KeyCode num = XKeysymToKeycode(d, XK_Num_Lock);
        KeyCode scroll = XKeysymToKeycode(d, XK_Scroll_Lock);
        for (int mod = 0; mod < 8; ++mod)
            for (int k = 0; k < map->max_keypermod; ++k) {
                KeyCode code = map->modifiermap[mod * map->max_keypermod + k];
                // Unused slots hold 0, which is also the code of a lock key the keyboard lacks;
                // without this test the two would match.
                if (!code) continue;
                if (code == num) numMask = 1u << mod;
                if (code == scroll) scrollMask = 1u << mod;
            }
        XFreeModifiermap(map);
    }
    std::vector<unsigned> locks = {LockMask};
    if (numMask) locks.push_back(numMask);
    // Two locks on one modifier would only produce duplicate combinations.
    if (scrollMask && scrollMask != numMask) locks.push_back(scrollMask);
    std::vector<unsigned> out;
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        unsigned m = 0;
        for (std::size_t i = 0; i < locks.size(); ++i)
            if (subset & (1u << i)) m |= locks[i];
        out.push_back(m);
    }
    return out;
}

bool X11KeyGrabber::grabOne(Registered& r, std::string& why) {
    Display* d = connection_.display();
    XId sym = X11Keymap::keysymOfVirtualKey(r.virtualKey);
    r.keycode = sym ? XKeysymToKeycode(d, sym) : 0;
    // Key code 0 is AnyKey to XGrabKey and would grab the whole keyboard.
    if (!r.keycode) {
        why = "the keyboard has no key for virtual key " + std::to_string(r.virtualKey);
        return false;
    }
    r.xModifiers = ((r.modifiers & Shift) ? ShiftMask : 0u) | ((r.modifiers & Control) ? ControlMask : 0u) |
                   ((r.modifiers & Alt) ? Mod1Mask : 0u);
    unsigned long before = connection_.errors();
    // The pointer stays free, while the keyboard freezes at the press until XAllowEvents decides
    // where the key goes.
    for (unsigned locks : lockCombinations())
        XGrabKey(d, static_cast<int>(r.keycode), r.xModifiers | locks, connection_.root(), False, GrabModeAsync,
                 GrabModeSync);
    // XGrabKey returns before the server has answered; a refusal shows in the error count only
    // after this round trip.
    XSync(d, False);
    if (connection_.errors() != before) {
        // Some lock combinations may have been granted before one was refused, so all are given
        // back.
        ungrabOne(r);
        XSync(d, False);
        why = "another program holds that key already (" + connection_.lastError() + ")";
        return false;
    }
    return true;
}

void X11KeyGrabber::ungrabOne(const Registered& r) {
    // As AnyKey, a 0 here would release the grabs of other keys too.
    if (!r.keycode) return;
    for (unsigned locks : lockCombinations())
        XUngrabKey(connection_.display(), static_cast<int>(r.keycode), r.xModifiers | locks, connection_.root());
}

bool X11KeyGrabber::grab(WORD virtualKey, unsigned modifiers, std::string& why) {
    why.clear();
    for (Registered& r : keys_)
        if (r.virtualKey == virtualKey && r.modifiers == modifiers) {
            if (r.keycode) return true;
            if (grabOne(r, why)) return true;
            r.keycode = 0;  // registered still, tried again later
            return false;
        }
    Registered r{virtualKey, modifiers};
    if (!grabOne(r, why)) return false;
    keys_.push_back(r);
    return true;
}

void X11KeyGrabber::ungrab(WORD virtualKey, unsigned modifiers) {
    auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Registered& r) {
        return r.virtualKey == virtualKey && r.modifiers == modifiers;
    });
    if (it == keys_.end()) return;
    ungrabOne(*it);
    XFlush(connection_.display());
    keys_.erase(it);
}

void X11KeyGrabber::regrab() {
    // The old grabs went with the old key codes. A key that cannot be had
    // now (gone from the keyboard while a layout changes, held by another
    // program for a moment) stays registered and is tried again at the next
    // change and from time to time, never dropped.
    for (Registered& r : keys_) {
        ungrabOne(r);
        r.keycode = 0;
    }
    retryMissing();
}

void X11KeyGrabber::retryMissing() {
    lastRetry_ = std::chrono::steady_clock::now();
    for (Registered& r : keys_) {
        if (r.keycode) continue;
        std::string why;
        if (!grabOne(r, why)) r.keycode = 0;
    }
}

void X11KeyGrabber::retryNow() {
    bool missing = std::any_of(keys_.begin(), keys_.end(), [](const Registered& r) { return r.keycode == 0; });
    if (missing && std::chrono::steady_clock::now() - lastRetry_ >= std::chrono::seconds(1)) retryMissing();
}

bool X11KeyGrabber::handleEvent(XEvent& e) {
    if (e.type != KeyPress && e.type != KeyRelease) return false;
    if (e.xkey.window != connection_.root()) return false;
    unsigned state = e.xkey.state & (ShiftMask | ControlMask | Mod1Mask);
    auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Registered& r) {
        return r.keycode && r.keycode == e.xkey.keycode && r.xModifiers == state;
    });
    Display* d = connection_.display();
    if (it == keys_.end()) {
        if (e.type == KeyPress) XAllowEvents(d, ReplayKeyboard, e.xkey.time);
        return false;
    }
    lastTime_ = e.xkey.time;
    KeyMeaning m = X11Keymap::meaning(d, e.xkey.keycode, e.xkey.state);
    LPARAM data = 1 | (static_cast<LPARAM>(m.scanCode) << 16);
    if (m.extended) data |= static_cast<LPARAM>(1) << 24;
    if (e.type == KeyRelease) data |= static_cast<LPARAM>(1) << 31;
    bool keep = hook_ ? hook_(it->virtualKey, data) : false;
    if (e.type == KeyPress) {
        // The frozen keyboard goes on: with the key replayed to the focused
        // program, or with the key kept (its release comes to us as well).
        XAllowEvents(d, keep ? AsyncKeyboard : ReplayKeyboard, e.xkey.time);
        XFlush(d);
    }
    return true;
}

}  // namespace platform::x11
