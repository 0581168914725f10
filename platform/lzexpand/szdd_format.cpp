/*
 * Sorts the opening bytes of a file into one of four kinds, testing signature, length and method
 * in that order, and fills the header only when all three pass.
 */
#include "szdd_format.h"

#include <cstring>

namespace platform::szdd {

HeaderKind parseHeader(const std::uint8_t* bytes, std::size_t size, Header& header) {
    if (size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0)
        return HeaderKind::NotCompressed;
    // A file of 8 to 13 bytes that begins with the signature ends here.
    if (size < kHeaderSize) return HeaderKind::CutShort;
    if (bytes[8] != kMethodLzss) return HeaderKind::UnknownMethod;
    header.missingChar = bytes[9];
    header.expandedSize = static_cast<std::uint32_t>(bytes[10]) | static_cast<std::uint32_t>(bytes[11]) << 8 |
                          static_cast<std::uint32_t>(bytes[12]) << 16 | static_cast<std::uint32_t>(bytes[13]) << 24;
    return HeaderKind::Compressed;
}

}  // namespace platform::szdd
