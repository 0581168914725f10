// An advisory lock (flock) on a file that several programs share: readers
// hold it shared, a writer exclusive, for as long as they read or change it.
//
// The lock is taken on the file itself, not on a lock file beside it, so
// nothing is left behind when a database is deleted or moved. A file that is
// replaced by renaming a new one over it (as the converters do) is a new
// inode: a lock on the old one means nothing to whoever opens the name next.
// So a writer that replaces the file keeps its lock on the old one until the
// new one has its name, and every lock taken through a path checks, once it
// is held, that the path still names the file that was locked; when it does
// not, the file is opened again under its name and locked anew.
#pragma once

#include "platform/kernel/unique_fd.h"

#include <string>

class FileLock {
public:
    enum class Kind { Shared, Exclusive };

    enum class Status {
        Ok,
        CannotOpen,  // errno kept in error()
        NotRegular,  // a folder, device, FIFO or socket
        Busy,        // held by another for longer than waitLimitMs
    };

    // How long a lock is waited for before Busy is given.
    static constexpr int waitLimitMs = 30000;

    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&&) = default;
    FileLock& operator=(FileLock&&) = default;
    ~FileLock() = default;  // closing the descriptor drops its lock

    // Opens the file with these open(2) flags (O_CLOEXEC and O_NONBLOCK are
    // added; a FIFO never hangs the open) and locks it, following the name
    // to a replacement until the lock is on the file the path names.
    [[nodiscard]] Status open(const std::string& path, int flags, Kind kind, int waitMs = waitLimitMs);

    // Locks the open file again (after unlock) or changes the kind of lock.
    // The caller checks namedBy() afterwards: the file may have been replaced.
    [[nodiscard]] Status lock(Kind kind, int waitMs = waitLimitMs);
    void unlock();
    bool locked() const { return locked_; }

    // Whether the path names this very file (same device and inode).
    bool namedBy(const std::string& path) const;

    int fd() const { return fd_.get(); }
    bool isOpen() const { return static_cast<bool>(fd_); }
    int error() const { return error_; }
    void close();

private:
    platform::UniqueFd fd_;
    bool locked_ = false;
    int error_ = 0;
};
