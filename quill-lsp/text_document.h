// One document the client has open: its text and version, changed whole or
// by ranges, with positions in lines and UTF-16 code units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TextDocument {
public:
    // A document never grows past this; a change that would is refused.
    static constexpr std::size_t kMaxText = 32u << 20;

    struct Position {
        std::int64_t line = 0;
        std::int64_t character = 0;  // UTF-16 code units into the line
    };

    TextDocument(std::string text, std::int64_t version);

    const std::string& text() const { return text_; }
    std::int64_t version() const { return version_; }
    void setVersion(std::int64_t version) { version_ = version; }

    // The byte offset of a position; a line past the end gives the end, a
    // character past its line's end that line's end (before its line break).
    std::size_t offsetOf(Position position) const;
    Position positionOf(std::size_t offset) const;

    // Replaces the text whole; false (and nothing changed) past kMaxText.
    bool setText(std::string_view text);
    // Replaces the range between two positions (in either order); false
    // (and nothing changed) when the result would pass kMaxText.
    bool replace(Position start, Position end, std::string_view text);

private:
    std::string text_;
    std::int64_t version_ = 0;
};
