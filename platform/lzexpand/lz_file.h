// One open compressed file: its descriptor, a read buffer over the
// compressed bytes and the decoder's state, with the position in the
// expanded data. Seeking back starts the decoding again from the header.
#pragma once

#include "byte_source.h"
#include "szdd_decoder.h"
#include "szdd_format.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class LzFile : public szdd::ByteSource {
public:
    LzFile(int fd, const szdd::Header& header, dev_t device, ino_t inode);

    int fd() const { return fd_; }
    // Still the file this was made for: a descriptor closed behind this
    // layer's back and given out again must not be decoded as the old file.
    bool sameFile(dev_t device, ino_t inode) const { return device == device_ && inode == inode_; }

    std::uint32_t position() const { return decoder_->position(); }
    std::uint32_t expandedSize() const { return header_.expandedSize; }

    szdd::DecodeStatus read(std::uint8_t* out, std::size_t want, std::size_t& produced);
    // False when the position lies beyond the data or the data is damaged
    // before it.
    bool seek(std::uint32_t target);

    int next() override;

private:
    bool restart();

    int fd_;
    szdd::Header header_;
    dev_t device_;
    ino_t inode_;
    std::unique_ptr<szdd::SzddDecoder> decoder_;
    std::vector<std::uint8_t> buffer_;
    std::size_t bufferPos_ = 0;
    std::size_t bufferEnd_ = 0;
    bool inputFailed_ = false;
};

}  // namespace platform
