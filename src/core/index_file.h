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
//  28  12  the spare slot: offset, length and a check of the two (all 0 when
//          there is none). Readers ignore these bytes.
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
// Old or new, never torn: nothing the header points at is ever written over.
// Record bodies are appended. The index goes to the spare slot (the block
// that was live before the last flush) when it fits there, else to the end
// of the file; it is synced, and only then does one aligned 8-byte write of
// the header make it live. A writer killed at any moment leaves the header
// naming a whole block: the records before the change or those after it.
// Once more than half of the file is dead (old bodies and blocks, the spare
// slot counted), a commit writes the live records into a new file, which
// takes the old one's name in one step.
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
// opens and for the life of an Update, which a writer makes around its puts
// and removes: it takes the exclusive lock, follows the name to a file put
// in its place, and reads the index again, so a change is always made to
// the index as it is on disk.
#pragma once

#include "file_identity.h"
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
    enum class [[nodiscard]] OpenStatus {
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

    enum class [[nodiscard]] PutStatus {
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
    // Writes the index block if it differs from the file, into the spare
    // slot or at the end, and points the header at it once it is on disk.
    // Never writes with Mode::ReadOnly. False when a write failed; the file
    // then keeps its previous index and this one stays unwritten.
    [[nodiscard]] bool flush();

    // A change to the database (Mode::ReadWrite), from its making to its
    // end: it waits for the exclusive lock, opens the database again if
    // another file has taken its name, and reads the index afresh (changes
    // not flushed before are dropped). The lock goes with the object, so
    // nothing (a question to the user least of all) can keep it by mistake.
    class [[nodiscard]] Update {
    public:
        Update(const Update&) = delete;
        Update& operator=(const Update&) = delete;
        // Commits what commit() has not, without a word of how it went.
        ~Update();
        // Ok, or why the file cannot be changed now (nothing then is stored).
        OpenStatus status() const { return status_; }
        bool ok() const { return status_ == OpenStatus::Ok; }
        // Writes the changes, rewrites the file when more than half of it is
        // dead, and drops the lock. False when the index could not be
        // written (writeError() says why): the file keeps its records as
        // they were before the change.
        [[nodiscard]] bool commit();

    private:
        friend class IndexFile;
        explicit Update(IndexFile& file);
        IndexFile* file_;
        OpenStatus status_;
        bool done_ = false;
    };
    Update update() { return Update(*this); }

    // The file open now (after an update, the one that has the name).
    FileIdentity fileIdentity() const;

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
    // Enumeration from the first key that orders at or after `key`, found by
    // halving: next() gives that key and the ones after it. Seeking a name
    // in capitals reaches every key that begins with it in any case.
    void seek(std::string_view key);
    // Copies the next key and its NUL into a buffer of at least
    // EntryKey::bufferSize bytes.
    bool next(char* buffer);
    bool next(std::string& key);
    // The span of the entry next() gave last.
    RecordSpan currentSpan() const;

    // A reader that waits long between reads (a server between requests)
    // lets writers in meanwhile: releaseLock drops a read-only object's
    // shared lock and keeps what was read; retakeLock takes it again, waiting
    // at most waitMs for a writer. Changed: the file was written or replaced
    // meanwhile (another inode, size, modification or change time), so what
    // was read may be stale and the caller opens it again; Busy: a writer
    // still holds it, nothing may be read now.
    enum class Retake { Same, Changed, Busy };
    void releaseLock();
    Retake retakeLock(int waitMs = FileLock::waitLimitMs);

    // Reading by row, for a list that shows the keys where they stand: row 0
    // is the first key in key order. The key's text is checked to lie in the
    // text area and end in time (its order among the others is checked by
    // the searches that pass it); the view lasts until the index next
    // changes (a put, a remove, beginUpdate, close). False past the end, at
    // a broken text, or after damage.
    bool keyAt(std::int32_t row, std::string_view& key) const;
    // The row of the entry find() would read for the key, or -1.
    std::int32_t rowOf(std::string_view key) const;
    // For such a list, which meets disorder no search passes: the first of
    // rows [from, from + count) that does not order after the row before it
    // (or whose text is broken), or -1 when they all do. Marks nothing: the
    // rows before it stay readable.
    std::int32_t firstRowOutOfOrder(std::int32_t from, std::int32_t count) const;

    // Keys held, the reserved entry not counted.
    std::int32_t keyCount() const { return geometry_.entryCount - 1; }

private:
    OpenStatus beginUpdate();
    bool endUpdate(bool reclaim);
    bool spareIsFree() const;
    void loadSpare();
    bool reclaimIfHalfDead();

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
    // The file as a read-only object opened it, for retakeLock.
    struct Identity {
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0;
        std::int64_t modified = 0, changed = 0;  // nanoseconds
        bool operator==(const Identity&) const = default;
    };
    static bool identify(int fd, Identity& out);
    Identity identity_;
    std::int32_t indexOffset_ = 0;  // copy of the file header
    std::int32_t indexLength_ = 0;
    // The block live before the last flush, where the next one may go (length 0: none).
    std::int32_t spareOffset_ = 0;
    std::int32_t spareLength_ = 0;
    // The file's length when the update began: what a failed one cuts it back to.
    std::int64_t updateLength_ = 0;
};

// The reason behind a status in a few words, for the message that tells it:
// a database "is damaged: its keys are out of order"; a put refused as "the
// key is longer than 299 characters".
const char* describe(IndexFile::OpenStatus status);
// Whether the status says the file is damaged (or no database), rather than
// out of reach.
bool isDamage(IndexFile::OpenStatus status);
const char* describe(IndexFile::PutStatus status);
