// One open function database (.adb).
//
// File layout; every integer is 32-bit signed little-endian, and there is no
// magic number: a database is known by its extension.
//
//   0   4  file offset of the live index block
//   4   4  length of the live index block (equals its block size field)
//   8 ...  record bodies and index blocks, in the order they were appended;
//          only the block named by the header is live, and only the bodies
//          its entries point to.
//
// Index block (offsets within the block):
//   0   4  unused, written as 0
//   4   4  entries start, always 44
//   8   4  entry count, the reserved entry 0 included (empty database: 1)
//  12   4  entries end = 44 + 12 * count
//  16   4  strings start: the key text area
//  20   4  strings end: just past the last key text; the byte there is 0
//  24   4  block size
//  28  12  unused, written as 0
//  40   2  0 in the file (the grown flag in memory)
//  42   2  0 in the file (the dirty flag in memory)
//  44 ...  entries 0 .. count-1, 12 bytes each: record offset, record
//          length (no NUL stored), key offset counted from strings start.
//          Entries 1 .. count-1 are in strictly ascending key order; entry 0
//          only keeps every found position at 1 or above.
//          Then free entry slots up to strings start, the key texts (each
//          NUL-terminated, in insertion order; removed keys' texts stay), and
//          free text space up to block size.
//
// A new database is 532 bytes: header (8, 524) and a 524-byte block with
// strings start 284, room for 20 entries and 240 bytes of key text.
//
// Record bodies reach the file at once; the index only at flush.
//
// A file that is damaged or not a database is never read past its end. Open
// checks the header and the bounds of the block and its entry table; an
// entry's key text, its order against the keys around it and its record's
// place in the file are checked when the entry is touched (a lookup touches
// log n of them, an enumeration all). Damage found so is kept in damage():
// from then on nothing more is found and nothing is stored.
//
// Sharing: several programs may read and write one database. Each lock is an
// flock on the database itself (see FileLock). A read-only object holds a
// shared lock from open to close; a read-write object locks only while it
// opens and between beginUpdate and endUpdate, which a writer brackets its
// puts and removes with: beginUpdate takes the exclusive lock, follows the
// name to a file put in its place, and reads the index again, so a change is
// always made to the index as it is on disk.
#pragma once

#include "file_lock.h"
#include "index_geometry.h"
#include "record_span.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IndexFile {
public:
    enum class Mode {
        ReadWrite,  // creates a missing file; an empty file becomes a new database
        ReadOnly,   // the file must exist; nothing is ever written to it
    };

    // Why open gave false, or what damage a read found.
    enum class OpenStatus {
        Ok,
        CannotOpen,        // missing (read-only), no permission, not a regular file
        TooShort,          // shorter than its 8-byte header
        IndexOutOfFile,    // the header names a block outside the file or too small
        BadBlockHeader,    // block fields inconsistent with each other
        RecordOutOfFile,   // an entry points to a body outside the file
        BadKeyText,        // a key offset outside the text area, or a key over 299
        KeysOutOfOrder,    // keys not strictly ascending
        ReadFailed,        // the block could not be read whole
        Busy,              // another program held its lock for too long
        WriteFailed,       // a new database could not be written (writeError() says why)
    };

    enum class PutStatus {
        Ok,
        KeyTooLong,   // over EntryKey::maxLength characters; nothing stored
        KeyHasNul,    // nothing stored
        BadLength,    // a negative length
        TooLarge,     // the file or the index would pass 32-bit offsets
        ReadOnly,     // opened with Mode::ReadOnly
        NotOpen,
        Damaged,      // the index is damaged (damage() says how); nothing stored
        WriteFailed,  // the body could not be written (writeError()); nothing stored
    };

    IndexFile() = default;
    IndexFile(const IndexFile&) = delete;
    IndexFile& operator=(const IndexFile&) = delete;
    ~IndexFile();  // closes (and so flushes) a file still open

    // False when the file cannot be opened or created, or is refused as
    // damaged; openStatus() then says why and the object stays closed.
    bool open(const std::string& path, Mode mode = Mode::ReadWrite);
    OpenStatus openStatus() const { return openStatus_; }
    bool isOpen() const { return file_.isOpen(); }
    // The first damage a read has come upon since open, or Ok.
    OpenStatus damage() const { return damage_; }
    // The errno of the last write that failed.
    int writeError() const { return writeError_; }
    // The errno of an open that gave CannotOpen (0 when the file was there
    // but is no regular file).
    int openError() const { return openError_; }

    // Flushes, frees the index and closes the file. Does nothing when closed.
    void close();
    // Writes the index block if it differs from the file: appended at the end
    // (and the header pointed at it) when it has grown, else over its place.
    // Never writes with Mode::ReadOnly. False when a write failed; the file
    // then keeps its previous index and this one stays unwritten.
    bool flush();

    // The exclusive lock for a change (Mode::ReadWrite): waits for it, opens
    // the database again if another file has taken its name, and reads the
    // index afresh (changes not flushed before are dropped). Ok, or why the
    // file cannot be changed now; the lock is held either way until
    // endUpdate.
    OpenStatus beginUpdate();
    // Flushes and drops the lock; false when the flush failed.
    bool endUpdate();

    // Offset -1 and length 0 when the key is absent (or the index damaged).
    RecordSpan find(std::string_view key) const;
    // The record body (std::string keeps a NUL behind it), or none when absent.
    std::optional<std::string> read(std::string_view key) const;
    // The body a span names; none when the span is not found() or lies
    // outside the file.
    std::optional<std::string> readSpan(const RecordSpan& span) const;

    // Appends the body and adds the key, or points an existing key's entry at
    // the new body. A refused key changes nothing, in memory or on disk.
    PutStatus put(std::string_view key, const char* text, std::int32_t length);
    PutStatus put(std::string_view key, std::string_view text);

    // Takes the key out of the index and gives the span its entry had. The
    // key must be present: an absent key is an internal error (a damaged
    // index gives an empty span and changes nothing). With Mode::ReadOnly
    // the change stays in memory.
    RecordSpan remove(std::string_view key);

    // Enumeration in key order: rewind, then next until it gives false (at
    // the end, or at damage: see damage()).
    void rewind() { cursor_ = 0; }
    // Copies the next key and its NUL into a buffer of at least
    // EntryKey::bufferSize bytes.
    bool next(char* buffer);
    bool next(std::string& key);
    // The span of the entry next() gave last.
    RecordSpan currentSpan() const;

    // Reading by row, for a list that shows the keys where they stand: row 0
    // is the first key in key order. The key's text is checked to lie in the
    // text area and end in time (its order among the others is checked by
    // the searches that pass it); the view lasts until the index next
    // changes (a put, a remove, beginUpdate, close). False past the end, at
    // a broken text, or after damage.
    bool keyAt(std::int32_t row, std::string_view& key) const;
    // The row of the entry find() would read for the key, or -1.
    std::int32_t rowOf(std::string_view key) const;

    // Keys held, the reserved entry not counted.
    std::int32_t keyCount() const { return geometry_.entryCount - 1; }

