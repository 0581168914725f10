// One installer at a time per target folder, and a mark of an installation
// that has not finished: the lock is held from the first change in the folder
// to the end, and the mark is there from the first file copied until every
// step is done, so the next run knows to finish the work.
#pragma once

#include <string>

class InstallLock {
public:
    static constexpr const char* kLockName = ".setup-lock";
    static constexpr const char* kMarkName = ".setup-unfinished";

    explicit InstallLock(std::string target);
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

    // False when another installer holds the folder (or the lock cannot be
    // made there).
    bool acquire();
    bool held() const { return fd_ >= 0; }
    // The mark of an earlier run was found.
    bool earlierRunUnfinished() const;
    bool markUnfinished();
    // Removes the mark; the lock file goes when the lock is released.
    void markFinished();

private:
    void release();

    std::string target_;
    int fd_ = -1;
};
