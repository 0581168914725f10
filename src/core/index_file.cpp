#include "index_file.h"

#include "checked_file.h"
#include "entry_key.h"
#include "index_builder.h"
#include "internal_error.h"
#include "replacement_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Passed to reportInternalError for the two states that break an expectation: a key that does not
// fit even after growth, and the removal of a key that is not stored.
constexpr const char* indexSource = "..\\src\\indx";
constexpr int keyDoesNotFitLine = 93;
constexpr int removeAbsentLine = 121;

// Offsets and lengths are stored as signed 32-bit numbers. Sums of them are made in 64 bits before
// they are compared with this, so the check itself cannot overflow.
constexpr std::int64_t maxOffset = std::numeric_limits<std::int32_t>::max();
// A read-only index is read in pieces of this size as lookups reach them.
constexpr std::size_t pageSize = 4096;

using G = IndexGeometry;

// Synced before the header names what was written, so the order holds after
// a power loss as after a kill.
bool syncData(int fd, int& error) {
    if (::fdatasync(fd) == 0) return true;
    error = errno;
    return false;
}

// Meant for a lock that failed: whatever is not Busy, even Ok, comes out as CannotOpen, so callers
// test for Ok first.
IndexFile::OpenStatus fromLock(FileLock::Status status) {
    return status == FileLock::Status::Busy ? IndexFile::OpenStatus::Busy : IndexFile::OpenStatus::CannotOpen;
}

}  // namespace

// Through close, index changes not yet written are flushed before the memory goes.
IndexFile::~IndexFile() { close(); }

bool IndexFile::open(const std::string& path, Mode mode) {
    close();
    mode_ = mode;
    path_ = path;
    // A writer locks exclusively while it opens, as it may have to write a
    // new database into an empty file; a reader keeps its shared lock.
    const bool write = mode == Mode::ReadWrite;
    const FileLock::Status locked = file_.open(path, write ? O_RDWR | O_CREAT : O_RDONLY,
                                               write ? FileLock::Kind::Exclusive : FileLock::Kind::Shared);
    if (locked != FileLock::Status::Ok) {
        openStatus_ = fromLock(locked);
        openError_ = locked == FileLock::Status::CannotOpen ? file_.error() : 0;
        forget();
        return false;
    }
    openError_ = 0;
    struct stat info {};
    if (::fstat(file_.fd(), &info) != 0) {
        openStatus_ = OpenStatus::CannotOpen;
        forget();
        return false;
    }
    if (info.st_size == 0)
        openStatus_ = startEmpty(write) ? OpenStatus::Ok : OpenStatus::WriteFailed;
    else
        openStatus_ = load(info.st_size, write);
    if (openStatus_ != OpenStatus::Ok) {
        forget();
        return false;
    }
    if (write) file_.unlock();
    identify(file_.fd(), identity_);
    return true;
}

bool IndexFile::identify(int fd, Identity& out) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    out.device = static_cast<std::uint64_t>(info.st_dev);
    out.inode = static_cast<std::uint64_t>(info.st_ino);
    out.size = static_cast<std::int64_t>(info.st_size);
    out.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    out.changed = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return true;
}

void IndexFile::releaseLock() {
    if (isOpen() && mode_ == Mode::ReadOnly) file_.unlock();
}

IndexFile::Retake IndexFile::retakeLock(int waitMs) {
    if (!isOpen()) return Retake::Changed;
    if (mode_ != Mode::ReadOnly || file_.locked()) return Retake::Same;
    const FileLock::Status locked = file_.lock(FileLock::Kind::Shared, waitMs);
    if (locked == FileLock::Status::Busy) return Retake::Busy;
    if (locked != FileLock::Status::Ok) return Retake::Changed;
    Identity now;
    return file_.namedBy(path_) && identify(file_.fd(), now) && now == identity_ ? Retake::Same : Retake::Changed;
}

bool IndexFile::startEmpty(bool write) {
    geometry_ = IndexGeometry{};
    blockBytes_ = G::newBlockSize;
    block_.reset(new unsigned char[blockBytes_]());
    pageLoaded_.assign((blockBytes_ + pageSize - 1) / pageSize, 1);
    geometry_.storeHeader(block_.get());
    indexOffset_ = G::headerSize;
    indexLength_ = G::newBlockSize;
    spareOffset_ = spareLength_ = 0;
    fileLength_ = 0;
    cursor_ = 0;
    grown_ = dirty_ = false;
    damage_ = OpenStatus::Ok;
    if (!write) return true;
    // Header and block in one write: a file is never left with a header that
    // names a block not yet there.
    std::vector<unsigned char> whole(static_cast<std::size_t>(G::headerSize) + blockBytes_);
    G::store32(whole.data(), indexOffset_);
    G::store32(whole.data() + 4, indexLength_);
    std::memcpy(whole.data() + G::headerSize, block_.get(), blockBytes_);
    if (!writeAllAt(file_.fd(), whole.data(), whole.size(), 0, writeError_) || !syncData(file_.fd(), writeError_)) {
        // Nothing half made is left: the file was empty and is again.
        if (::ftruncate(file_.fd(), 0) != 0) {
        }
        return false;
    }
    fileLength_ = G::headerSize + G::newBlockSize;
    return true;
}

