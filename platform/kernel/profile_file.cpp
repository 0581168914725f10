/*
 * Keeps a profile text as a list of classified lines and answers lookups and edits on that list.
 * parse splits the text and classify gives each line its kind and name. Lookups by section go
 * through sectionStarts and sectionEnd, which bound the lines of each occurrence, so a line index
 * is what the methods pass around, and it holds only until the next insert or erase. Edits send
 * new lines through classify too, so kind and name agree with the text, and text() joins the list
 * again.
 */
#include "profile_file.h"

#include <algorithm>

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only, so the result does not depend on the locale, and bytes above 0x7F must
// match exactly.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return fold(x) == fold(y);
           });
}

// Needs the same quote character at both ends and at least two characters, so a value that is a
// single quote mark stays as it is. Only the outer pair goes: "'a'" becomes 'a', still in its
// single quotes.
std::string unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

}  // namespace

// A header without its closing bracket still opens a section: "[ab" gets the name "ab". Text after
// the bracket stays in the line but not in the name. A line with neither a bracket in front nor an
// '=' remains Other, so lookups pass over it while text() still writes it.
ProfileFile::Line ProfileFile::classify(std::string text) {
    Line line;
    std::string_view body = trim(text);
    if (!body.empty() && body.front() == '[') {
        line.kind = Kind::Section;
        std::string_view name = body.substr(1);
        std::size_t close = name.find(']');
        if (close != std::string_view::npos) name = name.substr(0, close);
        line.name = std::string(trim(name));
    } else if (!body.empty() && body.front() != ';') {
        std::size_t eq = body.find('=');
        if (eq != std::string_view::npos) {
            line.kind = Kind::Entry;
            line.name = std::string(trim(body.substr(0, eq)));
        }
    }
    // body is a view into text, so the move has to come after its last use.
    line.text = std::move(text);
    return line;
}

ProfileFile ProfileFile::parse(std::string_view text) {
    ProfileFile file;
    // Text that ends in a newline is used up by the last remove_prefix and adds no empty line:
    // "a\nb" and "a\nb\n" both give two lines. text() ends both with a newline.
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        file.lines_.push_back(classify(std::string(raw)));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return file;
}

std::string ProfileFile::text() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.text;
        out += '\n';
    }
    return out;
}

std::vector<std::size_t> ProfileFile::sectionStarts(std::string_view section) const {
    std::vector<std::size_t> starts;
    std::string_view wanted = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && sameName(lines_[i].name, wanted)) starts.push_back(i);
    return starts;
}

// Gives the index one past the section's last line: the next header of whatever name, or the end
// of the list.
std::size_t ProfileFile::sectionEnd(std::size_t start) const {
    std::size_t i = start + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
    return i;
}

std::optional<std::string> ProfileFile::value(std::string_view section, std::string_view key) const {
    std::string_view wanted = trim(key);
    for (std::size_t start : sectionStarts(section)) {
        for (std::size_t i = start + 1, end = sectionEnd(start); i < end; ++i) {
            const Line& line = lines_[i];
            if (line.kind == Kind::Entry && sameName(line.name, wanted)) {
                std::string_view body = line.text;
                // An Entry has an '=' by classification, so find succeeds here. The first one
                // divides the line: "a=b=c" has the value "b=c".
                return unquoted(trim(body.substr(body.find('=') + 1)));
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> ProfileFile::keys(std::string_view section) const {
    std::vector<std::string> names;
    for (std::size_t start : sectionStarts(section))
        for (std::size_t i = start + 1, end = sectionEnd(start); i < end; ++i) {
            const Line& line = lines_[i];
            if (line.kind != Kind::Entry) continue;
            // The first spelling met is the one reported: with "Color" and later "COLOR", the list
            // holds only "Color".
            bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return sameName(n, line.name); });
            if (!seen) names.push_back(line.name);
        }
    return names;
}

std::vector<std::string> ProfileFile::sections() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.kind != Kind::Section) continue;
        bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return sameName(n, line.name); });
        if (!seen) names.push_back(line.name);
    }
    return names;
}

// Changes the first matching entry in file order, which is the one value() finds, so a later
// lookup reads the line written here. Further duplicates stay untouched.
bool ProfileFile::set(std::string_view section, std::string_view key, std::string_view value) {
    std::string_view wantedKey = trim(key);
    std::string entry = std::string(wantedKey) + "=" + std::string(value);
    std::vector<std::size_t> starts = sectionStarts(section);
    for (std::size_t start : starts)
        for (std::size_t i = start + 1, end = sectionEnd(start); i < end; ++i) {
            Line& line = lines_[i];
            if (line.kind != Kind::Entry || !sameName(line.name, wantedKey)) continue;
            // Keep the key as the file spells it; only the value changes.
            std::string kept = line.name + "=" + std::string(value);
            // Compares whole lines, not values: "Color = red" set to "red" is rewritten as
            // "Color=red" and counts as a change.
            if (line.text == kept) return false;
            line = classify(std::move(kept));
            return true;
        }
    if (!starts.empty()) {
        // Append after the section's last entry, so that the blank lines and
        // comments leading to the next section stay with it.
        std::size_t at = starts.front() + 1;
        for (std::size_t i = at, end = sectionEnd(starts.front()); i < end; ++i)
            if (lines_[i].kind == Kind::Entry) at = i + 1;
        // With the header at index 3 and entries at 4 and 6, the new line goes in at 7. In a
        // section without entries it goes directly below the header.
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), classify(std::move(entry)));
        return true;
    }
    // Sets the new section off with an empty line, unless the list is empty or already ends in a
    // blank one.
    if (!lines_.empty() && !trim(lines_.back().text).empty()) lines_.push_back(classify(""));
    lines_.push_back(classify("[" + std::string(trim(section)) + "]"));
    lines_.push_back(classify(std::move(entry)));
    return true;
}

// Removes each duplicate in each occurrence of the section. If one were left, value() would find
// it and the key would seem to come back with another value.
bool ProfileFile::removeKey(std::string_view section, std::string_view key) {
    std::string_view wanted = trim(key);
    bool changed = false;
    std::vector<std::size_t> starts = sectionStarts(section);
    // Back to front, so that erasing keeps the earlier indices valid.
    for (auto s = starts.rbegin(); s != starts.rend(); ++s) {
        // The test runs before the decrement, so with the header at 2 and the end at 5 the loop
        // visits 4 and 3 and never reaches the header.
        for (std::size_t i = sectionEnd(*s); i-- > *s + 1;) {
            if (lines_[i].kind == Kind::Entry && sameName(lines_[i].name, wanted)) {
                lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            }
        }
    }
    return changed;
}

// Takes out each occurrence from its header up to the next header, comments and blank lines
// included. Going from the last to the first keeps the remaining start indices valid.
bool ProfileFile::removeSection(std::string_view section) {
    std::vector<std::size_t> starts = sectionStarts(section);
    for (auto s = starts.rbegin(); s != starts.rend(); ++s)
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*s),
                     lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(*s)));
    return !starts.empty();
}

}  // namespace platform
