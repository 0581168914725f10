// The characters key presses type under the keyboard layout the server has
// now, found as the server's own tables give them (libxkbcommon on the
// server's keymap) with the user's compose table: AltGr levels, dead keys
// (^ then space, an acute then e) and compose sequences type what they type
// in every other program of the desktop, whatever the layout.
//
// Each press is translated with the modifiers and group its event carries,
// so no key state has to be followed between events.
#pragma once

#include "x11_connection.h"

#include <memory>

union _XEvent;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace platform::x11 {

class X11KeyTranslator {
public:
    // What a press types: a Latin-1 character, or one of these.
    static constexpr int kNothing = -2;   // the press types nothing (a dead key, a modifier, a compose step)
    static constexpr int kUnknown = -1;   // the layout is not known here: the caller decides

    explicit X11KeyTranslator(X11Connection& connection);
    ~X11KeyTranslator();
    X11KeyTranslator(const X11KeyTranslator&) = delete;
    X11KeyTranslator& operator=(const X11KeyTranslator&) = delete;

    // False when the server's keymap could not be had (no XKB there).
    bool ready() const { return state_ != nullptr; }
    // After the keyboard mapping changed: the keymap read again.
    void refresh();
    // An XKB notice of a new keymap (a layout switched, a keymap loaded):
    // true when it was one, the keymap read again.
    bool handleEvent(_XEvent& event);
    // The character of a key press (keycode and state as in the X event).
    // A character outside Latin-1 types nothing, as the platform's 8-bit
    // text cannot hold it.
    int press(unsigned keycode, unsigned state);

private:
    void release();

    X11Connection& connection_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    xkb_compose_table* composeTable_ = nullptr;
    xkb_compose_state* compose_ = nullptr;
    int device_ = -1;
    int xkbEventBase_ = -1;
};

}  // namespace platform::x11
