#include "entry_key.h"

#include "string_helpers.h"

namespace {

// Room for the sort form of any key put accepts: a single ':' turns into
// "::", so a form is at most one byte longer than its key.
constexpr std::size_t formBuffer = EntryKey::maxLength + 2;

// The sort form of key, built in buffer when it fits, else in spill.
std::string_view sortFormOf(std::string_view key, char* buffer, std::string& spill) {
    const std::size_t first = key.find(':');
    if (first == std::string_view::npos) return key;
    const std::size_t last = key.rfind(':');
    const std::string_view member = key.substr(last + 1);
    const std::string_view owner = key.substr(0, first);
    const std::size_t size = member.size() + 2 + owner.size();
    char* out = buffer;
    if (size > formBuffer) {
        spill.resize(size);
        out = spill.data();
    }
    char* at = out;
    for (char c : member) *at++ = c;
    *at++ = ':';
    *at++ = ':';
    for (char c : owner) *at++ = c;
    return {out, size};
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
