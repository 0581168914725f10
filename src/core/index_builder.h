// Writes a whole new database from records arriving in file order.
//
// The result is byte for byte the file that opening a new IndexFile and
// calling put for each record (or, with KeepFirst, find and then put only
// when the key is absent), then close, would give: the same bodies in the
// same order, the same key texts in the same order, the same growth of the
// index block, the same final block. It costs O(n log n) instead of the
// O(n^2) table moves of one insert after the other.
#pragma once

#include "index_geometry.h"
#include "record_span.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IndexBuilder {
public:
    enum class Duplicates {
        Replace,    // as put: the body is appended and the key points at it
        KeepFirst,  // as find then put: a later record with a stored key is dropped
    };

    enum class AddStatus {
        Stored,      // a new key
        Replaced,    // Replace: an existing key now points at this body
        Dropped,     // KeepFirst: the key was stored already; nothing written
        KeyTooLong,  // over EntryKey::maxLength; nothing written
        KeyHasNul,   // nothing written
        BadLength,   // a negative length
        TooLarge,    // the file or the index would pass 32-bit offsets
        NotOpen,     // create() has not succeeded, or finish() was called
    };

    explicit IndexBuilder(Duplicates duplicates = Duplicates::Replace) : duplicates_(duplicates) {}
    IndexBuilder(const IndexBuilder&) = delete;
    IndexBuilder& operator=(const IndexBuilder&) = delete;
    // Closes a file not finished: it then holds the empty index and the
    // bodies added so far, as a run of put without close would leave it.
    ~IndexBuilder();

    // Opens or creates the file, which must be absent or empty, and writes a
    // new empty database into it. False when it cannot or the file is not empty.
    bool create(const std::string& path);

    AddStatus add(std::string_view key, const char* text, std::int32_t length);
    AddStatus add(std::string_view key, std::string_view text);

    // Writes the index block and closes the file, as IndexFile::close does.
    void finish();

    // Keys stored so far.
    std::size_t keyCount() const { return entries_.size(); }

private:
    struct Entry {
        std::int32_t keyOffset;    // from strings start, in keyTexts_
        std::uint32_t formOffset;  // the sort form, in sortForms_ and orderForms_
        std::uint32_t formLength;
        RecordSpan span;
    };

    void appendBody(const char* text, std::int32_t length);
    void drainPending();
    void closeFile();
    std::string_view formOf(const Entry& entry) const;
    // The slot holding the entry with this sort form, or the empty slot where it would go.
    std::size_t slotFor(std::string_view form, std::size_t hash) const;
    void widenTable();

    Duplicates duplicates_;
    int fd_ = -1;
    bool dirty_ = false;  // the index differs from the file
    std::int64_t fileLength_ = 0;
    std::vector<char> pending_;  // body bytes not yet written
    IndexGeometry geometry_;
    bool grown_ = false;
    std::string keyTexts_;   // the key text area: each key and its NUL, in insertion order
    std::string sortForms_;   // the keys' sort forms, one after the other
    std::string orderForms_;  // the same folded so that byte order is key order
    std::vector<Entry> entries_;  // in insertion order
    // Keys equal by compareKeys have the same sort form: an open-addressing
    // table of entry number + 1 (0: empty), by the hash of the form.
    std::vector<std::uint32_t> slots_;
    std::vector<std::size_t> hashes_;  // of each entry's form
};
