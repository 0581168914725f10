// Text as the protocol counts it: UTF-8 on the wire, positions in UTF-16
// code units. Database texts are 8-bit and not always UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text as valid UTF-8: valid sequences kept, every other byte taken as
// the Latin-1 character of that value.
std::string asUtf8(std::string_view text);

// The length of a UTF-8 text in UTF-16 code units (a byte that begins no
// valid sequence counts one).
std::size_t utf16Length(std::string_view text);

// The byte offset in `line` that lies `units` UTF-16 code units from its
// start: the line's length when it is shorter, the start of a character
// whose pair the count would split.
std::size_t byteOffsetOfUtf16(std::string_view line, std::size_t units);
