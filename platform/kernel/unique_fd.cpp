/*
 * Transfers and closes an owned descriptor; close gives up ownership before the system call, so
 * even a failed close is not repeated.
 */
#include "unique_fd.h"

#include <unistd.h>

namespace platform {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

bool UniqueFd::close() {
    if (fd_ < 0) return true;
    int fd = release();
    return ::close(fd) == 0;
}

}  // namespace platform
