// The databases the server answers from, in the order given: a name found
// in an earlier one hides the same name in a later one.
#pragma once

#include "live_database.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DatabaseSet {
public:
    void add(std::string path);
    std::size_t size() const { return databases_.size(); }
    LiveDatabase& at(std::size_t i) { return *databases_[i]; }

    // Brackets one request: every database is followed up on disk at the
    // start and its lock let go at the end.
    void begin();
    void end();

    struct Found {
        std::shared_ptr<const FunctionDescription> record;
        std::size_t database = 0;
    };
    // The first database's record of the name; a null record when none has it.
    Found describe(std::string_view name);

    struct Candidate {
        std::string key;
        bool fuzzy = false;  // found by its letters, not by its beginning
    };
    // Names for a typed word: those that begin with it (every database, key
    // order, each name once, found by halving); when none does, those that
    // hold its letters in order, the closest first (every key is read then).
    // Empty word: the first keys. Without `byLetters`, those that begin with it only.
    std::vector<Candidate> complete(std::string_view word, std::size_t limit, bool byLetters = true);

private:
    std::vector<std::unique_ptr<LiveDatabase>> databases_;
};
