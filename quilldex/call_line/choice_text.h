// The texts that pass between a parameter's alternatives and the call line:
// the entries the list shows, the values several chosen entries join into,
// and the checks a text must pass before it may enter the line or a record.
//
// Everything here is plain text work, so it is tested without a display.
#pragma once

#include "core/alternative.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace choice_text {

// An entry of the list is built for at most this many characters, and the
// values joined by '|' never come to more.
inline constexpr std::size_t kMaxEntry = 299;
inline constexpr std::size_t kMaxJoined = 299;

// Characters 32 .. 126 only: what can be typed into an editor as it stands
// (a CR from a CR LF export would arrive as Enter, a tab as a jump).
bool isTypeable(std::string_view text);
// The text with every character outside 32 .. 126 left out.
std::string typeableOnly(std::string_view text);

// "value,  description": the value always whole, the description cut so the
// entry keeps to kMaxEntry characters and shown without the characters the
// list cannot show (a CR kept from a CR LF record, say).
std::string entryText(const Alternative& alternative);

// The chosen values joined by '|' in the order given. A value that would
// take the join past kMaxJoined is left out and its position reported, so
// the list can drop its selection and keep showing what the slot holds.
struct Join {
    std::string text;
    std::vector<std::size_t> leftOut;
};
Join joinValues(const std::vector<std::string_view>& values);

// The values a slot holds as a join: its text split at every '|'.
std::vector<std::string> splitJoined(std::string_view slotText);

// Why the alternatives dialog refuses a value or a description, if it does.
enum class Refusal {
    None,
    Blank,       // nothing but blanks
    Unstorable,  // a blank, ',' or "[@" in a value, "[@" in a description, or a character outside 32 .. 126
};
// A value is written as "[@Or]value description" and read back up to the
// first blank, and the list tells value from description by the first ',':
// so a value holds neither, nor the "[@" that would open a tag.
Refusal checkValue(std::string_view value);
Refusal checkDescription(std::string_view description);

}  // namespace choice_text