private:
    struct Lookup {
        bool found = false;
        bool damaged = false;
        std::int32_t position = 0;  // the entry when found, else the insertion point
    };
    Lookup lookup(std::string_view key) const;
    // The entry's key, checked; false (and damage set) when it is broken.
    bool keyOfEntry(std::int32_t entry, std::string_view& key) const;
    // The entry's span, checked to lie in the file.
    bool spanOfEntry(std::int32_t entry, RecordSpan& span) const;
    const unsigned char* entryAt(std::int32_t entry) const;
    unsigned char* entryAt(std::int32_t entry);
    // Makes bytes [offset, offset + length) of the block present in memory.
    bool ensure(std::size_t offset, std::size_t length) const;
    bool ensureAll() const { return ensure(0, blockBytes_); }
    bool nextKey(std::string_view& key);
    bool markDamaged(OpenStatus why) const;
    void growTo(const IndexGeometry& grown);
    OpenStatus load(std::int64_t fileLength, bool whole);
    bool startEmpty(bool write);
    bool writeHeader();
    void forget();

    std::string path_;
    FileLock file_;
    Mode mode_ = Mode::ReadWrite;
    OpenStatus openStatus_ = OpenStatus::CannotOpen;
    mutable OpenStatus damage_ = OpenStatus::Ok;
    int writeError_ = 0;
    int openError_ = 0;
    // The live index block. A read-only object reads it page by page as it
    // is touched (its shared lock keeps it from changing); a read-write one
    // reads it whole, as it may be changed between its updates.
    std::unique_ptr<unsigned char[]> block_;
    std::size_t blockBytes_ = 0;
    mutable std::vector<std::uint8_t> pageLoaded_;
    // Where the 0 at strings end goes as its page is read.
    static constexpr std::size_t noZero = static_cast<std::size_t>(-1);
    std::size_t zeroAt_ = noZero;
    IndexGeometry geometry_;  // its header fields
    std::int64_t fileLength_ = 0;
    std::int32_t cursor_ = 0;
    bool grown_ = false;  // enlarged: moves to the end of the file at the next flush
    bool dirty_ = false;  // differs from the file
    std::int32_t indexOffset_ = 0;  // copy of the file header
    std::int32_t indexLength_ = 0;
};
