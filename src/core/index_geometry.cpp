#include "index_geometry.h"

#include <cstring>
#include <limits>

namespace {

constexpr std::int64_t maxSize = std::numeric_limits<std::int32_t>::max();

std::int32_t spareCheck(std::int32_t offset, std::int32_t length) {
    const std::uint32_t mixed = 0x51534C54u ^ static_cast<std::uint32_t>(offset) ^
                                (static_cast<std::uint32_t>(length) * 2654435761u);
    return static_cast<std::int32_t>(mixed);
}

}  // namespace

bool IndexGeometry::needsGrowth(std::size_t keyLength) const {
    // "Full" is no room for one more entry: the same as entries end equal to
    // strings start in every block this system writes, and safe in one whose
    // free slots are not a whole number of entries.
    return entriesEnd() + entrySize > stringsStart ||
           static_cast<std::int64_t>(stringsEnd) + static_cast<std::int64_t>(keyLength) + 1 >= blockSize;
}

std::optional<IndexGeometry> IndexGeometry::grownFor(std::size_t keyLength) const {
    const std::int64_t entryBytes = entriesEnd() - entriesStart;
    const std::int64_t textBytes = stringsEnd - stringsStart;
    const std::int64_t key = static_cast<std::int64_t>(keyLength);
    std::int64_t size = 2 * (entryBytes + textBytes + 22);
    const std::int64_t start = entriesStart + 2 * entryBytes;
    const std::int64_t end = start + textBytes;
    // The doubling is sized by what the block holds, not by the key being
    // inserted; a long key can still be left without room, so widen the text
    // area for it rather than fail the insert.
    if (end + key + 1 >= size) size = end + 2 * (key + 1);
    if (size > maxSize) return std::nullopt;
    IndexGeometry grown = *this;
    grown.stringsStart = static_cast<std::int32_t>(start);
    grown.stringsEnd = static_cast<std::int32_t>(end);
    grown.blockSize = static_cast<std::int32_t>(size);
    return grown;
}

std::optional<IndexGeometry> IndexGeometry::afterInsert(std::size_t keyLength) const {
    const std::int64_t end = static_cast<std::int64_t>(stringsEnd) + static_cast<std::int64_t>(keyLength) + 1;
    if (needsGrowth(keyLength) || end > maxSize) return std::nullopt;
    IndexGeometry next = *this;
    next.entryCount += 1;
    next.stringsEnd = static_cast<std::int32_t>(end);
    return next;
}

void IndexGeometry::storeHeader(unsigned char* block) const {
    std::memset(block, 0, entriesStart);
    store32(block + fieldEntriesStart, entriesStart);
    store32(block + fieldEntryCount, entryCount);
    store32(block + fieldEntriesEnd, entriesEnd());
    store32(block + fieldStringsStart, stringsStart);
    store32(block + fieldStringsEnd, stringsEnd);
    store32(block + fieldBlockSize, blockSize);
}

std::int32_t IndexGeometry::load32(const unsigned char* at) {
    const std::uint32_t v = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                            (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
    return static_cast<std::int32_t>(v);
}

void IndexGeometry::store32(unsigned char* at, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    at[0] = static_cast<unsigned char>(v & 0xFF);
    at[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    at[2] = static_cast<unsigned char>((v >> 16) & 0xFF);
    at[3] = static_cast<unsigned char>((v >> 24) & 0xFF);
}

void IndexGeometry::storeSpare(unsigned char* block, std::int32_t offset, std::int32_t length) {
    store32(block + fieldSpareOffset, offset);
    store32(block + fieldSpareLength, length);
    store32(block + fieldSpareCheck, spareCheck(offset, length));
}

void IndexGeometry::loadSpare(const unsigned char* block, std::int32_t& offset, std::int32_t& length) {
    offset = load32(block + fieldSpareOffset);
    length = load32(block + fieldSpareLength);
    if (length <= 0 || load32(block + fieldSpareCheck) != spareCheck(offset, length)) offset = length = 0;
}
