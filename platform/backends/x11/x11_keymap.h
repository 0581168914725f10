// Keys between X and the platform: an X key event as the platform's virtual
// key, PC scan code and Latin-1 character, and the keysyms that type a
// character or a virtual key into another program.
//
// Virtual keys come from the key's keysym without modifiers, so a letter is
// the letter the layout in use puts on that key; keys whose keysym has no
// virtual key of its own (an umlaut key) are named by their place on the PC
// keyboard.
#pragma once

#include "x11_connection.h"

#include "../../win16_types.h"

namespace platform::x11 {

struct KeyMeaning {
    WORD virtualKey = 0;  // 0: a key the platform has no name for
    BYTE scanCode = 0;
    bool extended = false;
    int character = -1;   // Latin-1, or -1 when the press types nothing
};

class X11Keymap {
public:
    // keycode and state as in the X key event; group taken from the state.
    static KeyMeaning meaning(_XDisplay* display, unsigned keycode, unsigned state);
    // The virtual key of a keysym, 0 when it has none.
    static WORD virtualKeyOfKeysym(XId keysym);
    // The keysym that types a Latin-1 character (CR and LF are Return), 0 for none.
    static XId keysymOfCharacter(unsigned char c);
    // The keysym of a control key sent as WM_KEYDOWN (arrows, Enter, F-keys...), 0 for none.
    static XId keysymOfVirtualKey(WORD virtualKey);
};

}  // namespace platform::x11