// The file starts with two 32-bit numbers, the offset of the index block and then its length.
// Whoever changes indexOffset_ or indexLength_ must call this for the file to follow.
bool IndexFile::writeHeader() {
    unsigned char header[G::headerSize];
    G::store32(header, indexOffset_);
    G::store32(header + 4, indexLength_);
    return writeAllAt(file_.fd(), header, sizeof header, 0, writeError_);
}

IndexFile::OpenStatus IndexFile::load(std::int64_t fileLength, bool whole) {
    block_.reset();
    blockBytes_ = 0;
    pageLoaded_.clear();
    zeroAt_ = noZero;
    geometry_ = IndexGeometry{};
    damage_ = OpenStatus::Ok;
    unsigned char header[G::headerSize];
    if (fileLength < G::headerSize) return OpenStatus::TooShort;
    if (!readAllAt(file_.fd(), header, sizeof header, 0)) return OpenStatus::ReadFailed;
    const std::int64_t offset = G::load32(header);
    const std::int64_t length = G::load32(header + 4);
    if (offset < G::headerSize || length < G::entriesStart || offset + length > fileLength)
        return OpenStatus::IndexOutOfFile;

    indexOffset_ = static_cast<std::int32_t>(offset);
    indexLength_ = static_cast<std::int32_t>(length);
    fileLength_ = fileLength;
    // Pages not read are never touched, so a big block costs only what is used.
    blockBytes_ = static_cast<std::size_t>(length);
    block_.reset(new unsigned char[blockBytes_]);
    pageLoaded_.assign((blockBytes_ + pageSize - 1) / pageSize, 0);
    // The block header first: a block whose fields make no sense is refused
    // before anything more of it is read.
    if (!ensure(0, G::entriesStart)) return OpenStatus::ReadFailed;

    const unsigned char* b = block_.get();
    const std::int64_t entriesStart = G::load32(b + G::fieldEntriesStart);
    const std::int64_t count = G::load32(b + G::fieldEntryCount);
    const std::int64_t entriesEnd = G::load32(b + G::fieldEntriesEnd);
    const std::int64_t stringsStart = G::load32(b + G::fieldStringsStart);
    const std::int64_t stringsEnd = G::load32(b + G::fieldStringsEnd);
    const std::int64_t blockSize = G::load32(b + G::fieldBlockSize);
    if (entriesStart != G::entriesStart || count < 1 || entriesEnd != G::entriesStart + G::entrySize * count ||
        entriesEnd > stringsStart || stringsStart > stringsEnd || stringsEnd >= blockSize || blockSize != length)
        return OpenStatus::BadBlockHeader;

    if (whole && !ensureAll()) return OpenStatus::ReadFailed;
    geometry_.entryCount = static_cast<std::int32_t>(count);
    geometry_.stringsStart = static_cast<std::int32_t>(stringsStart);
    geometry_.stringsEnd = static_cast<std::int32_t>(stringsEnd);
    geometry_.blockSize = static_cast<std::int32_t>(blockSize);
    // The 0 at strings end bounds every scan of a key text.
    zeroAt_ = static_cast<std::size_t>(stringsEnd);
    if (!ensure(zeroAt_, 1)) return OpenStatus::ReadFailed;
    block_[zeroAt_] = 0;
    loadSpare();
    cursor_ = 0;
    grown_ = dirty_ = false;
    return OpenStatus::Ok;
}

void IndexFile::loadSpare() {
    spareOffset_ = spareLength_ = 0;
    std::int32_t offset = 0, length = 0;
    G::loadSpare(block_.get(), offset, length);
    if (length <= 0) return;
    const std::int64_t end = static_cast<std::int64_t>(offset) + length;
    // Inside the file, clear of the header and of the live block.
    if (offset < G::headerSize || end > fileLength_ ||
        (offset < static_cast<std::int64_t>(indexOffset_) + indexLength_ && indexOffset_ < end))
        return;
    spareOffset_ = offset;
    spareLength_ = length;
}

