#include "szdd_decoder.h"

namespace platform::szdd {

namespace {

DecodeStatus failureOf(int byte) { return byte == kInputError ? DecodeStatus::InputError : DecodeStatus::EndsEarly; }

}  // namespace

SzddDecoder::SzddDecoder(std::uint32_t expandedSize) : expandedSize_(expandedSize) { ring_.fill(kWindowFill); }

void SzddDecoder::emit(std::uint8_t byte, std::uint8_t* out, std::size_t& produced) {
    ring_[ringPos_] = byte;
    ringPos_ = (ringPos_ + 1) & (kWindowSize - 1);
    out[produced++] = byte;
    ++total_;
}

DecodeStatus SzddDecoder::decode(ByteSource& input, std::uint8_t* out, std::size_t want, std::size_t& produced) {
    produced = 0;
    while (produced < want) {
        if (matchLeft_ > 0) {
            std::uint8_t byte = ring_[matchFrom_];
            matchFrom_ = (matchFrom_ + 1) & (kWindowSize - 1);
            --matchLeft_;
            emit(byte, out, produced);
            continue;
        }
        if (total_ == expandedSize_) break;
        if (bitsLeft_ == 0) {
            int c = input.next();
            if (c < 0) return failureOf(c);
            control_ = static_cast<unsigned>(c);
            bitsLeft_ = 8;
        }
        bool literal = control_ & 1;
        control_ >>= 1;
        --bitsLeft_;
        if (literal) {
            int c = input.next();
            if (c < 0) return failureOf(c);
            emit(static_cast<std::uint8_t>(c), out, produced);
            continue;
        }
        int b0 = input.next();
        if (b0 < 0) return failureOf(b0);
        int b1 = input.next();
        if (b1 < 0) return failureOf(b1);
        // A 12-bit position always lies inside the ring, so every copy is defined.
        matchFrom_ = static_cast<std::size_t>(b0) | (static_cast<std::size_t>(b1) & 0xF0) << 4;
        matchLeft_ = (static_cast<std::size_t>(b1) & 0x0F) + kMinMatch;
        if (matchLeft_ > expandedSize_ - total_) return DecodeStatus::RunsPast;
    }
    if (total_ == expandedSize_ && matchLeft_ == 0 && !endChecked_) {
        // Unused bits of the last control byte are padding. So is one last
        // byte that cannot make a complete token: a control byte that
        // governs nothing (some compressors write one even for an empty
        // file) or the first half of a copy. Anything that could be a
        // token, a literal or a whole copy, runs past the stated size.
        int c = input.next();
        if (c == kInputError) return DecodeStatus::InputError;
        if (c != kEndOfInput) {
            const bool incomplete = bitsLeft_ == 0 || (control_ & 1) == 0;
            int d = input.next();
            if (d == kInputError) return DecodeStatus::InputError;
            if (!incomplete || d != kEndOfInput) return DecodeStatus::RunsPast;
        }
        endChecked_ = true;
    }
    return DecodeStatus::Ok;
}

}  // namespace platform::szdd
