// Typing into another program's window with real key events (XTest): many
// programs ignore events that other clients send.
//
// Before typing the window must hold the keyboard focus (asked for through
// the window manager, waited for up to a second) and every key the user
// holds, lock keys aside, must be up, so the Enter that closed our dialog
// cannot repeat into the editor. Each character is typed by its keysym at
// the shift level it needs in the current group, with CapsLock off for the
// while; characters the keymap lacks go through spare key codes mapped once
// for the whole text and restored when the server has handled the typing.
// The focus is checked again while typing: when it moves, typing stops.
#pragma once

#include "x11_connection.h"

#include "../../win16_types.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform::x11 {

// One key to type: a keysym with the modifiers (X masks: Shift 1, Control 4,
// Mod1 8) held around it.
struct Stroke {
    XId keysym = 0;
    unsigned modifiers = 0;
};

struct TypingResult {
    bool done = false;
    std::size_t typed = 0;  // strokes that went out
    std::string why;        // what stopped it
    bool refused = false;   // the server takes no typed keys from anyone
};

class X11Typist {
public:
    explicit X11Typist(X11Connection& connection);
    // timestamp: of the event that asked for the typing (0: the server's now),
    // so the window manager lets the activation through.
    TypingResult type(XId window, const std::vector<Stroke>& strokes, unsigned long timestamp);

    // Whether the focus is on the window or inside it.
    bool hasFocus(XId window);
    // Asks the window manager (or the server, where none runs) to activate it.
    void activate(XId window, unsigned long timestamp);
    // Waits (up to timeoutMs) until only lock keys are down; true when so.
    bool waitForKeysUp(int timeoutMs);
    // One key event played as the keyboard would make it (a journal
    // playback): false when the keyboard has no key for it.
    bool playKey(bool down, WORD virtualKey, bool extended);
    // The key's state on the server as the platform keeps it: 0x80 while
    // down, 0x01 while its lock is on (CapsLock, NumLock, ScrollLock).
    BYTE keyState(WORD virtualKey);

    // Called at each check of the focus while typing with the number of
    // keys typed so far (tests move the focus from there).
    void setFocusCheckProbe(std::function<void(std::size_t)> probe) { probe_ = std::move(probe); }
    // Milliseconds the typing waits before the spare key codes are restored.
    void setRestoreDelay(int ms) { restoreDelayMs_ = ms; }

private:
    struct Placed {
        unsigned keycode = 0;
        bool shift = false;
    };
    bool place(XId keysym, int group, Placed& out);
    bool windowManagerActivates();
    void tapKey(unsigned keycode, bool shift, unsigned modifiers);
    unsigned keycodeOf(XId keysym);
    void releaseHeldKeys();
    // The server reads typed keys through the keymap of its test keyboard,
    // which need not be the user's (Xwayland keeps its own default there
    // while the desktop's keyboard has the session's layout). A release of a
    // key that is up makes that keymap the current one without typing
    // anything; then it is read, and keys are looked up in it.
    void takeTestKeymap();
    XId symbolAt(unsigned keycode, int group, int level) const;

    X11Connection& connection_;
    std::vector<XId> keymap_;  // the server's, read by takeTestKeymap()
    int minCode_ = 0;
    int perCode_ = 0;
    int restoreDelayMs_ = 150;
    std::function<void(std::size_t)> probe_;
};

}  // namespace platform::x11
