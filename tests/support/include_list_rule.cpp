/*
 * Walks the list once from left to right, one item per turn, and returns at the first problem, so
 * later ones go unreported; an empty or all-blank list is valid.
 */
#include "include_list_rule.h"

#include <algorithm>
#include <cctype>

std::string includeListProblem(const std::string& includes) {
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < includes.size()) {
        while (i < includes.size() && blank(includes[i])) ++i;
        if (i == includes.size()) break;
        char opening = includes[i];
        // Zero doubles as the mark for a character that opens no item.
        char closing = opening == '<' ? '>' : opening == '"' ? '"' : 0;
        if (!closing) return "an item begins with '" + std::string(1, opening) + "'";
        std::size_t end = includes.find(closing, i + 1);
        if (end == std::string::npos) return "an item is not closed";
        std::string name = includes.substr(i + 1, end - i - 1);
        if (name.empty()) return "an item is empty";
        // Only the last dot counts: "a.b.h" gives ".h", while a name without a dot gives an empty
        // extension and is refused below.
        std::size_t dot = name.rfind('.');
        std::string extension = dot == std::string::npos ? "" : name.substr(dot);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (extension != ".H" && extension != ".HPP" && extension != ".HXX") return "'" + name + "' is not a header";
        i = end + 1;
        // "<a.h><b.h>" stops here, after a.h.
        if (i < includes.size() && !blank(includes[i])) return "no blank after '" + name + "'";
    }
    return "";
}
