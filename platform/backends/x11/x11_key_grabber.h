// Keys taken from every program for a keyboard hook: one key with an exact
// set of Shift, Ctrl and Alt, grabbed at the root window with every
// combination of the lock keys (CapsLock, NumLock, ScrollLock as the
// modifier map names them), and grabbed again when the keyboard mapping
// changes. Nothing else of other programs' typing is seen.
//
// The grab is synchronous: the keyboard waits while the hook procedure
// decides, and a key it passes on is replayed to the focused program as if
// nobody had looked at it.
#pragma once

#include "../backend.h"
#include "x11_connection.h"

#include "../../win16_types.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

union _XEvent;

namespace platform::x11 {

// The hook is called for each press and release of a grabbed key with the
// key data the platform's keyboard hooks get (repeat count, scan code,
// extended bit, bit 31 on release); true keeps the key, false passes it on.
class X11KeyGrabber : public BackendKeyGrabs {
public:

    explicit X11KeyGrabber(X11Connection& connection);
    ~X11KeyGrabber() override;
    X11KeyGrabber(const X11KeyGrabber&) = delete;
    X11KeyGrabber& operator=(const X11KeyGrabber&) = delete;

    void setHook(Hook hook) override { hook_ = std::move(hook); }
    // False, with the reason, when the keyboard has no such key or another
    // program holds the grab already.
    bool grab(WORD virtualKey, unsigned modifiers, std::string& why) override;
    void ungrab(WORD virtualKey, unsigned modifiers) override;
    // After a MappingNotify: key codes and lock modifiers may have moved.
    // A key that cannot be grabbed now is kept and tried again.
    void regrab();
    // Tries again, at most once a second, the keys not held now.
    void retryNow();
    // A key event that reached the root through a grab; true when it was one of ours.
    bool handleEvent(_XEvent& event);
    // The server time of the last grabbed key event: the hot key's time, for
    // the window the key raises or starts.
    unsigned long lastTime() const override { return lastTime_; }

private:
    struct Registered {
        WORD virtualKey;
        unsigned modifiers;
        unsigned keycode = 0;  // 0 while the key is not held
        unsigned xModifiers = 0;
    };
    std::vector<unsigned> lockCombinations();
    bool grabOne(Registered& r, std::string& why);
    void ungrabOne(const Registered& r);
    void retryMissing();

    X11Connection& connection_;
    std::vector<Registered> keys_;
    Hook hook_;
    unsigned long lastTime_ = 0;
    std::chrono::steady_clock::time_point lastRetry_{};
};

}  // namespace platform::x11
