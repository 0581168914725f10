// What types into other programs on a Wayland desktop: a keyboard of our own
// the desktop lets us add, or the desktop's remote desktop portal.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::wayland {

// One key to type: an xkb keysym with the modifiers held around it.
struct KeyStroke {
    enum : unsigned { Shift = 1, Control = 2, Alt = 4 };
    std::uint32_t keysym = 0;
    unsigned modifiers = 0;
    constexpr bool operator==(const KeyStroke&) const = default;
};

class KeyTyper {
public:
    virtual ~KeyTyper() = default;
    // Presses and releases each stroke in order; false when the desktop took them not.
    virtual bool type(const std::vector<KeyStroke>& strokes) = 0;
    // One press or release (a journal's key); false when it could not go out.
    virtual bool key(std::uint32_t keysym, bool down) = 0;
};

}  // namespace platform::wayland
