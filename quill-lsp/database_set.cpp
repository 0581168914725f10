/*
 * Asks several databases as if they were one. A lookup by name stops at the first database that
 * has it, while completion gathers names from all of them and then merges, sorts and cuts the
 * result. Lookups and completions belong between begin() and end().
 */
#include "database_set.h"

#include "core/entry_key.h"
#include "core/fuzzy_score.h"

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <utility>

// Databases are only ever appended, so an index handed out in Found stays right, and each sits
// behind its own pointer, so a reference from at() survives growth of the list.
void DatabaseSet::add(std::string path) { databases_.push_back(std::make_unique<LiveDatabase>(std::move(path))); }

void DatabaseSet::begin() {
    for (auto& database : databases_) database->begin();
}

void DatabaseSet::end() {
    for (auto& database : databases_) database->end();
}

// A name that is no valid key is answered without asking any database. On a miss the index is 0 as
// well, so callers must test the record.
DatabaseSet::Found DatabaseSet::describe(std::string_view name) {
    if (name.empty() || EntryKey::check(name) != EntryKey::Check::Ok) return {};
    for (std::size_t i = 0; i < databases_.size(); ++i)
        if (auto record = databases_[i]->describe(name)) return {std::move(record), i};
    return {};
}

std::vector<DatabaseSet::Candidate> DatabaseSet::complete(std::string_view word, std::size_t limit, bool byLetters) {
    std::vector<std::string> keys;
    for (auto& database : databases_) database->keysWithPrefix(word, limit, keys);
    // Brings equal names from different databases together, because unique drops only neighbours.
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) { return compareKeys(a, b) < 0; });
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.size() > limit) keys.resize(limit);
    std::vector<Candidate> out;
    out.reserve(keys.size());
    for (std::string& key : keys) out.push_back({std::move(key), false});

    const std::string letters = fuzzyLetters(word);
    // As the list window does: the letters are tried only when no name begins with the word.
    if (!byLetters || !out.empty() || letters.size() < 2) return out;
    std::unordered_set<std::string> taken;
    for (const Candidate& c : out) taken.insert(c.key);
    std::vector<std::pair<int, std::string>> close;
    std::string folded;
    for (auto& database : databases_) {
        database->forEachKey([&](const std::string& key) {
            // Two cheap rejections, by length and by first letter, come before the costlier
            // scoring.
            if (key.size() < letters.size()) return true;
            folded.assign(key);
            for (char& c : folded)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (folded.find(letters[0]) == std::string::npos) return true;
            // INT_MAX means the key does not match.
            const int score = fuzzyScore(folded, key, letters);
            if (score != INT_MAX && !taken.contains(key)) close.emplace_back(score, key);
            return true;
        });
    }
    // Lowest score first, equal scores by name. The limit is applied only after this, so it keeps
    // the best of all databases together.
    std::sort(close.begin(), close.end());
    for (auto& [score, key] : close) {
        if (out.size() >= limit) break;
        // A name held by two databases was collected twice; only its first copy passes.
        if (!taken.insert(key).second) continue;
        out.push_back({std::move(key), true});
    }
    return out;
}
