// Programs started by this one, watched so that their end can be noticed
// without polling: each child has a pidfd, and all pidfds sit in one epoll
// set whose descriptor becomes readable when any child has ended. Where the
// system gives no pidfd, a repeating timer in the same set makes it readable
// every 100 ms while such a child runs, so a waiting loop still looks again.
#pragma once

#include "unique_fd.h"

#include <sys/types.h>

#include <map>
#include <vector>

namespace platform {

class ChildProcesses {
public:
    // usePidfds false is for tests: it watches as a system without pidfds would.
    explicit ChildProcesses(bool usePidfds = true) : usePidfds_(usePidfds) {}
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;
    ~ChildProcesses() = default;

    // Starts watching a child just spawned.
    void watch(pid_t pid);
    // Collects every watched child that has ended; returns their ids.
    std::vector<pid_t> reap();
    // Readable while an ended child waits to be reaped; -1 only when the
    // system cannot make the epoll set at all (then the caller polls reap()).
    int exitFd();
    bool isWatching(pid_t pid) const { return children_.count(pid) != 0; }

private:
    void armTimer(bool on);

    UniqueFd epoll_;
    bool usePidfds_ = true;
    bool epollFailed_ = false;
    UniqueFd timer_;
    std::map<pid_t, UniqueFd> children_;  // an empty fd when no pidfd could be had
};

}  // namespace platform
