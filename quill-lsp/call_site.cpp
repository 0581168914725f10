/*
 * Reads the text once, left to right, with a stack of the brackets still open at each point.
 * Comments, literals, numbers and identifiers are each consumed whole, so a bracket or comma
 * inside a comment or literal never reaches the stack. What the stack holds at the cursor becomes
 * the list of calls, while the word being typed is found separately by walking back from the
 * cursor.
 */
#include "call_site.h"

#include <algorithm>
#include <array>

namespace {

// Words that take a bracket but are no call.
constexpr std::array<std::string_view, 9> kNotCalls = {"if", "while", "for", "switch", "return", "sizeof",
                                                       "_Alignof", "alignof", "defined"};

bool isIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// An open bracket of whichever kind. Square brackets and braces are stacked too, so that a comma
// inside them counts for their own frame and not for the call around them.
struct Open {
    char bracket;
    CallFrame frame;
};

}  // namespace

bool isIdentifierChar(char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9'); }

CallSite findCallSite(std::string_view text, std::size_t cursor) {
    CallSite site;
    cursor = std::min(cursor, text.size());
    std::vector<Open> open;
    // The last identifier ended, for the bracket that may follow it.
    std::size_t lastNameStart = 0, lastNameEnd = std::string_view::npos;
    std::size_t at = 0;
    while (at < cursor) {
        const char c = text[at];
        if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
            const std::size_t end = text.find('\n', at);
            // A cursor right before the newline still belongs to the comment; one place further it
            // is outside.
            if (end == std::string_view::npos || end >= cursor) {
                site.inComment = true;
                return site;
            }
            at = end + 1;
            continue;
        }
        if (c == '/' && at + 1 < text.size() && text[at + 1] == '*') {
            const std::size_t end = text.find("*/", at + 2);
            if (end == std::string_view::npos || end + 2 > cursor) {
                site.inComment = true;
                return site;
            }
            at = end + 2;
            continue;
        }
        if (c == '"' || c == '\'') {
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != c && text[end] != '\n') end += text[end] == '\\' ? 2 : 1;
            // A newline also ends a literal, so an unclosed quote spoils one line only. A cursor
            // right before the closing quote is still inside.
            if (end >= cursor) {
                site.inLiteral = true;
                break;  // still inside a call: signature help goes on
            }
            at = end + 1;
            continue;
        }
        if (isIdentifierStart(c)) {
            std::size_t end = at;
            while (end < text.size() && isIdentifierChar(text[end])) ++end;
            lastNameStart = at;
            lastNameEnd = end;
            // This may land beyond the cursor when it stands inside a name; the loop then simply
            // ends.
            at = end;
            continue;
        }
        // Takes suffixes and hex digits along with the number; otherwise the x1F of 0x1F would be
        // recorded as a name.
        if (c >= '0' && c <= '9') {
            while (at < cursor && (isIdentifierChar(text[at]) || text[at] == '.')) ++at;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') {
            Open entry{c, {}};
            if (c == '(' && lastNameEnd != std::string_view::npos) {
                // Only blanks between the name and its bracket.
                bool adjacent = true;
                for (std::size_t i = lastNameEnd; i < at; ++i)
                    if (text[i] != ' ' && text[i] != '\t') adjacent = false;
                std::string_view name = text.substr(lastNameStart, lastNameEnd - lastNameStart);
                if (adjacent && std::find(kNotCalls.begin(), kNotCalls.end(), name) == kNotCalls.end()) {
                    entry.frame.name.assign(name);
                    entry.frame.nameStart = lastNameStart;
                }
            }
            // Deeply nested junk keeps its depth bounded.
            if (open.size() < 4096) open.push_back(std::move(entry));
        } else if (c == ')' || c == ']' || c == '}') {
            if (!open.empty()) open.pop_back();
        } else if (c == ',' && !open.empty()) {
            // Counts for the innermost bracket only: in "f(a, g(b, c), " the comma inside g goes
            // away with g's frame, and f ends at argument 2.
            ++open.back().frame.argument;
        } else if (c == ';') {
            // A statement ends: calls inside braces only are still open.
            while (!open.empty() && open.back().bracket != '{') open.pop_back();
        }
        // Cuts the name off from later brackets, so in "f((" the second bracket gets no name.
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') lastNameEnd = std::string_view::npos;
        ++at;
    }
    if (!site.inLiteral) {
        // Only the part before the cursor counts: with the cursor after "prin" in "printf" the
        // word is "prin". A run that starts with a digit gives no word.
        std::size_t start = cursor;
        while (start > 0 && isIdentifierChar(text[start - 1])) --start;
        if (start < cursor && isIdentifierStart(text[start])) {
            site.wordStart = start;
            site.word.assign(text.substr(start, cursor - start));
        } else {
            site.wordStart = cursor;
        }
    } else {
        site.wordStart = cursor;
    }
    // Plain brackets and those after words such as "if" are reported as well, with an empty name.
    for (auto it = open.rbegin(); it != open.rend() && it->bracket != '{'; ++it)
        if (it->bracket == '(') site.calls.push_back(it->frame);
    return site;
}

// Widens from the offset in both directions, so in "foo+bar" offset 3 gives "foo" and offset 4
// gives "bar". Without an identifier there, `start` is left untouched.
std::string identifierAt(std::string_view text, std::size_t offset, std::size_t* start) {
    offset = std::min(offset, text.size());
    std::size_t from = offset, to = offset;
    while (from > 0 && isIdentifierChar(text[from - 1])) --from;
    while (to < text.size() && isIdentifierChar(text[to])) ++to;
    if (from == to || !isIdentifierStart(text[from])) return {};
    if (start) *start = from;
    return std::string(text.substr(from, to - from));
}
