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

    // A hint: the records to come total about this many bytes. The builder
    // then makes its room once rather than growing it step by step.
    void expect(std::size_t textBytes);

    // Writes the index block and closes the file, as IndexFile::close does.
    // False when some write was refused or cut short (a full disk), so the
    // file is not the database it should be.
    bool finish();
    // The errno of the write that failed, when finish() gave false for it.
    int writeError() const { return writeError_; }

    // Keys stored so far.
    std::size_t keyCount() const { return entries_.size(); }

private:
    struct Entry {
        // The first sixteen bytes of the folded sort form as two numbers
        // whose order is theirs: most keys differ there, so the final sort
        // seldom reads a text.
        std::uint64_t high;
        std::uint64_t low;
        // From strings start, in keyTexts_; the folded form stands at the
        // same offset in orderForms_ (a form is at most its key and NUL long).
        std::int32_t keyOffset;
        std::uint16_t keyLength;
        std::uint16_t formLength;
        RecordSpan span;
    };
    // A place in the table of stored keys: entry number + 1 (0: empty) and
    // the hash of the key's sort form.
    struct Slot {
        std::uint32_t entry;
        std::uint32_t hash;
    };

    void appendBody(const char* text, std::int32_t length);
    void drainPending();
    void writeWhole(const void* bytes, std::size_t count);
    void writeBlock();
    void closeFile();
    std::string_view keyOf(const Entry& entry) const;
    std::string_view orderFormOf(const Entry& entry) const;
    // The slot holding the entry with this sort form, or the empty slot where it would go.
    std::size_t slotFor(std::string_view form, std::uint32_t hash) const;
    void widenTable();

    Duplicates duplicates_;
    int fd_ = -1;
    bool dirty_ = false;  // the index differs from the file
    bool writesWhole_ = true;  // every write so far took all its bytes
    int writeError_ = 0;
    std::int64_t fileLength_ = 0;
    std::vector<char> pending_;  // body bytes not yet written: the first pendingUsed_
    std::size_t pendingUsed_ = 0;
    IndexGeometry geometry_;
    bool grown_ = false;
    std::string keyTexts_;   // the key text area: each key and its NUL, in insertion order
    // The keys' sort forms folded so that plain byte order (then the shorter
    // first) is the order of compareKeys but for letter case; laid out as
    // keyTexts_ is.
    std::string orderForms_;
    std::vector<Entry> entries_;  // in insertion order, until finish sorts them
    // Keys equal by compareKeys have the same sort form: an open-addressing
    // table by the hash of the form.
    std::vector<Slot> slots_;
};
