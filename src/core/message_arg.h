// One argument of a catalogue message: a string for %s or a number for %d.
// It refers to the caller's text, so it lives only for the call it is made for.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

class MessageArg {
public:
    enum class Kind { None, Text, Number };

    constexpr MessageArg() = default;
    MessageArg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
    MessageArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    MessageArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
    template <std::integral N>
    constexpr MessageArg(N number) : kind_(Kind::Number), number_(static_cast<long long>(number)) {}

    Kind kind() const { return kind_; }
    // The argument as %s shows it (a number in decimal).
    std::string asText() const;
    // The argument as %d shows it: a number as a signed 16-bit value, which
    // is what the catalogue's %d has always meant; a text as it is.
    std::string asNumber16() const;

private:
    Kind kind_ = Kind::None;
    std::string_view text_;
    long long number_ = 0;
};