bool IndexFile::spareIsFree() const {
    if (spareLength_ < geometry_.blockSize) return false;
    const std::int64_t from = spareOffset_;
    const std::int64_t to = from + spareLength_;
    // No record may lie there; a file some other writer made is not trusted
    // to have kept the slot free.
    for (std::int32_t entry = 1; entry < geometry_.entryCount; ++entry) {
        const unsigned char* e =
            block_.get() + G::entriesStart + static_cast<std::size_t>(G::entrySize) * static_cast<std::size_t>(entry);
        const std::int64_t offset = G::load32(e);
        const std::int64_t length = G::load32(e + 4);
        if (length > 0 && offset < to && from < offset + length) return false;
    }
    return true;
}

FileIdentity IndexFile::fileIdentity() const { return identityOfDescriptor(file_.fd()); }

// Makes the given bytes of the block readable, loading the pages that are missing. Bytes 4000 to
// 4199 touch pages 0 and 1, as (4000 + 200 - 1) / 4096 is 1. The buffer does not move, so pointers
// and views into it stay good.
bool IndexFile::ensure(std::size_t offset, std::size_t length) const {
    if (length == 0) return true;
    // Written as a subtraction so that a huge length cannot wrap the sum and pass.
    if (offset > blockBytes_ || length > blockBytes_ - offset) return markDamaged(OpenStatus::ReadFailed);
    std::size_t page = offset / pageSize;
    const std::size_t last = (offset + length - 1) / pageSize;
    while (page <= last) {
        if (pageLoaded_[page]) {
            ++page;
            continue;
        }
        // A run of missing pages comes in one read.
        std::size_t end = page;
        while (end <= last && !pageLoaded_[end]) ++end;
        const std::size_t from = page * pageSize;
        // The last page may be short: in a block of 5000 bytes page 1 is the 904 bytes from 4096
        // on.
        const std::size_t to = std::min(end * pageSize, blockBytes_);
        if (!readAllAt(file_.fd(), block_.get() + from, to - from, static_cast<off_t>(indexOffset_ + from)))
            return markDamaged(OpenStatus::ReadFailed);
        std::fill(pageLoaded_.begin() + static_cast<std::ptrdiff_t>(page),
                  pageLoaded_.begin() + static_cast<std::ptrdiff_t>(end), 1);
        // The read has just overwritten the 0 at strings end with what the file holds there, so it
        // is put back.
        if (zeroAt_ >= from && zeroAt_ < to) block_[zeroAt_] = 0;
        page = end;
    }
    return true;
}

// Keeps the first reason, as later ones are often its results. It gives false so that a failing
// check can return it directly. Once set, lookups and walks refuse until the index is loaded anew
// or closed.
bool IndexFile::markDamaged(OpenStatus why) const {
    if (damage_ == OpenStatus::Ok) damage_ = why;
    return false;
}

void IndexFile::forget() {
    file_.close();
    block_.reset();
    blockBytes_ = 0;
    pageLoaded_.clear();
    pageLoaded_.shrink_to_fit();
    zeroAt_ = noZero;
    geometry_ = IndexGeometry{};
    cursor_ = 0;
    grown_ = dirty_ = false;
    indexOffset_ = indexLength_ = 0;
    spareOffset_ = spareLength_ = 0;
    fileLength_ = 0;
}

void IndexFile::close() {
    if (!isOpen()) return;
    // A failure is the caller's to see by flushing first; closing cannot say it.
    if (!flush()) {
    }
    forget();
    damage_ = OpenStatus::Ok;
}

bool IndexFile::flush() {
    if (!isOpen() || !dirty_ || mode_ == Mode::ReadOnly) return true;
    geometry_.storeHeader(block_.get());
    // Nothing the header names is written over: the block goes where
    // nothing points, and the block it replaces becomes the spare slot.
    const bool intoSpare = spareIsFree();
    off_t at = spareOffset_;
    if (!intoSpare) {
        at = CheckedLseek(file_.fd(), 0, SEEK_END);
        if (static_cast<std::int64_t>(at) + geometry_.blockSize > maxOffset) {
            writeError_ = EFBIG;
            return false;
        }
    }
    G::storeSpare(block_.get(), indexOffset_, indexLength_);
    if (!writeAllAt(file_.fd(), block_.get(), blockBytes_, at, writeError_) || !syncData(file_.fd(), writeError_)) {
        // The header still names the old block; drop what was written of the new.
        if (!intoSpare && file_.locked() && ::ftruncate(file_.fd(), at) != 0) {
        }
        return false;
    }
    const std::int32_t oldOffset = indexOffset_;
    const std::int32_t oldLength = indexLength_;
    indexOffset_ = static_cast<std::int32_t>(at);
    indexLength_ = geometry_.blockSize;
    // One aligned write of 8 bytes switches: it lands whole or not at all.
    if (!writeHeader()) {
        indexOffset_ = oldOffset;
        indexLength_ = oldLength;
        return false;
    }
    // Said done only once the switch itself is on disk.
    if (!syncData(file_.fd(), writeError_)) return false;
    spareOffset_ = oldOffset;
    spareLength_ = oldLength;
    fileLength_ = std::max<std::int64_t>(fileLength_, static_cast<std::int64_t>(at) + geometry_.blockSize);
    dirty_ = grown_ = false;
    return true;
}

