/*
 * Builds the statements word by word, checking each whole line against the bound before adding it.
 */
#include "include_statements.h"

#include <string_view>

std::optional<std::string> includeStatements(const FunctionDescription& description) {
    std::string_view field = description.includes();
    // Only a lower-case "no " at the very start counts.
    if (field.empty() || field.starts_with("no ")) return std::nullopt;

    constexpr std::string_view kBlanks = " \t\r\n";
    constexpr std::string_view kOpen = "#include ";
    constexpr std::string_view kLineEnd = "\r\n";
    std::string out;
    std::size_t pos = field.find_first_not_of(kBlanks);
    while (pos != std::string_view::npos) {
        std::size_t end = field.find_first_of(kBlanks, pos);
        std::string_view word = field.substr(pos, end == std::string_view::npos ? end : end - pos);
        // "<stdio.h>" needs 9 + 9 + 2 = 20 characters. Stopping here also drops later, shorter
        // words that would still fit.
        if (out.size() + kOpen.size() + word.size() + kLineEnd.size() > kMaxIncludeText) break;
        out.append(kOpen).append(word).append(kLineEnd);
        pos = end == std::string_view::npos ? end : field.find_first_not_of(kBlanks, end);
    }
    if (out.empty()) return std::nullopt;
    return out;
}
