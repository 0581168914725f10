/*
 * Maps a regular file read-only and hands out bounds-checked views into it. The views point into
 * the mapping, so they must not outlive the object that unmaps it.
 */
#include "mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

MappedFile::~MappedFile() {
    if (data_) ::munmap(data_, size_);
}

bool MappedFile::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    if (ok) {
        void* at = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ok = at != MAP_FAILED;
        if (ok) {
            data_ = at;
            size_ = static_cast<std::size_t>(info.st_size);
        }
    }
    ::close(fd);
    return ok;
}

bool MappedFile::slice(std::size_t offset, std::size_t length, std::string_view& out) const {
    // Comparing with size_ - offset avoids an overflow in offset + length; the test before it
    // keeps the subtraction from wrapping.
    if (!data_ || offset > size_ || length > size_ - offset) return false;
    out = std::string_view(static_cast<const char*>(data_) + offset, length);
    return true;
}