bool IndexFile::reclaimIfHalfDead() {
    if (!isOpen() || mode_ != Mode::ReadWrite || !file_.locked() || damage_ != OpenStatus::Ok || dirty_) return true;
    std::int64_t live = G::headerSize + static_cast<std::int64_t>(blockBytes_);
    for (std::int32_t entry = 1; entry < geometry_.entryCount; ++entry) live += G::load32(entryAt(entry) + 4);
    if (2 * (fileLength_ - live) <= fileLength_) return true;

    // The live records in key order into a new file, as a fresh build from
    // their export would write them; it replaces this one in one step.
    ReplacementFile replacement(path_);
    if (!replacement.create()) return false;
    IndexBuilder builder(IndexBuilder::Duplicates::Replace);
    if (!builder.create(replacement.writePath())) return false;
    builder.expect(static_cast<std::size_t>(live));
    for (std::int32_t entry = 1; entry < geometry_.entryCount; ++entry) {
        std::string_view key;
        RecordSpan span;
        if (!keyOfEntry(entry, key) || !spanOfEntry(entry, span)) return false;
        const std::optional<std::string> body = readSpan(span);
        if (!body || body->size() != static_cast<std::size_t>(span.length)) return false;
        if (builder.add(key, *body) != IndexBuilder::AddStatus::Stored) return false;
    }
    if (!builder.finish()) return false;
    // Locked before it has the name, so no other writer comes between.
    FileLock fresh;
    if (fresh.open(replacement.writePath(), O_RDWR, FileLock::Kind::Exclusive, 0) != FileLock::Status::Ok) return false;
    if (!replacement.commit()) return false;
    file_ = std::move(fresh);
    struct stat info {};
    const OpenStatus reread = ::fstat(file_.fd(), &info) == 0 ? load(info.st_size, true) : OpenStatus::ReadFailed;
    if (reread != OpenStatus::Ok) {
        geometry_ = IndexGeometry{};
        markDamaged(reread);
        return false;
    }
    return true;
}

IndexFile::OpenStatus IndexFile::beginUpdate() {
    if (!isOpen() || mode_ != Mode::ReadWrite) return OpenStatus::CannotOpen;
    const FileLock::Status locked = file_.lock(FileLock::Kind::Exclusive);
    if (locked != FileLock::Status::Ok) return fromLock(locked);
    if (!file_.namedBy(path_)) {
        // Another program has put a new file under the name (a converter
        // rebuilt the database): that is the database now.
        FileLock fresh;
        const FileLock::Status reopened = fresh.open(path_, O_RDWR, FileLock::Kind::Exclusive);
        if (reopened != FileLock::Status::Ok) {
            markDamaged(fromLock(reopened));
            return fromLock(reopened);
        }
        file_ = std::move(fresh);
    }
    struct stat info {};
    if (::fstat(file_.fd(), &info) != 0) return OpenStatus::CannotOpen;
    OpenStatus status = OpenStatus::Ok;
    if (info.st_size == 0)
        status = startEmpty(true) ? OpenStatus::Ok : OpenStatus::WriteFailed;
    else
        status = load(info.st_size, true);
    if (status != OpenStatus::Ok) {
        // Nothing of the old index is trusted; put refuses until a good read.
        geometry_ = IndexGeometry{};
        dirty_ = grown_ = false;
        markDamaged(status);
    }
    updateLength_ = fileLength_;
    return status;
}

bool IndexFile::endUpdate(bool reclaim) {
    const std::int32_t liveOffset = indexOffset_;
    const bool flushed = damage_ != OpenStatus::Ok || flush();
    if (!flushed && file_.locked() && indexOffset_ == liveOffset) {
        // The header still names the block from before the change (a full
        // disk): the change is taken back whole, on disk and in memory, so
        // nothing half done is written later.
        if (::ftruncate(file_.fd(), updateLength_) != 0) {
        }
        struct stat info {};
        const OpenStatus reread = ::fstat(file_.fd(), &info) == 0 ? load(info.st_size, true) : OpenStatus::ReadFailed;
        if (reread != OpenStatus::Ok) {
            geometry_ = IndexGeometry{};
            markDamaged(reread);
        }
        dirty_ = grown_ = false;
    }
    // Space is reclaimed only after the change is safe: a rewrite that fails
    // (a full disk) leaves the file as the flush made it.
    if (flushed && reclaim && !reclaimIfHalfDead()) {
    }
    file_.unlock();
    return flushed;
}

