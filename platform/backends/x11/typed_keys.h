// What the key and character messages delivered to another program's window
// type there: keysyms, each with the modifiers (Shift, Ctrl, Alt) held around
// it. Modifiers sent as key messages are held for the keys after them;
// characters come as WM_CHAR, so a key message types only what no character
// does (arrows, function keys) or what is held with Ctrl or Alt. Shared by
// every desktop that types with keysyms.
#pragma once

#include "x11_connection.h"

#include "../backend_types.h"

#include <vector>

namespace platform::x11 {

class TypedKeys {
public:
    enum : unsigned { Shift = 1, Control = 2, Alt = 4 };
    struct Key {
        XId keysym = 0;
        unsigned modifiers = 0;
    };
    // Appends what the message types, if anything.
    void take(const DeliveredMessage& message, std::vector<Key>& out);
    // A new window: nothing is held any more.
    void reset() { held_ = 0; }

private:
    unsigned held_ = 0;
};

}  // namespace platform::x11
