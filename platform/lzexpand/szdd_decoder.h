// Expands LZSS data piece by piece, as the caller asks for bytes, keeping
// only the 4096-byte ring between calls. It never gives more than the stated
// size, and it takes data that ends before that size, or goes on after it
// with anything that could be a token, as damage; one last byte that cannot
// be a complete token is padding.
#pragma once

#include "byte_source.h"
#include "szdd_format.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::szdd {

enum class DecodeStatus { Ok, EndsEarly, RunsPast, InputError };

class SzddDecoder {
public:
    explicit SzddDecoder(std::uint32_t expandedSize);

    // Fills up to `want` bytes; `produced` tells how many. Fewer than asked
    // with Ok means the data is complete (and was checked to end there).
    DecodeStatus decode(ByteSource& input, std::uint8_t* out, std::size_t want, std::size_t& produced);

    std::uint32_t position() const { return total_; }
    std::uint32_t expandedSize() const { return expandedSize_; }

private:
    void emit(std::uint8_t byte, std::uint8_t* out, std::size_t& produced);

    std::array<std::uint8_t, kWindowSize> ring_;
    std::uint32_t expandedSize_;
    std::uint32_t total_ = 0;
    std::size_t ringPos_ = kWindowStart;
    unsigned control_ = 0;
    int bitsLeft_ = 0;
    std::size_t matchFrom_ = 0;
    std::size_t matchLeft_ = 0;
    bool endChecked_ = false;
};

}  // namespace platform::szdd