IndexFile::Update::Update(IndexFile& file) : file_(&file), status_(file.beginUpdate()) {}

IndexFile::Update::~Update() {
    if (!done_) file_->endUpdate(false);
}

bool IndexFile::Update::commit() {
    if (done_) return status_ == OpenStatus::Ok;
    done_ = true;
    const bool flushed = file_->endUpdate(status_ == OpenStatus::Ok);
    return status_ == OpenStatus::Ok && flushed;
}

const char* describe(IndexFile::OpenStatus status) {
    using S = IndexFile::OpenStatus;
    switch (status) {
    case S::Ok: return "opened";
    case S::CannotOpen: return "cannot be opened";
    case S::TooShort: return "is damaged: shorter than its header";
    case S::IndexOutOfFile: return "is damaged: its index lies outside the file";
    case S::BadBlockHeader: return "is damaged: its index header is inconsistent";
    case S::RecordOutOfFile: return "is damaged: a record lies outside the file";
    case S::BadKeyText: return "is damaged: a key text is broken";
    case S::KeysOutOfOrder: return "is damaged: its keys are out of order";
    case S::ReadFailed: return "cannot be read";
    case S::Busy: return "is locked by another program for too long";
    case S::WriteFailed: return "cannot be written";
    }
    return "cannot be opened";
}

bool isDamage(IndexFile::OpenStatus status) {
    using S = IndexFile::OpenStatus;
    return status == S::TooShort || status == S::IndexOutOfFile || status == S::BadBlockHeader ||
           status == S::RecordOutOfFile || status == S::BadKeyText || status == S::KeysOutOfOrder;
}

const char* describe(IndexFile::PutStatus status) {
    using S = IndexFile::PutStatus;
    switch (status) {
    case S::Ok: return "stored";
    case S::KeyTooLong: return "the key is longer than 299 characters";
    case S::KeyHasNul: return "the key holds a NUL";
    case S::BadLength: return "the record has a bad length";
    case S::TooLarge: return "the database would grow past its 32-bit offsets";
    case S::ReadOnly: return "the database is open for reading only";
    case S::NotOpen: return "no database is open";
    case S::Damaged: return "the database is damaged";
    case S::WriteFailed: return "the record cannot be written";
    }
    return "cannot store";
}

// Loads nothing, so it is for a block that is wholly in memory. The pointer dies when growTo swaps
// the block, so it is fetched after any growth.
unsigned char* IndexFile::entryAt(std::int32_t entry) {
    return block_.get() + G::entriesStart + static_cast<std::size_t>(G::entrySize) * static_cast<std::size_t>(entry);
}

// Loads the entry's page first and gives nullptr when that fails. Lookups by a reader depend on
// this form.
const unsigned char* IndexFile::entryAt(std::int32_t entry) const {
    const std::size_t at = G::entriesStart + static_cast<std::size_t>(G::entrySize) * static_cast<std::size_t>(entry);
    if (!ensure(at, G::entrySize)) return nullptr;
    return block_.get() + at;
}

// Gives a view into block_, good until the block is replaced or dropped.
bool IndexFile::keyOfEntry(std::int32_t entry, std::string_view& key) const {
    const unsigned char* e = entryAt(entry);
    if (!e) return false;
    const std::int64_t keyOffset = G::load32(e + 8);
    const std::int64_t textBytes = geometry_.stringsEnd - geometry_.stringsStart;
    // Key offsets count from strings start. With 100 bytes of text an offset of 90 leaves at most
    // 10 bytes to search, and 100 itself is refused.
    if (keyOffset < 0 || keyOffset >= textBytes) return markDamaged(OpenStatus::BadKeyText);
    // Each text must end by its own NUL inside the area, within the longest
    // key: the 0 at strings end is where the next inserted key goes.
    const auto scan = static_cast<std::size_t>(std::min<std::int64_t>(textBytes - keyOffset, EntryKey::maxLength + 1));
    const auto at = static_cast<std::size_t>(geometry_.stringsStart + keyOffset);
    if (!ensure(at, scan)) return false;
    const char* text = reinterpret_cast<const char*>(block_.get()) + at;
    const void* nul = std::memchr(text, 0, scan);
    if (!nul) return markDamaged(OpenStatus::BadKeyText);
    key = std::string_view(text, static_cast<std::size_t>(static_cast<const char*>(nul) - text));
    return true;
}

// The span is checked against the file length before anyone reads by it, so a bad entry cannot
// cause a huge allocation or a read outside the file.
bool IndexFile::spanOfEntry(std::int32_t entry, RecordSpan& span) const {
    const unsigned char* e = entryAt(entry);
    if (!e) return false;
    const std::int64_t offset = G::load32(e);
    const std::int64_t length = G::load32(e + 4);
    if (offset < G::headerSize || length < 0 || offset + length > fileLength_)
        return markDamaged(OpenStatus::RecordOutOfFile);
    span = {static_cast<std::int32_t>(offset), static_cast<std::int32_t>(length)};
    return true;
}

