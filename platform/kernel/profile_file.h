// The text of one profile file, parsed into lines so that an edit changes only
// the line concerned and keeps every other line (comments, blank lines, lines
// it does not understand) as it was.
//
// A line "[name]" opens a section; "key=value" in a section is an entry (key
// and value trimmed of blanks, one pair of enclosing quotes dropped from the
// value); a line beginning with ';' is a comment. Lookups ignore case; when a
// section appears twice, its entries are looked up in file order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ProfileFile {
public:
    // Reads LF or CRLF text.
    static ProfileFile parse(std::string_view text);
    // The text with LF line ends.
    std::string text() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Keys of the section in file order, each once; sections likewise.
    std::vector<std::string> keys(std::string_view section) const;
    std::vector<std::string> sections() const;

    // Each returns whether the text changed.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

private:
    enum class Kind { Section, Entry, Other };
    struct Line {
        std::string text;
        Kind kind = Kind::Other;
        std::string name;  // the section's or the key's name, trimmed
    };
    static Line classify(std::string text);
    // Index of the line that holds the section's header, for each occurrence.
    std::vector<std::size_t> sectionStarts(std::string_view section) const;
    std::size_t sectionEnd(std::size_t start) const;

    std::vector<Line> lines_;
};

}  // namespace platform
