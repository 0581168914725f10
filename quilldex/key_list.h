// The keys of the lookup list, kept in list order beside their shown forms,
// so an entry picked in the list is opened by its own key (the shown form is
// not always reversible) and typed text can be matched quickly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IndexFile;

class KeyList {
public:
    // Every key of the database in key order; an empty list without one.
    void fill(IndexFile* database);
    void clear();

    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    const std::string& key(std::size_t row) const { return keys_[row]; }
    const std::string& shown(std::size_t row) const { return shown_[row]; }

    // The first row whose shown form begins with the text, ignoring case; -1 for none.
    long prefixMatch(std::string_view text) const;
    // The row whose key or shown form is the text exactly; -1 for none.
    long exactMatch(std::string_view text) const;
    // The typed letters in order anywhere in a row's shown form: the row where
    // they fall earliest and closest together, or -1 when no row holds them.
    long fuzzyMatch(std::string_view text) const;

private:
    std::vector<std::string> keys_;
    std::vector<std::string> shown_;
    std::vector<std::string> folded_;  // the shown forms in lower case
    // The keys' sort forms in lower case, in the same (ascending) order: a
    // prefix of a name is found among them by halving.
    std::vector<std::string> sortForms_;
};