// Binary search over the half-open range lo to hi, starting at 1 to pass over entry 0. With count
// 5 the keys are 1 to 4 and the first probe is 3; a smaller key sets hi to 3, and the next probe
// is 2. If the key is absent, the position given is where it must be inserted to keep the order;
// with count 1 that is 1.
IndexFile::Lookup IndexFile::lookup(std::string_view key) const {
    if (damage_ != OpenStatus::Ok) return {false, true, 0};
    std::int32_t lo = 1;
    std::int32_t hi = geometry_.entryCount;
    // The keys met on the way bound the ones met later: any key out of order
    // with them, or with its neighbours, is damage.
    std::string_view below, above;
    bool haveBelow = false, haveAbove = false;
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        std::string_view midKey;
        if (!keyOfEntry(mid, midKey)) return {false, true, 0};
        // Its neighbours too: an entry out of place is seen by the first
        // search that comes to it, not passed by on one side.
        std::string_view before, after;
        if ((mid > 1 && !keyOfEntry(mid - 1, before)) || (mid + 1 < geometry_.entryCount && !keyOfEntry(mid + 1, after)))
            return {false, true, 0};
        // Equal neighbours are damage too: each key may stand once, so the order must be strict.
        if ((haveBelow && compareKeys(below, midKey) >= 0) || (haveAbove && compareKeys(midKey, above) >= 0) ||
            (mid > 1 && compareKeys(before, midKey) >= 0) || (mid + 1 < geometry_.entryCount && compareKeys(midKey, after) >= 0)) {
            markDamaged(OpenStatus::KeysOutOfOrder);
            return {false, true, 0};
        }
        const int c = compareKeys(key, midKey);
        if (c < 0) {
            hi = mid;
            above = midKey;
            haveAbove = true;
        } else if (c > 0) {
            lo = mid + 1;
            below = midKey;
            haveBelow = true;
        } else {
            return {true, false, mid};
        }
    }
    return {false, false, lo};
}

// Gives an empty span both for an absent key and for damage; damage_ tells the two apart.
RecordSpan IndexFile::find(std::string_view key) const {
    // A key put would refuse cannot be in the database.
    if (!isOpen() || EntryKey::check(key) != EntryKey::Check::Ok) return {};
    const Lookup where = lookup(key);
    RecordSpan span;
    if (!where.found || !spanOfEntry(where.position, span)) return {};
    return span;
}

std::optional<std::string> IndexFile::read(std::string_view key) const { return readSpan(find(key)); }

std::optional<std::string> IndexFile::readSpan(const RecordSpan& span) const {
    // The span comes from the caller and may be from an earlier state of the file, so it is
    // checked again before its length sizes the buffer.
    if (!isOpen() || !span.found() || span.length < 0 || span.offset < G::headerSize ||
        static_cast<std::int64_t>(span.offset) + span.length > fileLength_)
        return std::nullopt;
    std::string body(static_cast<std::size_t>(span.length), '\0');
    // A file cut short since it was opened gives what is there.
    CheckedLseek(file_.fd(), span.offset, SEEK_SET);
    body.resize(readInPieces(file_.fd(), body.data(), body.size()));
    return body;
}

IndexFile::PutStatus IndexFile::put(std::string_view key, std::string_view text) {
    // Tested before the cast, which would turn a larger size into a wrong or negative length.
    if (text.size() > static_cast<std::size_t>(maxOffset)) return PutStatus::TooLarge;
    return put(key, text.data(), static_cast<std::int32_t>(text.size()));
}

