// Programs started by this one, watched so that their end can be noticed
// without polling: each child has a pidfd, and all pidfds sit in one epoll
// set whose descriptor becomes readable when any child has ended.
#pragma once

#include "unique_fd.h"

#include <sys/types.h>

#include <map>
#include <vector>

namespace platform {

class ChildProcesses {
public:
    ChildProcesses() = default;
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;
    ~ChildProcesses() = default;

    // Starts watching a child just spawned.
    void watch(pid_t pid);
    // Collects every watched child that has ended; returns their ids.
    std::vector<pid_t> reap();
    // Readable while an ended child waits to be reaped; -1 when this system
    // has no pidfds (then the caller has to poll reap()).
    int exitFd();
    bool isWatching(pid_t pid) const { return children_.count(pid) != 0; }

private:
    UniqueFd epoll_;
    bool epollFailed_ = false;
    std::map<pid_t, UniqueFd> children_;  // an empty fd when no pidfd could be had
};

}  // namespace platform
