// A file mapped read-only into memory, so that records can be copied out of
// it in key order without one read call per record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // False when the file cannot be opened or mapped (an empty file maps to nothing).
    bool open(const std::string& path);

    // The bytes at [offset, offset + length), or none when they lie outside the file.
    bool slice(std::size_t offset, std::size_t length, std::string_view& out) const;

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};
