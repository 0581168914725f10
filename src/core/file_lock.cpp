#include "file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

void pause(int ms) {
    timespec wait{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

}  // namespace

FileLock::Status FileLock::open(const std::string& path, int flags, Kind kind, int waitMs) {
    close();
    // Each replacement seen is another writer's finished work; there can
    // only be so many of those while one lock is waited for.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd < 0) {
            error_ = errno;
            return Status::CannotOpen;
        }
        fd_ = platform::UniqueFd(fd);
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            close();
            return Status::NotRegular;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const Status status = lock(kind, waitMs);
        if (status != Status::Ok) {
            close();
            return status;
        }
        if (namedBy(path)) return Status::Ok;
        close();  // replaced while we waited: lock the file that has the name now
    }
    error_ = EAGAIN;
    return Status::Busy;
}

FileLock::Status FileLock::lock(Kind kind, int waitMs) {
    if (!fd_) return Status::CannotOpen;
    const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    // Polled rather than blocking, so that a lock this process itself holds
    // through another descriptor gives Busy instead of a hang.
    int waited = 0;
    for (int step = 1;; step = step < 16 ? step * 2 : 16) {
        if (::flock(fd_.get(), operation) == 0) {
            locked_ = true;
            return Status::Ok;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = errno;
            return Status::CannotOpen;
        }
        if (waited >= waitMs) {
            error_ = EWOULDBLOCK;
            return Status::Busy;
        }
        pause(step);
        waited += step;
    }
}

void FileLock::unlock() {
    if (fd_ && locked_) ::flock(fd_.get(), LOCK_UN);
    locked_ = false;
}

bool FileLock::namedBy(const std::string& path) const {
    struct stat mine {};
    struct stat named {};
    return fd_ && ::fstat(fd_.get(), &mine) == 0 && ::stat(path.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
           mine.st_ino == named.st_ino;
}

void FileLock::close() {
    fd_.close();
    locked_ = false;
}
