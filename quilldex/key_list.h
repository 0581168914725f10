// The keys of the lookup list, read where the database holds them: the list
// keeps no copy, so a million keys cost what the rows on screen cost. A row
// is an index row (key order); an entry picked in the list is opened by its
// own key, as the shown form is not always reversible.
//
// Typed text is found by halving the index, as the keys stand in the order
// of their folded sort forms; the fuzzy match walks the keys in place and
// can be run a slice at a time, so that typing never waits for it.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

class IndexFile;

class KeyList {
public:
    // The keys of the database in key order; an empty list without one. The
    // list follows the database as it changes.
    void fill(const IndexFile* database) {
        database_ = database;
        limit_ = kNoLimit;
    }
    void clear() { database_ = nullptr; }
    // The list ends before this row (where the database was found damaged).
    void endBefore(std::size_t row) { limit_ = row; }

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Empty past the end or at damage.
    std::string key(std::size_t row) const;
    std::string shown(std::size_t row) const;

    // The first row whose shown form begins with the text, ignoring case; -1 for none.
    long prefixMatch(std::string_view text) const;
    // The first row after `after` (wrapping round) whose shown form begins
    // with the text, as a list box's own search goes; -1 for none.
    long prefixMatchAfter(long after, std::string_view text) const;
    // The row whose key or shown form is the text exactly; -1 for none.
    long exactMatch(std::string_view text) const;
    // The typed letters in order anywhere in a row's shown form: the row where
    // they fall earliest and closest together, or -1 when no row holds them.
    long fuzzyMatch(std::string_view text) const;

    // The fuzzy match a slice at a time: begin, then go on until done.
    struct FuzzyScan {
        std::string letters;  // folded, blanks left out
        std::size_t next = 0;
        long best = -1;
        int bestScore = INT_MAX;
        bool done = true;
    };
    FuzzyScan beginFuzzy(std::string_view text) const;
    // Looks at up to `rows` more rows.
    void continueFuzzy(FuzzyScan& scan, std::size_t rows) const;

private:
    // The first row whose folded sort form is not below `folded`.
    long lowerBound(std::string_view folded) const;

    const IndexFile* database_ = nullptr;
    static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
    std::size_t limit_ = kNoLimit;
};
