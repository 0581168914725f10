// The hot-key setting ("fkey" in section "main" of quilldex.ini): items
// separated by ',', compared in upper case and recognised by their first
// letter: A (Alt), C (Ctrl), S (Shift) and one F item naming the function
// key, "F1" to "F12". The settings store and the keyboard hook both read it
// here, so they always agree on what a setting means.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Modifier bits of the hot key.
inline constexpr std::uint16_t kHotKeyAlt = 1;
inline constexpr std::uint16_t kHotKeyCtrl = 2;
inline constexpr std::uint16_t kHotKeyShift = 4;
inline constexpr std::uint8_t kVkF1 = 0x70;
inline constexpr std::uint8_t kVkF12 = 0x7B;

struct HotKeySetting {
    // VK_F1 .. VK_F12, or 0 when the setting names no usable function key.
    std::uint8_t key = 0;
    std::uint16_t modifiers = 0;
    // An item began with a letter other than A, C, F and S (or was empty).
    bool unknownItem = false;
    // The F item as written, upper-cased ("F12"); empty when there was none.
    std::string keyItem;
};

// The function key an F item names: only digits may follow the F, and their
// number must be 1 to 12 ("F0", "F13", "F1X" and "F1 " name none). 0 for none.
std::uint8_t functionKeyOf(std::string_view item);

// Reads a whole setting. Two F items name no key, as one of them would have
// to be guessed.
HotKeySetting parseHotKeySetting(std::string_view text);

// The normalised form: "F" and the number, then ",SHIFT", ",ALT", ",CTRL" as set.
std::string formatHotKeySetting(std::uint8_t key, std::uint16_t modifiers);