// Stores a body under a key, replacing the entry if the key is there. The body is written to the
// file before the index in memory changes, so a failed write leaves the index as it was. A
// replaced body stays in the file with no entry naming it.
IndexFile::PutStatus IndexFile::put(std::string_view key, const char* text, std::int32_t length) {
    if (!isOpen()) return PutStatus::NotOpen;
    switch (EntryKey::check(key)) {
    case EntryKey::Check::TooLong: return PutStatus::KeyTooLong;
    case EntryKey::Check::HasNul: return PutStatus::KeyHasNul;
    case EntryKey::Check::Ok: break;
    }
    if (length < 0) return PutStatus::BadLength;
    if (mode_ == Mode::ReadOnly) return PutStatus::ReadOnly;

    // Everything that could refuse the put is settled before the body is
    // written, so a refusal leaves the file as it was.
    const Lookup where = lookup(key);
    if (where.damaged) return PutStatus::Damaged;
    // A key equal to a stored one only by its sort form (CWnd:Create and
    // CWnd::Create) takes over the entry under its own text, so the key
    // stored is the one in the record's [@Key] line.
    bool retext = false;
    if (where.found) {
        std::string_view stored;
        if (!keyOfEntry(where.position, stored)) return PutStatus::Damaged;
        retext = stored != key;
    }
    IndexGeometry sized = geometry_;
    bool grows = false;
    // Only a new key text takes room in the block. Replacing the body of a key with the same text
    // just rewrites two numbers in its entry.
    if (!where.found || retext) {
        if (geometry_.needsGrowth(key.size())) {
            const std::optional<IndexGeometry> grown = geometry_.grownFor(key.size());
            if (!grown) return PutStatus::TooLarge;
            // Growth widens the block for the key, so this cannot happen.
            if (grown->needsGrowth(key.size())) reportInternalError(indexSource, keyDoesNotFitLine);
            sized = *grown;
            grows = true;
        }
        if (!sized.afterInsert(key.size())) return PutStatus::TooLarge;
    }
    const off_t end = CheckedLseek(file_.fd(), 0, SEEK_END);
    // Leaves room for the index block as well, which flush may have to append after the body. At
    // end 2147480000, a body of 3000 and a block of 4096 come to 2147487096, over the limit of
    // 2147483647, so the put is refused though the body alone would fit.
    if (static_cast<std::int64_t>(end) + length + sized.blockSize > maxOffset) return PutStatus::TooLarge;
    if (!writeAllAt(file_.fd(), text, static_cast<std::size_t>(length), end, writeError_)) {
        // Under the lock the file is ours alone: take back the part written.
        if (file_.locked() && ::ftruncate(file_.fd(), end) != 0) {
        }
        return PutStatus::WriteFailed;
    }
    fileLength_ = std::max<std::int64_t>(fileLength_, static_cast<std::int64_t>(end) + length);
    const RecordSpan span{static_cast<std::int32_t>(end), length};

    // Must come before entryAt and any use of strings end, as it replaces both the block and the
    // geometry.
    if (grows) growTo(sized);
    if (where.found) {
        unsigned char* e = entryAt(where.position);
        if (retext) {
            // The new text is added at strings end and the old one stays unused. The entry keeps
            // its place, since both texts compare equal.
            G::store32(e + 8, geometry_.stringsEnd - geometry_.stringsStart);
            std::memcpy(block_.get() + geometry_.stringsEnd, key.data(), key.size());
            // The 1 is for the NUL. With strings end at 100 a key of 3 bytes fills 100 to 102, its
            // NUL is at 103, and strings end becomes 104, where the closing 0 is set again.
            geometry_.stringsEnd += static_cast<std::int32_t>(key.size()) + 1;
            block_[static_cast<std::size_t>(geometry_.stringsEnd) - 1] = 0;
            block_[static_cast<std::size_t>(geometry_.stringsEnd)] = 0;
        }
        G::store32(e, span.offset);
        G::store32(e + 4, span.length);
        dirty_ = true;
        return PutStatus::Ok;
    }

    const std::int32_t p = where.position;
    const std::int32_t count = geometry_.entryCount;
    // Opens a gap at p. The ranges overlap, so memcpy would not do. With count 5 and p 3, the two
    // entries 3 and 4 move to 4 and 5.
    std::memmove(entryAt(p + 1), entryAt(p), static_cast<std::size_t>(G::entrySize) * static_cast<std::size_t>(count - p));
    const std::int32_t keyOffset = geometry_.stringsEnd - geometry_.stringsStart;
    std::memcpy(block_.get() + geometry_.stringsEnd, key.data(), key.size());
    geometry_.stringsEnd += static_cast<std::int32_t>(key.size()) + 1;
    block_[static_cast<std::size_t>(geometry_.stringsEnd) - 1] = 0;
    block_[static_cast<std::size_t>(geometry_.stringsEnd)] = 0;
    geometry_.entryCount = count + 1;
    unsigned char* e = entryAt(p);
    G::store32(e, span.offset);
    G::store32(e + 4, span.length);
    G::store32(e + 8, keyOffset);
    dirty_ = true;
    return PutStatus::Ok;
}

// Moves the index into a larger zeroed block, leaving space after the entries and after the texts.
// Entries are copied as they are because their key offsets count from strings start: offset 40
// means 1040 when the texts start at 1000 and 2040 once they start at 2000.
void IndexFile::growTo(const IndexGeometry& grown) {
    const auto size = static_cast<std::size_t>(grown.blockSize);
    std::unique_ptr<unsigned char[]> bigger(new unsigned char[size]());
    std::memcpy(bigger.get(), block_.get(), static_cast<std::size_t>(geometry_.entriesEnd()));
    std::memcpy(bigger.get() + grown.stringsStart, block_.get() + geometry_.stringsStart,
                static_cast<std::size_t>(geometry_.stringsEnd - geometry_.stringsStart));
    block_.swap(bigger);
    blockBytes_ = size;
    pageLoaded_.assign((size + pageSize - 1) / pageSize, 1);
    geometry_ = grown;
    // grown_ makes flush append the block, as it no longer fits in its old place in the file.
    grown_ = dirty_ = true;
}

