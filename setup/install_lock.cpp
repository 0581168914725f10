/*
 * Guards a target folder with an exclusive flock on one file and records unfinished work with a
 * second. The descriptor in fd_ is set only by a successful acquire, and release does nothing
 * without it. The mark does not depend on the descriptor: it outlives the process and stays until
 * markFinished unlinks it.
 */
#include "install_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

InstallLock::InstallLock(std::string target) : target_(std::move(target)) {}

InstallLock::~InstallLock() { release(); }

bool InstallLock::acquire() {
    std::string path = target_ + "/" + kLockName;
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        // The holder before us removes the file as it lets go; a lock on a
        // file no longer under the name locks nothing, so try again.
        struct stat held {};
        struct stat named {};
        // If the last holder unlinked the file between our open and our flock, the name is gone or
        // leads to another inode, and the next attempt opens it afresh.
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            fd_ = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void InstallLock::release() {
    // The name is removed while the lock is still held, so no newcomer's file is unlinked by
    // mistake.
    if (fd_ < 0) return;
    ::unlink((target_ + "/" + kLockName).c_str());
    ::close(fd_);
    fd_ = -1;
}

bool InstallLock::earlierRunUnfinished() const {
    struct stat info {};
    return ::lstat((target_ + "/" + kMarkName).c_str(), &info) == 0;
}

bool InstallLock::markUnfinished() {
    std::string path = target_ + "/" + kMarkName;
    // Without O_EXCL a mark left by an earlier run is accepted as it stands.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void InstallLock::markFinished() { ::unlink((target_ + "/" + kMarkName).c_str()); }
