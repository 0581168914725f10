// The sizes of an index block and how they change as keys are inserted.
//
// IndexFile and IndexBuilder both size their blocks here, so a database built
// in bulk grows exactly as one built key by key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct IndexGeometry {
    static constexpr std::int32_t headerSize = 8;     // file header: block offset, length
    static constexpr std::int32_t entriesStart = 44;  // the block header's size
    static constexpr std::int32_t entrySize = 12;
    static constexpr std::int32_t newBlockSize = 524;
    static constexpr std::int32_t newStringsStart = 284;
    // Pieces of a transfer to or from the file.
    static constexpr std::size_t transferPiece = 32000;

    // Field offsets within the block header.
    static constexpr std::size_t fieldEntriesStart = 4;
    static constexpr std::size_t fieldEntryCount = 8;
    static constexpr std::size_t fieldEntriesEnd = 12;
    static constexpr std::size_t fieldStringsStart = 16;
    static constexpr std::size_t fieldStringsEnd = 20;
    static constexpr std::size_t fieldBlockSize = 24;

    std::int32_t entryCount = 1;  // the reserved entry 0 included
    std::int32_t stringsStart = newStringsStart;
    std::int32_t stringsEnd = newStringsStart;
    std::int32_t blockSize = newBlockSize;

    std::int32_t entriesEnd() const { return entriesStart + entrySize * entryCount; }

    // Whether inserting a key of this length needs the block grown first:
    // the entry table is full or the text and its NUL do not fit.
    bool needsGrowth(std::size_t keyLength) const;

    // The geometry after growth: both the entry and the text area doubled,
    // block size 2 * (entry bytes + key-text bytes + 22). Should the key
    // still not fit, the block is widened to strings end + 2 * (key length
    // + 1) so the insert never fails. None when a size would pass 32 bits.
    std::optional<IndexGeometry> grownFor(std::size_t keyLength) const;

    // The geometry after inserting a key that fits; none when it would pass
    // 32 bits.
    std::optional<IndexGeometry> afterInsert(std::size_t keyLength) const;

    // Writes the block header fields into the first 44 bytes of a block
    // (unused fields and the in-memory flags as 0).
    void storeHeader(unsigned char* block) const;

    // The spare slot a block header names in bytes readers ignore: where the
    // block live before it lay, for the next flush to write into. Its offset
    // and length are tied by a check, so bytes some other writer left there
    // are not taken for a slot.
    static constexpr std::size_t fieldSpareOffset = 28;
    static constexpr std::size_t fieldSpareLength = 32;
    static constexpr std::size_t fieldSpareCheck = 36;
    static void storeSpare(unsigned char* block, std::int32_t offset, std::int32_t length);
    // The slot's offset and length, or a length of 0 when the block names none.
    static void loadSpare(const unsigned char* block, std::int32_t& offset, std::int32_t& length);

    static std::int32_t load32(const unsigned char* at);
    static void store32(unsigned char* at, std::int32_t value);
};