// Takes the key's entry out of the index in memory and returns the span it had. The body and the
// key text stay where they are, unused.
RecordSpan IndexFile::remove(std::string_view key) {
    if (!isOpen()) return {};
    // The entries below move, so all of them must be at hand.
    if (!ensureAll()) return {};
    const Lookup where = EntryKey::check(key) == EntryKey::Check::Ok ? lookup(key) : Lookup{};
    if (where.damaged) return {};
    if (!where.found) reportInternalError(indexSource, removeAbsentLine);
    const unsigned char* e = entryAt(where.position);
    const RecordSpan span{G::load32(e), G::load32(e + 4)};
    const std::int32_t p = where.position;
    const std::int32_t count = geometry_.entryCount;
    // Closes the gap. With count 5 and p 3 a single entry, 4, moves down to 3; for the last entry
    // the size is 0 and nothing moves.
    std::memmove(entryAt(p), entryAt(p + 1), static_cast<std::size_t>(G::entrySize) * static_cast<std::size_t>(count - 1 - p));
    geometry_.entryCount = count - 1;
    dirty_ = true;
    return span;
}

// Steps cursor_ to the next key in order. 0 stands before the first key and entryCount past the
// last: with count 5 the calls give entries 1 to 4, then false. Damage also ends the walk.
bool IndexFile::nextKey(std::string_view& key) {
    if (!isOpen() || damage_ != OpenStatus::Ok || cursor_ + 1 >= geometry_.entryCount) {
        // Stays at the end however often it is asked again.
        cursor_ = geometry_.entryCount;
        return false;
    }
    ++cursor_;
    std::string_view previous;
    if (!keyOfEntry(cursor_, key) || (cursor_ > 1 && !keyOfEntry(cursor_ - 1, previous))) {
        cursor_ = geometry_.entryCount;
        return false;
    }
    // Comparing each key with the one before it is enough to prove the order of all keys walked so
    // far.
    if (cursor_ > 1 && compareKeys(previous, key) >= 0) {
        markDamaged(OpenStatus::KeysOutOfOrder);
        cursor_ = geometry_.entryCount;
        return false;
    }
    return true;
}

void IndexFile::seek(std::string_view key) {
    if (!isOpen()) return;
    const Lookup at = lookup(key);
    cursor_ = at.damaged ? geometry_.entryCount : at.position - 1;
}

bool IndexFile::next(std::string& key) {
    std::string_view found;
    if (!nextKey(found)) return false;
    key.assign(found);
    return true;
}

// The buffer must hold EntryKey::maxLength + 1 bytes; keyOfEntry refuses longer texts, so no more
// than that is written.
bool IndexFile::next(char* buffer) {
    std::string_view found;
    if (!nextKey(found)) return false;
    std::memcpy(buffer, found.data(), found.size());
    buffer[found.size()] = '\0';
    return true;
}

// The span of the key the last next gave. Before the first call and after the end it is empty.
RecordSpan IndexFile::currentSpan() const {
    RecordSpan span;
    if (!isOpen() || cursor_ < 1 || cursor_ >= geometry_.entryCount || !spanOfEntry(cursor_, span)) return {};
    return span;
}

bool IndexFile::keyAt(std::int32_t row, std::string_view& key) const {
    if (!isOpen() || damage_ != OpenStatus::Ok || row < 0 || row >= keyCount()) return false;
    return keyOfEntry(row + 1, key);
}

std::int32_t IndexFile::firstRowOutOfOrder(std::int32_t from, std::int32_t count) const {
    if (!isOpen() || damage_ != OpenStatus::Ok) return -1;
    const std::int32_t end = std::min(keyCount(), from + std::max(0, count));
    std::string_view previous, key;
    for (std::int32_t row = std::max(0, from); row < end; ++row) {
        if (!keyOfEntry(row + 1, key)) return row;
        if (row > 0 && (!keyOfEntry(row, previous) || compareKeys(previous, key) >= 0)) return row;
    }
    return -1;
}

std::int32_t IndexFile::rowOf(std::string_view key) const {
    if (!isOpen() || EntryKey::check(key) != EntryKey::Check::Ok) return -1;
    const Lookup where = lookup(key);
    return where.found ? where.position - 1 : -1;
}
