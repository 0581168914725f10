// The setting values a user (or anything) may write into quilldex.ini: the
// hot key, a number, a colour, a caption list. None may crash, and what is
// accepted must be a key F1 to F12 that writes back to itself.
#include "core/hot_key_setting.h"
#include "core/settings_path.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const HotKeySetting setting = parseHotKeySetting(text);
    if (setting.key != 0) {
        if (setting.key < kVkF1 || setting.key > kVkF12 || setting.modifiers > 7) std::abort();
        const HotKeySetting again = parseHotKeySetting(formatHotKeySetting(setting.key, setting.modifiers));
        if (again.key != setting.key || again.modifiers != setting.modifiers || again.unknownItem) std::abort();
    }
    const std::uint8_t key = functionKeyOf(text);
    if (key != 0 && (key < kVkF1 || key > kVkF12)) std::abort();
    LeadingInt16(text);
    const COLORREF colour = ParseColour(text, 0x01020304);
    if (colour != 0x01020304 && (colour >> 24) != 0) std::abort();
    return 0;
}
