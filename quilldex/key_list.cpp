#include "key_list.h"

#include "core/entry_key.h"
#include "core/index_file.h"
#include "core/string_helpers.h"
#include "lookup_text.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

std::string folded(std::string_view text) { return FoldedCase(text); }

// Lower is better; INT_MAX when the letters are not all there in order.
// The first letter's position counts once, each gap between letters once,
// and a letter that starts a word (after the front, a blank, '_' or a
// change to upper case) is free of its gap, so "cw" finds CreateWindow.
int fuzzyScore(const std::string& row, const std::string& shownRow, std::string_view letters) {
    std::size_t at = 0;
    int score = 0;
    int previous = -1;
    for (char wanted : letters) {
        std::size_t found = row.find(wanted, at);
        if (found == std::string::npos) return INT_MAX;
        bool wordStart = found == 0 || row[found - 1] == ' ' || row[found - 1] == '_' ||
                         (shownRow[found] >= 'A' && shownRow[found] <= 'Z' &&
                          !(shownRow[found - 1] >= 'A' && shownRow[found - 1] <= 'Z'));
        int gap = previous < 0 ? static_cast<int>(found) : static_cast<int>(found) - previous - 1;
        if (!wordStart) score += gap * 2 + 1;
        else score += gap > 0 ? 1 : 0;
        previous = static_cast<int>(found);
        at = found + 1;
    }
    // Between equals, the shorter name is the closer one.
    return score * 64 + static_cast<int>(std::min<std::size_t>(row.size(), 63));
}

// The index's order on folded texts: signed bytes, a prefix first.
bool orderedBefore(const std::string& a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<signed char>(a[i]), y = static_cast<signed char>(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

}  // namespace

void KeyList::clear() {
    keys_.clear();
    shown_.clear();
    folded_.clear();
    sortForms_.clear();
}

void KeyList::fill(IndexFile* database) {
    clear();
    if (!database || !database->isOpen()) return;
    keys_.reserve(static_cast<std::size_t>(database->keyCount()));
    shown_.reserve(keys_.capacity());
    folded_.reserve(keys_.capacity());
    sortForms_.reserve(keys_.capacity());
    database->rewind();
    std::string key;
    while (database->next(key)) {
        keys_.push_back(key);
        shown_.push_back(keyToDisplay(key));
        folded_.push_back(folded(shown_.back()));
        sortForms_.push_back(folded(EntryKey::sortForm(key)));
    }
}

long KeyList::prefixMatch(std::string_view text) const {
    if (text.empty()) return -1;
    std::string wanted = folded(text);
    // Part of a name alone: the keys that begin with it stand together in key order.
    if (wanted.find_first_of(" \t:") == std::string::npos) {
        auto at = std::lower_bound(sortForms_.begin(), sortForms_.end(), wanted,
                                   [](const std::string& form, const std::string& w) { return orderedBefore(form, w); });
        if (at == sortForms_.end() || at->compare(0, wanted.size(), wanted) != 0) return -1;
        return static_cast<long>(at - sortForms_.begin());
    }
    for (std::size_t row = 0; row < folded_.size(); ++row) {
        const std::string& candidate = folded_[row];
        if (candidate.size() >= wanted.size() && std::memcmp(candidate.data(), wanted.data(), wanted.size()) == 0)
            return static_cast<long>(row);
    }
    return -1;
}

long KeyList::exactMatch(std::string_view text) const {
    for (std::size_t row = 0; row < keys_.size(); ++row)
        if (keys_[row] == text || shown_[row] == text) return static_cast<long>(row);
    return -1;
}

long KeyList::fuzzyMatch(std::string_view text) const {
    std::string letters;
    for (char c : text)
        if (c != ' ' && c != '\t') letters += FoldCase(c);
    if (letters.empty()) return -1;
    long best = -1;
    int bestScore = INT_MAX;
    for (std::size_t row = 0; row < folded_.size(); ++row) {
        const std::string& candidate = folded_[row];
        // Most rows lack the first letter or are too short: skip them cheaply.
        if (candidate.size() < letters.size() || candidate.find(letters[0]) == std::string::npos) continue;
        int score = fuzzyScore(candidate, shown_[row], letters);
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<long>(row);
        }
    }
    return best;
}
