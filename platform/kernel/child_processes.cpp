#include "child_processes.h"

#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Through the system call itself: the C library's declaration is not usable
// from C++ on every system we build on.
int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace

int ChildProcesses::exitFd() {
    if (!epoll_ && !epollFailed_) {
        epoll_ = UniqueFd(epoll_create1(EPOLL_CLOEXEC));
        epollFailed_ = !epoll_;
    }
    return epoll_ ? epoll_.get() : -1;
}

void ChildProcesses::watch(pid_t pid) {
    UniqueFd fd(openPidfd(pid));
    int set = exitFd();
    if (fd && set >= 0) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd.get();
        if (epoll_ctl(set, EPOLL_CTL_ADD, fd.get(), &event) != 0) fd = UniqueFd();
    }
    children_[pid] = std::move(fd);
}

std::vector<pid_t> ChildProcesses::reap() {
    std::vector<pid_t> ended;
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        pid_t got = waitpid(it->first, &status, WNOHANG);
        // ECHILD: someone else reaped it; it has ended all the same.
        if (got == it->first || (got < 0 && errno == ECHILD)) {
            if (it->second && epoll_) epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, it->second.get(), nullptr);
            ended.push_back(it->first);
            it = children_.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

}  // namespace platform
