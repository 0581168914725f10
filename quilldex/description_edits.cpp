/*
 * Tests texts typed into a description's fields, with no state kept between calls. The include
 * list is the one text rebuilt on the way; the other checks answer yes, no or a reason. Characters
 * go to the ctype functions as unsigned values, because negative ones are undefined there.
 */
#include "description_edits.h"

#include "core/path_helpers.h"
#include "core/string_helpers.h"

#include <cctype>

namespace {

bool isBlankChar(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) { return Trimmed(s, " \t"); }

bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool hasHeaderExtension(std::string_view name) {
    // The last dot decides, so "a.b.hpp" passes on ".HPP", while a name without a dot, such as
    // "string", is refused.
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext;
    for (char c : name.substr(dot)) ext += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".H" || ext == ".HPP" || ext == ".HXX";
}

}  // namespace

std::optional<std::string> normaliseIncludeList(std::string_view text) {
    std::string_view rest = trimmed(text);
    std::string result;
    // Each round takes one bracketed name: < stdio.h >"my.H" gives <stdio.h> first, then "my.H"
    // after a blank. One bad item refuses the whole list, so a half-read result is not returned.
    while (!rest.empty()) {
        char open = rest.front();
        char close;
        if (open == '<') close = '>';
        else if (open == '"') close = '"';
        else return std::nullopt;
        std::size_t end = rest.find(close, 1);
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view name = trimmed(rest.substr(1, end - 1));
        // A name still holding a blank would be split into two words by the Include button.
        if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
        if (name.find_first_of("<>\"") != std::string_view::npos) return std::nullopt;
        if (!hasHeaderExtension(name) || fullPath(name).empty()) return std::nullopt;
        if (!result.empty()) result += ' ';
        result += open;
        result += name;
        result += close;
        rest = rest.substr(end + 1);
        while (!rest.empty() && isBlankChar(rest.front())) rest.remove_prefix(1);
    }
    return result;
}

bool isValidPrefix(std::string_view text) {
    if (text == "::") return true;
    if (text.empty()) return false;
    std::size_t at = 0;
    // Each round consumes one identifier and its "::". "a::b::" takes two rounds; "a::b" fails in
    // the second, as nothing follows b.
    while (at < text.size()) {
        if (!isIdentifierStart(text[at])) return false;
        while (at < text.size() && isIdentifierChar(text[at])) ++at;
        if (text.substr(at, 2) != "::") return false;
        at += 2;
    }
    return true;
}

bool isValidFunctionName(std::string_view text) {
    if (!text.empty() && text.front() == '~') text.remove_prefix(1);
    if (text.empty() || !isIdentifierStart(text.front())) return false;
    for (char c : text)
        if (!isIdentifierChar(c)) return false;
    return true;
}

FieldRefusal refuseFieldText(std::string_view text, bool isType) {
    if (text.find_first_of("\r\n") != std::string_view::npos) return FieldRefusal::LineBreak;
    if (text.find("[@") != std::string_view::npos) return FieldRefusal::TagOpening;
    if (isType && text.find('@') != std::string_view::npos) return FieldRefusal::AtSign;
    return FieldRefusal::None;
}
