// The word the user has selected in another program (the desktop's primary
// selection). Empty where the display keeps none, without a selection, or
// when the owner does not answer within the time allowed.
#pragma once

#include <cstddef>
#include <string>

class PrimarySelection {
public:
    // At most maxBytes of the selection's text.
    static std::string read(int timeoutMs = 300, std::size_t maxBytes = 4096);
    // The selection as a lookup text: one identifier (letters, digits, '_',
    // not starting with a digit) of at most 299 characters, blanks around it
    // dropped; empty for anything else.
    static std::string asIdentifier(const std::string& text);
};
