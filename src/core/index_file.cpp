#include "index_file.h"

#include "checked_file.h"
#include "entry_key.h"
#include "internal_error.h"

#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* indexSource = "..\\src\\indx";
constexpr int keyDoesNotFitLine = 93;
constexpr int removeAbsentLine = 121;

constexpr std::int64_t maxOffset = std::numeric_limits<std::int32_t>::max();

using G = IndexGeometry;

}  // namespace

IndexFile::~IndexFile() { close(); }

bool IndexFile::open(const std::string& path, Mode mode) {
    close();
    mode_ = mode;
    // Non-blocking only so that a FIFO cannot hang the open; it is refused below.
    const int flags = (mode == Mode::ReadWrite ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        openStatus_ = OpenStatus::CannotOpen;
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        openStatus_ = OpenStatus::CannotOpen;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = platform::UniqueFd(fd);
    if (info.st_size == 0) {
        startEmpty(mode == Mode::ReadWrite);
        openStatus_ = OpenStatus::Ok;
        return true;
    }
    openStatus_ = load(info.st_size);
    if (openStatus_ != OpenStatus::Ok) {
        CheckedClose(fd_.release());
        forget();
        return false;
    }
    return true;
}

void IndexFile::startEmpty(bool write) {
    geometry_ = IndexGeometry{};
    block_.assign(G::newBlockSize, 0);
    geometry_.storeHeader(block_.data());
    indexOffset_ = G::headerSize;
    indexLength_ = G::newBlockSize;
    cursor_ = 0;
    grown_ = dirty_ = false;
    if (!write) return;
    unsigned char header[G::headerSize];
    G::store32(header, indexOffset_);
    G::store32(header + 4, indexLength_);
    CheckedLseek(fd_.get(), 0, SEEK_SET);
    writeInPieces(fd_.get(), header, sizeof header);
    writeInPieces(fd_.get(), block_.data(), block_.size());
}

IndexFile::OpenStatus IndexFile::load(std::int64_t fileLength) {
    unsigned char header[G::headerSize];
    if (fileLength < G::headerSize) return OpenStatus::TooShort;
    CheckedLseek(fd_.get(), 0, SEEK_SET);
    if (readInPieces(fd_.get(), header, sizeof header) != sizeof header) return OpenStatus::ReadFailed;
    const std::int64_t offset = G::load32(header);
    const std::int64_t length = G::load32(header + 4);
    if (offset < G::headerSize || length < G::entriesStart || offset + length > fileLength)
        return OpenStatus::IndexOutOfFile;

    block_.assign(static_cast<std::size_t>(length), 0);
    CheckedLseek(fd_.get(), static_cast<off_t>(offset), SEEK_SET);
    if (readInPieces(fd_.get(), block_.data(), block_.size()) != block_.size()) return OpenStatus::ReadFailed;

    const unsigned char* b = block_.data();
    const std::int64_t entriesStart = G::load32(b + G::fieldEntriesStart);
    const std::int64_t count = G::load32(b + G::fieldEntryCount);
    const std::int64_t entriesEnd = G::load32(b + G::fieldEntriesEnd);
    const std::int64_t stringsStart = G::load32(b + G::fieldStringsStart);
    const std::int64_t stringsEnd = G::load32(b + G::fieldStringsEnd);
    const std::int64_t blockSize = G::load32(b + G::fieldBlockSize);
    if (entriesStart != G::entriesStart || count < 1 || entriesEnd != G::entriesStart + G::entrySize * count ||
        entriesEnd > stringsStart || stringsStart > stringsEnd || stringsEnd >= blockSize || blockSize != length)
        return OpenStatus::BadBlockHeader;

    geometry_.entryCount = static_cast<std::int32_t>(count);
    geometry_.stringsStart = static_cast<std::int32_t>(stringsStart);
    geometry_.stringsEnd = static_cast<std::int32_t>(stringsEnd);
    geometry_.blockSize = static_cast<std::int32_t>(blockSize);
    block_[static_cast<std::size_t>(stringsEnd)] = 0;

    const std::int64_t textBytes = stringsEnd - stringsStart;
    std::string_view previous;
    for (std::int32_t i = 1; i < geometry_.entryCount; ++i) {
        const unsigned char* e = entryAt(i);
        const std::int64_t recordOffset = G::load32(e);
        const std::int64_t recordLength = G::load32(e + 4);
        const std::int64_t keyOffset = G::load32(e + 8);
        if (recordOffset < G::headerSize || recordLength < 0 || recordOffset + recordLength > fileLength)
            return OpenStatus::RecordOutOfFile;
        if (keyOffset < 0 || keyOffset >= textBytes) return OpenStatus::BadKeyText;
        const std::string_view key = keyOfEntry(i);
        // Each text must end by its own NUL inside the area: the 0 at strings
        // end is where the next inserted key goes.
        if (key.size() > EntryKey::maxLength || keyOffset + static_cast<std::int64_t>(key.size()) >= textBytes)
            return OpenStatus::BadKeyText;
        if (i > 1 && compareKeys(previous, key) >= 0) return OpenStatus::KeysOutOfOrder;
        previous = key;
    }
    indexOffset_ = static_cast<std::int32_t>(offset);
    indexLength_ = static_cast<std::int32_t>(length);
    cursor_ = 0;
    grown_ = dirty_ = false;
    return OpenStatus::Ok;
}

void IndexFile::forget() {
    fd_ = platform::UniqueFd();
    block_.clear();
    block_.shrink_to_fit();
    geometry_ = IndexGeometry{};
    cursor_ = 0;
    grown_ = dirty_ = false;
    indexOffset_ = indexLength_ = 0;
}

void IndexFile::close() {
    if (!isOpen()) return;
    flush();
    const int fd = fd_.release();
    forget();
    CheckedClose(fd);
}

void IndexFile::flush() {
    if (!isOpen() || !dirty_ || mode_ == Mode::ReadOnly) return;
    const bool moved = grown_;
    dirty_ = grown_ = false;
    geometry_.storeHeader(block_.data());
    if (moved) {
        const off_t end = CheckedLseek(fd_.get(), 0, SEEK_END);
        writeInPieces(fd_.get(), block_.data(), block_.size());
        indexOffset_ = static_cast<std::int32_t>(end);
        indexLength_ = geometry_.blockSize;
        unsigned char header[G::headerSize];
        G::store32(header, indexOffset_);
        G::store32(header + 4, indexLength_);
        CheckedLseek(fd_.get(), 0, SEEK_SET);
        writeInPieces(fd_.get(), header, sizeof header);
    } else {
        CheckedLseek(fd_.get(), indexOffset_, SEEK_SET);
        writeInPieces(fd_.get(), block_.data(), block_.size());
    }
}

unsigned char* IndexFile::entryAt(std::int32_t entry) {
    return block_.data() + G::entriesStart + static_cast<std::size_t>(G::entrySize) * static_cast<std::size_t>(entry);
}

const unsigned char* IndexFile::entryAt(std::int32_t entry) const {
    return block_.data() + G::entriesStart + static_cast<std::size_t>(G::entrySize) * static_cast<std::size_t>(entry);
}

std::string_view IndexFile::keyOfEntry(std::int32_t entry) const {
    // Key offsets are checked at open and made by put, and the byte at
    // strings end is 0, so the scan always stops inside the text area.
    const auto* text = reinterpret_cast<const char*>(block_.data()) + geometry_.stringsStart +
                       G::load32(entryAt(entry) + 8);
    const auto* end = reinterpret_cast<const char*>(block_.data()) + geometry_.stringsEnd;
    const void* nul = std::memchr(text, 0, static_cast<std::size_t>(end - text) + 1);
    return {text, static_cast<std::size_t>(static_cast<const char*>(nul) - text)};
}

RecordSpan IndexFile::spanOfEntry(std::int32_t entry) const {
    const unsigned char* e = entryAt(entry);
    return {G::load32(e), G::load32(e + 4)};
}

IndexFile::Lookup IndexFile::lookup(std::string_view key) const {
    std::int32_t lo = 1;
    std::int32_t hi = geometry_.entryCount;
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        const int c = compareKeys(key, keyOfEntry(mid));
        if (c < 0)
            hi = mid;
        else if (c > 0)
            lo = mid + 1;
        else
            return {true, mid};
    }
    return {false, lo};
}

