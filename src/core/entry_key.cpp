#include "entry_key.h"

#include "string_helpers.h"

namespace {

// Room for the sort form of any key put accepts: a single ':' turns into
// "::", so a form is at most one byte longer than its key.
constexpr std::size_t formBuffer = EntryKey::maxLength + 2;

std::size_t writeForm(std::string_view key, char* out) {
    const std::size_t first = key.find(':');
    if (first == std::string_view::npos) {
        key.copy(out, key.size());
        return key.size();
    }
    const std::size_t last = key.rfind(':');
    const std::string_view member = key.substr(last + 1);
    const std::string_view owner = key.substr(0, first);
    member.copy(out, member.size());
    out[member.size()] = ':';
    out[member.size() + 1] = ':';
    owner.copy(out + member.size() + 2, owner.size());
    return member.size() + 2 + owner.size();
}

// The sort form of key, built in buffer when it fits, else in spill.
std::string_view sortFormOf(std::string_view key, char* buffer, std::string& spill) {
    if (key.find(':') == std::string_view::npos) return key;
    char* out = buffer;
    if (key.size() + 1 > formBuffer) {
        spill.resize(key.size() + 1);
        out = spill.data();
    }
    return {out, writeForm(key, out)};
}

}  // namespace

EntryKey::Check EntryKey::check(std::string_view text) {
    if (text.size() > maxLength) return Check::TooLong;
    if (text.find('\0') != std::string_view::npos) return Check::HasNul;
    return Check::Ok;
}

std::optional<EntryKey> EntryKey::from(std::string_view text) {
    if (check(text) != Check::Ok) return std::nullopt;
    return EntryKey(text);
}

std::size_t EntryKey::writeSortForm(std::string_view text, char* out) { return writeForm(text, out); }

std::string EntryKey::sortForm(std::string_view text) {
    char buffer[formBuffer];
    std::string spill;
    return std::string(sortFormOf(text, buffer, spill));
}

int compareKeys(std::string_view a, std::string_view b) {
    char bufferA[formBuffer];
    char bufferB[formBuffer];
    std::string spillA;
    std::string spillB;
    return CompareNoCase(sortFormOf(a, bufferA, spillA), sortFormOf(b, bufferB, spillB));
}
