#include "fuzzy_score.h"

#include <algorithm>
#include <climits>

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string fuzzyLetters(std::string_view typed) {
    std::string letters;
    for (char c : typed)
        if (c != ' ' && c != '\t') letters += fold(c);
    return letters;
}

int fuzzyScore(std::string_view row, std::string_view shownRow, std::string_view letters) {
    std::size_t at = 0;
    int score = 0;
    int previous = -1;
    for (char wanted : letters) {
        std::size_t found = row.find(wanted, at);
        if (found == std::string_view::npos) return INT_MAX;
        bool wordStart = found == 0 || row[found - 1] == ' ' || row[found - 1] == '_' ||
                         (found < shownRow.size() && isUpper(shownRow[found]) && !isUpper(shownRow[found - 1]));
        int gap = previous < 0 ? static_cast<int>(found) : static_cast<int>(found) - previous - 1;
        if (!wordStart) score += gap * 2 + 1;
        else score += gap > 0 ? 1 : 0;
        previous = static_cast<int>(found);
        at = found + 1;
    }
    // Between equals, the shorter name is the closer one.
    return score * 64 + static_cast<int>(std::min<std::size_t>(row.size(), 63));
}