RecordSpan IndexFile::find(std::string_view key) const {
    // A key put would refuse cannot be in the database.
    if (!isOpen() || EntryKey::check(key) != EntryKey::Check::Ok) return {};
    const Lookup where = lookup(key);
    return where.found ? spanOfEntry(where.position) : RecordSpan{};
}

std::optional<std::string> IndexFile::read(std::string_view key) const { return readSpan(find(key)); }

std::optional<std::string> IndexFile::readSpan(const RecordSpan& span) const {
    if (!isOpen() || !span.found() || span.length < 0) return std::nullopt;
    std::string body(static_cast<std::size_t>(span.length), '\0');
    CheckedLseek(fd_.get(), span.offset, SEEK_SET);
    // A file cut short since it was opened gives what is there.
    body.resize(readInPieces(fd_.get(), body.data(), body.size()));
    return body;
}

IndexFile::PutStatus IndexFile::put(std::string_view key, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(maxOffset)) return PutStatus::TooLarge;
    return put(key, text.data(), static_cast<std::int32_t>(text.size()));
}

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
    IndexGeometry sized = geometry_;
    bool grows = false;
    if (!where.found) {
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
    const off_t end = CheckedLseek(fd_.get(), 0, SEEK_END);
    if (static_cast<std::int64_t>(end) + length + sized.blockSize > maxOffset) return PutStatus::TooLarge;
    writeInPieces(fd_.get(), text, static_cast<std::size_t>(length));
    const RecordSpan span{static_cast<std::int32_t>(end), length};

    if (where.found) {
        unsigned char* e = entryAt(where.position);
        G::store32(e, span.offset);
        G::store32(e + 4, span.length);
        dirty_ = true;
        return PutStatus::Ok;
    }
    if (grows) growTo(sized);

    const std::int32_t p = where.position;
    const std::int32_t count = geometry_.entryCount;
    std::memmove(entryAt(p + 1), entryAt(p), static_cast<std::size_t>(G::entrySize) * static_cast<std::size_t>(count - p));
    const std::int32_t keyOffset = geometry_.stringsEnd - geometry_.stringsStart;
    std::memcpy(block_.data() + geometry_.stringsEnd, key.data(), key.size());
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

void IndexFile::growTo(const IndexGeometry& grown) {
    std::vector<unsigned char> bigger(static_cast<std::size_t>(grown.blockSize), 0);
    std::memcpy(bigger.data(), block_.data(), static_cast<std::size_t>(geometry_.entriesEnd()));
    std::memcpy(bigger.data() + grown.stringsStart, block_.data() + geometry_.stringsStart,
                static_cast<std::size_t>(geometry_.stringsEnd - geometry_.stringsStart));
    block_.swap(bigger);
    geometry_ = grown;
    grown_ = dirty_ = true;
}

RecordSpan IndexFile::remove(std::string_view key) {
    if (!isOpen()) return {};
    const Lookup where = EntryKey::check(key) == EntryKey::Check::Ok ? lookup(key) : Lookup{};
    if (!where.found) reportInternalError(indexSource, removeAbsentLine);
    const RecordSpan span = spanOfEntry(where.position);
    const std::int32_t p = where.position;
    const std::int32_t count = geometry_.entryCount;
    std::memmove(entryAt(p), entryAt(p + 1), static_cast<std::size_t>(G::entrySize) * static_cast<std::size_t>(count - 1 - p));
    geometry_.entryCount = count - 1;
    dirty_ = true;
    return span;
}

bool IndexFile::next(std::string& key) {
    if (!isOpen() || cursor_ + 1 >= geometry_.entryCount) {
        // Stays at the end however often it is asked again.
        cursor_ = geometry_.entryCount;
        return false;
    }
    ++cursor_;
    key.assign(keyOfEntry(cursor_));
    return true;
}

bool IndexFile::next(char* buffer) {
    if (!isOpen() || cursor_ + 1 >= geometry_.entryCount) {
        cursor_ = geometry_.entryCount;
        return false;
    }
    ++cursor_;
    const std::string_view key = keyOfEntry(cursor_);
    std::memcpy(buffer, key.data(), key.size());
    buffer[key.size()] = '\0';
    return true;
}

RecordSpan IndexFile::currentSpan() const {
    if (!isOpen() || cursor_ < 1 || cursor_ >= geometry_.entryCount) return {};
    return spanOfEntry(cursor_);
}
