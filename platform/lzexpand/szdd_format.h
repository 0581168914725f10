// The classic compressed file ("SZDD"), all integers little-endian:
//
//   offset  size  field
//   0       8     signature 53 5A 44 44 88 F0 27 33
//   8       1     method, 'A' (LZSS below)
//   9       1     the last character of the file's name, which the compressed
//                 name replaces by '_' (0 when not recorded)
//   10      4     expanded size in bytes
//   14      ...   LZSS data
//
// LZSS: a 4096-byte ring, filled with spaces, written from position 4080.
// Each control byte governs the next eight items, least significant bit
// first: a set bit is one literal byte; a clear bit is two bytes b0 b1, a
// copy of (b1 & 0x0F) + 3 bytes from ring position b0 | (b1 & 0xF0) << 4.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::szdd {

inline constexpr std::uint8_t kSignature[8] = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};
inline constexpr std::size_t kHeaderSize = 14;
inline constexpr std::uint8_t kMethodLzss = 'A';
inline constexpr std::size_t kWindowSize = 4096;
inline constexpr std::size_t kWindowStart = 4080;
inline constexpr std::uint8_t kWindowFill = ' ';
inline constexpr std::size_t kMinMatch = 3;
inline constexpr std::size_t kMaxMatch = 18;

enum class HeaderKind { NotCompressed, Compressed, CutShort, UnknownMethod };

struct Header {
    std::uint8_t missingChar = 0;
    std::uint32_t expandedSize = 0;
};

// Reads the header from the first bytes of a file (fewer than kHeaderSize when
// the file is that short).
HeaderKind parseHeader(const std::uint8_t* bytes, std::size_t size, Header& header);

}  // namespace platform::szdd
