/*
 * Turns alternatives into list entries and slot texts and back, and decides whether typed values
 * and descriptions can be stored. The functions keep no state; joinValues and splitJoined share
 * '|' as their separator.
 */
#include "choice_text.h"

#include "core/string_helpers.h"

namespace choice_text {

namespace {
constexpr std::string_view kEntrySeparator = ",  ";
constexpr std::string_view kTagOpen = "[@";

// Bytes above 127 fail either way: a signed char makes them negative, an unsigned one puts them
// above 126.
bool typeable(char c) { return c >= 32 && c <= 126; }
}  // namespace

bool isTypeable(std::string_view text) {
    for (char c : text)
        if (!typeable(c)) return false;
    return true;
}

std::string typeableOnly(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (typeable(c)) out += c;
    return out;
}

std::string entryText(const Alternative& alternative) {
    std::string out = alternative.value;
    out += kEntrySeparator;
    const std::string description = typeableOnly(alternative.description);
    // A value of 290 characters plus the 3 of the separator leaves 6 for the description. The test
    // keeps the subtraction from wrapping when the value alone fills the entry.
    if (out.size() < kMaxEntry) out.append(description, 0, kMaxEntry - out.size());
    return out;
}

Join joinValues(const std::vector<std::string_view>& values) {
    Join join;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The 1 is for the '|'. With 200 characters joined, a value of 99 would make 300 and is
        // left out, but a shorter one after it may still fit.
        const std::size_t added = values[i].size() + (join.text.empty() ? 0 : 1);
        if (join.text.size() + added > kMaxJoined) {
            join.leftOut.push_back(i);
            continue;
        }
        if (!join.text.empty()) join.text += '|';
        join.text += values[i];
    }
    return join;
}

// Empty parts are kept: "A||B" gives "A", "" and "B", and an empty slot gives one empty string.
std::vector<std::string> splitJoined(std::string_view slotText) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        std::size_t bar = slotText.find('|', from);
        out.emplace_back(slotText.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
    return out;
}

Refusal checkValue(std::string_view value) {
    if (IsBlank(value)) return Refusal::Blank;
    if (!isTypeable(value) || value.find(' ') != std::string_view::npos || value.find(',') != std::string_view::npos ||
        value.find(kTagOpen) != std::string_view::npos)
        return Refusal::Unstorable;
    return Refusal::None;
}

Refusal checkDescription(std::string_view description) {
    if (IsBlank(description)) return Refusal::Blank;
    if (!isTypeable(description) || description.find(kTagOpen) != std::string_view::npos) return Refusal::Unstorable;
    return Refusal::None;
}

}  // namespace choice_text
