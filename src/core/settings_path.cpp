/*
 * Splits a path string into file, section and key, then reads or writes that entry as text through
 * the profile calls; integers and colours are parsed from the text afterwards. The one shared
 * state is the settings file name, which splitPath consults on every call. It decides whether a
 * path's first component is a file or a section, so the same path means different things before
 * and after SetSettingsFile.
 */
#include "settings_path.h"

#include "path_helpers.h"
#include "platform/kernel/profile.h"

#include <vector>

namespace {

// The one settings file of the process, like the program's message catalogue.
std::string& settingsFileName() {
    // Built on first use, so code that runs during static initialisation can already call it. An
    // empty name means that no file is set.
    static std::string name;
    return name;
}

struct SettingPlace {
    std::string file;
    std::string section;
    std::string key;
};

// Splits a path into file, section and key; false when a part is missing.
bool splitPath(std::string_view path, SettingPlace& place) {
    if (path.size() < 2) return false;
    // With no file set, "/a.ini/main/fkey" gives file "a.ini", section "main" and key "fkey". With
    // one set, the same path gives section "a.ini" and key "main/fkey".
    const char separator = path.front();
    std::string_view rest = path.substr(1);
    if (settingsFileName().empty()) {
        const std::size_t end = rest.find(separator);
        if (end == std::string_view::npos || end == 0) return false;
        place.file = programPath(rest.substr(0, end));
        rest = rest.substr(end + 1);
    } else {
        place.file = settingsFileName();
    }
    const std::size_t end = rest.find(separator);
    // An empty section or key is refused: for "/main/" the rest is "main/", end is 4, and 5 >= 5
    // fails the path.
    if (end == std::string_view::npos || end == 0 || end + 1 >= rest.size()) return false;
    place.section.assign(rest.substr(0, end));
    place.key.assign(rest.substr(end + 1));
    return true;
}

}  // namespace

void SetSettingsFile(std::string_view name) { settingsFileName() = programPath(name); }

const std::string& SettingsFile() { return settingsFileName(); }

void ClearSettingsFile() { settingsFileName().clear(); }

std::string ReadSetting(std::string_view path, std::string_view defaultValue) {
    SettingPlace place;
    const std::string fallback(defaultValue);
    if (!splitPath(path, place)) return fallback;
    // The profile call cuts at the buffer's end, so read again with more room
    // until the value fits: a cut path would name another file.
    std::vector<char> buffer(300);
    for (;;) {
        const int n = GetPrivateProfileString(place.section.c_str(), place.key.c_str(), fallback.c_str(),
                                              buffer.data(), static_cast<int>(buffer.size()), place.file.c_str());
        if (n < 0) return fallback;
        // A cut value fills the buffer up to its NUL, so 299 characters in 300 bytes may be
        // incomplete and are read again; 298 are known to be whole.
        if (static_cast<std::size_t>(n) + 1 < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
        // Bounds the growth: from 300 bytes, fourfold steps end at 19660800, and whatever fits
        // there is returned.
        if (buffer.size() >= (1u << 24)) return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 4);
    }
}

bool WriteSetting(std::string_view path, std::string_view value) {
    SettingPlace place;
    if (!splitPath(path, place)) return false;
    const std::string text(value);
    return WritePrivateProfileString(place.section.c_str(), place.key.c_str(), text.c_str(), place.file.c_str()) !=
           FALSE;
}

std::int16_t LeadingInt16(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is one above the positive limit so that -32768 stays reachable: "-40000" gives
        // -32768, while "40000" is lowered to 32767 below.
        if (value > 32768) value = 32768;  // stays saturated, never wraps
    }
    if (negative) return static_cast<std::int16_t>(-value);
    return static_cast<std::int16_t>(value > 32767 ? 32767 : value);
}

std::int16_t ReadIntSetting(std::string_view path, std::int16_t defaultValue) {
    // The empty default makes an absent key and an empty value look alike, so both give
    // defaultValue.
    const std::string text = ReadSetting(path, "");
    if (text.empty()) return defaultValue;
    return LeadingInt16(text);
}

COLORREF ParseColour(std::string_view text, COLORREF defaultValue) {
    unsigned part[3] = {0, 0, 0};
    std::size_t i = 0;
    for (unsigned& value : part) {
        while (i < text.size() && !(text[i] >= '0' && text[i] <= '9')) ++i;
        // Numbers already found are dropped here; a colour is never mixed from text and default.
        // "RGB(300,0,5)" has all three and gives 44, 0, 5.
        if (i == text.size()) return defaultValue;
        // Kept modulo 256 as it is read: the number cut to 8 bits, with no overflow.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = (value * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFF;
    }
    return RGB(static_cast<BYTE>(part[0]), static_cast<BYTE>(part[1]), static_cast<BYTE>(part[2]));
}

COLORREF ReadColourSetting(std::string_view path, COLORREF defaultValue) {
    const std::string text = ReadSetting(path, "");
    if (text.empty()) return defaultValue;
    return ParseColour(text, defaultValue);
}

std::string FormatColour(COLORREF colour) {
    return "RGB(" + std::to_string(GetRValue(colour)) + "," + std::to_string(GetGValue(colour)) + "," +
           std::to_string(GetBValue(colour)) + ")";
}
