/*
 * Feeds the decoder with buffered bytes from a descriptor and moves about in the expanded data.
 * read passes this object to the decoder as its byte source, and the decoder's input comes back
 * through next. The constructor does not seek, so the descriptor must already stand just past the
 * header.
 */
#include "lz_file.h"

#include "../kernel/file_io.h"

#include <unistd.h>

namespace platform {

namespace {
constexpr std::size_t kBufferSize = 32 * 1024;
}

LzFile::LzFile(int fd, const szdd::Header& header, dev_t device, ino_t inode)
    : fd_(fd), header_(header), device_(device), inode_(inode),
      decoder_(std::make_unique<szdd::SzddDecoder>(header.expandedSize)), buffer_(kBufferSize) {}

int LzFile::next() {
    if (bufferPos_ == bufferEnd_) {
        // A failed read is remembered, so later calls report it again without touching the
        // descriptor until restart clears it.
        if (inputFailed_) return szdd::kInputError;
        int n = _lread(fd_, buffer_.data(), static_cast<UINT>(buffer_.size()));
        if (n < 0) {
            inputFailed_ = true;
            return szdd::kInputError;
        }
        if (n == 0) return szdd::kEndOfInput;
        bufferPos_ = 0;
        bufferEnd_ = static_cast<std::size_t>(n);
    }
    return buffer_[bufferPos_++];
}

szdd::DecodeStatus LzFile::read(std::uint8_t* out, std::size_t want, std::size_t& produced) {
    return decoder_->decode(*this, out, want, produced);
}

// File offset, decoder and buffer have to go back together; leftover buffered bytes would
// otherwise be decoded as the start of the data.
bool LzFile::restart() {
    if (lseek(fd_, static_cast<off_t>(szdd::kHeaderSize), SEEK_SET) < 0) return false;
    decoder_ = std::make_unique<szdd::SzddDecoder>(header_.expandedSize);
    bufferPos_ = bufferEnd_ = 0;
    inputFailed_ = false;
    return true;
}

bool LzFile::seek(std::uint32_t target) {
    if (target > header_.expandedSize) return false;
    if (target < decoder_->position() && !restart()) return false;
    std::uint8_t scratch[4096];
    while (decoder_->position() < target) {
        // Moves forward by decoding and discarding: from 1000 to 10000 it takes 4096, 4096 and 808
        // bytes.
        std::size_t want = std::min<std::size_t>(sizeof scratch, target - decoder_->position());
        std::size_t got = 0;
        // Without the test for got == 0, data that ends before the target would keep this loop
        // running forever.
        if (decoder_->decode(*this, scratch, want, got) != szdd::DecodeStatus::Ok || got == 0) return false;
    }
    return true;
}

}  // namespace platform
