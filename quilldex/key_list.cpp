#include "key_list.h"

#include "core/entry_key.h"
#include "core/fuzzy_score.h"
#include "core/index_file.h"
#include "core/string_helpers.h"
#include "lookup_text.h"

#include <algorithm>
#include <cstring>

namespace {

// Room for a key's sort form or shown form, folded or not.
constexpr std::size_t kFormRoom = EntryKey::maxLength + 2;

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = fold(c);
    return out;
}

void foldInPlace(char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) text[i] = fold(text[i]);
}

// The index's order on folded texts: signed bytes, a prefix first.
int compareFolded(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<signed char>(a[i]), y = static_cast<signed char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// A key's forms, made in buffers of the caller's: no allocation per row.
std::string_view foldedSortForm(std::string_view key, char* room) {
    const std::size_t n = EntryKey::writeSortForm(key, room);
    foldInPlace(room, n);
    return {room, n};
}

std::string_view shownForm(std::string_view key, char* room) { return {room, writeDisplay(key, room)}; }

// Do the folded letters occur in order in the text? One pass, case folded.
bool holdsInOrder(std::string_view text, std::string_view letters) {
    std::size_t wanted = 0;
    for (char c : text)
        if (fold(c) == letters[wanted] && ++wanted == letters.size()) return true;
    return false;
}

}  // namespace

std::size_t KeyList::size() const {
    if (!database_ || !database_->isOpen()) return 0;
    return std::min(limit_, static_cast<std::size_t>(std::max<std::int32_t>(0, database_->keyCount())));
}

std::string KeyList::key(std::size_t row) const {
    std::string_view found;
    if (!database_ || row >= size() || !database_->keyAt(static_cast<std::int32_t>(row), found)) return {};
    return std::string(found);
}

std::string KeyList::shown(std::size_t row) const { return keyToDisplay(key(row)); }

long KeyList::lowerBound(std::string_view wanted) const {
    long lo = 0, hi = static_cast<long>(size());
    char room[kFormRoom];
    while (lo < hi) {
        const long mid = lo + (hi - lo) / 2;
        std::string_view key;
        // A damaged entry ends the search: nothing past it is trusted.
        if (!database_->keyAt(static_cast<std::int32_t>(mid), key)) return static_cast<long>(size());
        if (compareFolded(foldedSortForm(key, room), wanted) < 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

long KeyList::prefixMatch(std::string_view text) const {
    if (text.empty() || empty()) return -1;
    const std::string wanted = folded(text);
    // Whatever begins with the text has a sort form that begins with its
    // first word (the part before a blank or ':'): those keys stand together.
    const std::string_view head = std::string_view(wanted).substr(0, wanted.find_first_of(" \t:"));
    const long count = static_cast<long>(size());
    char room[kFormRoom];
    long row = lowerBound(head);
    if (head.size() == wanted.size()) {
        std::string_view key;
        if (row >= count || !database_->keyAt(static_cast<std::int32_t>(row), key)) return -1;
        return startsWith(foldedSortForm(key, room), wanted) ? row : -1;
    }
    for (; row < count; ++row) {
        std::string_view key;
        if (!database_->keyAt(static_cast<std::int32_t>(row), key)) return -1;
        if (!startsWith(foldedSortForm(key, room), head)) return -1;
        const std::string_view shownRow = shownForm(key, room);
        foldInPlace(room, shownRow.size());
        if (startsWith(shownRow, wanted)) return row;
    }
    return -1;
}

long KeyList::prefixMatchAfter(long after, std::string_view text) const {
    const long first = prefixMatch(text);
    if (first < 0 || after < first) return first;
    // The rows that begin with the text lie among those whose sort form
    // begins with its first word, next to each other when it is one word.
    const std::string wanted = folded(text);
    const std::string_view head = std::string_view(wanted).substr(0, wanted.find_first_of(" \t:"));
    char room[kFormRoom];
    for (long row = after + 1; row < static_cast<long>(size()); ++row) {
        std::string_view key;
        if (!database_->keyAt(static_cast<std::int32_t>(row), key) || !startsWith(foldedSortForm(key, room), head)) break;
        const std::string_view shownRow = shownForm(key, room);
        foldInPlace(room, shownRow.size());
        if (startsWith(shownRow, wanted)) return row;
        if (head.size() == wanted.size()) break;
    }
    return first;
}

long KeyList::exactMatch(std::string_view text) const {
    if (!database_) return -1;
    for (const std::string& candidate : {std::string(text), displayToKey(text)}) {
        const std::int32_t row = database_->rowOf(candidate);
        if (row < 0) continue;
        const std::string stored = key(static_cast<std::size_t>(row));
        if (stored == text || keyToDisplay(stored) == text) return row;
    }
    return -1;
}

KeyList::FuzzyScan KeyList::beginFuzzy(std::string_view text) const {
    FuzzyScan scan;
    scan.letters = fuzzyLetters(text);
    scan.done = scan.letters.empty() || empty();
    return scan;
}

void KeyList::continueFuzzy(FuzzyScan& scan, std::size_t rows) const {
    if (scan.done) return;
    const std::size_t count = size();
    const std::size_t end = std::min(count, scan.next + rows);
    char shownRoom[kFormRoom];
    char foldedRoom[kFormRoom];
    for (std::size_t row = scan.next; row < end; ++row) {
        std::string_view key;
        if (!database_->keyAt(static_cast<std::int32_t>(row), key)) {
            scan.next = count;
            break;
        }
        // Most rows lack a letter or are too short: they are passed over on
        // the key itself, whose letters are the shown form's in another order
        // only when it names a class.
        if (key.size() < scan.letters.size()) continue;
        const bool member = std::memchr(key.data(), ':', key.size()) != nullptr;
        const std::string_view shownRow = member ? shownForm(key, shownRoom) : key;
        if (!holdsInOrder(shownRow, scan.letters)) continue;
        shownRow.copy(foldedRoom, shownRow.size());
        foldInPlace(foldedRoom, shownRow.size());
        const int score = fuzzyScore({foldedRoom, shownRow.size()}, shownRow, scan.letters);
        if (score < scan.bestScore) {
            scan.bestScore = score;
            scan.best = static_cast<long>(row);
        }
    }
    scan.next = std::max(scan.next, end);
    if (scan.next >= count) scan.done = true;
}

long KeyList::fuzzyMatch(std::string_view text) const {
    FuzzyScan scan = beginFuzzy(text);
    continueFuzzy(scan, size());
    return scan.best;
}
