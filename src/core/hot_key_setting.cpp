/*
 * Translates between the setting's text and a key code with modifier bits. Parsing goes through
 * every item, collecting bits and the F item, and does not stop at an unknown one: "CTRL,F5" gives
 * key 116 and modifiers 2.
 */
#include "hot_key_setting.h"

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::uint8_t functionKeyOf(std::string_view item) {
    // At most two digits follow the F, so number stays below 100. "F01" is accepted as F1.
    if (item.size() < 2 || item.size() > 3 || upper(item[0]) != 'F') return 0;
    unsigned number = 0;
    for (const char c : item.substr(1)) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    // Checked before 111 is added, so no large number can wrap onto a key.
    if (number < 1 || number > 12) return 0;
    return static_cast<std::uint8_t>(111 + number);
}

HotKeySetting parseHotKeySetting(std::string_view text) {
    HotKeySetting out;
    int keyItems = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // front() must not be called on an empty item, so '\0' stands in and leads to the default
        // case.
        switch (item.empty() ? '\0' : upper(item.front())) {
        case 'A': out.modifiers |= kHotKeyAlt; break;
        case 'C': out.modifiers |= kHotKeyCtrl; break;
        case 'S': out.modifiers |= kHotKeyShift; break;
        case 'F':
            ++keyItems;
            out.keyItem.clear();
            for (const char c : item) out.keyItem += upper(c);
            out.key = functionKeyOf(item);
            break;
        default: out.unknownItem = true; break;
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // keyItem still holds the last F item.
    if (keyItems > 1) out.key = 0;
    return out;
}

std::string formatHotKeySetting(std::uint8_t key, std::uint16_t modifiers) {
    // The key must be 112 to 123, giving "F1" to "F12"; 0 for no key has no valid form.
    std::string out = "F" + std::to_string(key - 111);
    if (modifiers & kHotKeyShift) out += ",SHIFT";
    if (modifiers & kHotKeyAlt) out += ",ALT";
    if (modifiers & kHotKeyCtrl) out += ",CTRL";
    return out;
}
