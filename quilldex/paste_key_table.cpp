#include "paste_key_table.h"

#include "core/string_helpers.h"
#include "platform/win16.h"

#include <cctype>

namespace {

constexpr const char* kSection = "pastekeys";

std::string lowered(std::string_view s) { return FoldedCase(s); }

std::string_view trimmed(std::string_view s) { return Trimmed(s, " \t"); }

}  // namespace

bool parsePasteKey(std::string_view value, PasteKey& out) {
    std::string text = lowered(value);
    std::string_view rest = text;
    PasteKey key;
    std::size_t comma = rest.find(',');
    // Without a comma the whole value is taken. "Ctrl+V , Terminal" gives "ctrl+v" here and
    // "terminal" below.
    std::string_view keys = trimmed(rest.substr(0, comma));
    if (comma != std::string_view::npos) {
        if (trimmed(rest.substr(comma + 1)) != "terminal") return false;
        key.terminal = true;
    }
    if (keys == "ctrl+v") key.keys = PasteKey::Keys::CtrlV;
    else if (keys == "ctrl+shift+v") key.keys = PasteKey::Keys::CtrlShiftV;
    else if (keys == "shift+insert") key.keys = PasteKey::Keys::ShiftInsert;
    else if (keys == "type") key.keys = PasteKey::Keys::Type;
    else return false;
    // Written only on success, so a refused value leaves the caller's PasteKey as it was.
    out = key;
    return true;
}

PasteKeyTable::PasteKeyTable(std::string settingsFile, std::string shippedFile)
    : settingsFile_(std::move(settingsFile)), shippedFile_(std::move(shippedFile)) {}

bool PasteKeyTable::lookUp(const std::string& file, const std::string& key, PasteKey& out) const {
    if (file.empty() || key.empty()) return false;
    char value[64] = {};
    GetPrivateProfileString(kSection, key.c_str(), "", value, sizeof value, file.c_str());
    // An absent key, an empty value and one that does not parse all count as not found, and the
    // search goes on.
    return value[0] && parsePasteKey(value, out);
}

PasteKey PasteKeyTable::forClass(std::string_view windowClass) const {
    // A class name that is no plain word could make an odd profile key: such
    // a window gets the entry for every other class.
    std::string key = lowered(trimmed(windowClass));
    for (char c : key)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) {
            key.clear();
            break;
        }
    PasteKey found;
    for (const std::string* file : {&settingsFile_, &shippedFile_})
        if (lookUp(*file, key, found)) return found;
    // Comes after both files were asked for the class itself, so a shipped entry for the class
    // outranks a "*" in the user's settings.
    for (const std::string* file : {&settingsFile_, &shippedFile_})
        if (lookUp(*file, "*", found)) return found;
    return PasteKey{};
}
