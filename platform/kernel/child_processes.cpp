/*
 * Keeps a map from process id to pidfd, and one epoll set that a waiting loop can sleep on.
 * watch() adds a child's pidfd to the set, or stores an empty entry and starts the timer; reap()
 * then asks waitpid about each entry, erases the ended ones and stops the timer once no entry
 * lacks a pidfd. The set and the timer are made when first needed.
 */
#include "child_processes.h"

#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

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

bool addToSet(int set, int fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return epoll_ctl(set, EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace

int ChildProcesses::exitFd() {
    if (!epoll_ && !epollFailed_) {
        epoll_ = UniqueFd(epoll_create1(EPOLL_CLOEXEC));
        // A failure is remembered, so later calls give -1 without trying again.
        epollFailed_ = !epoll_;
    }
    return epoll_ ? epoll_.get() : -1;
}

void ChildProcesses::armTimer(bool on) {
    int set = exitFd();
    if (set < 0) return;
    if (!timer_) {
        if (!on) return;
        timer_ = UniqueFd(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
        if (!timer_ || !addToSet(set, timer_.get())) {
            // A timer outside the set would wake nobody, so it is dropped and the next
            // armTimer(true) makes a new one.
            timer_ = UniqueFd();
            return;
        }
    }
    // An all-zero period disarms the timer.
    itimerspec period{};
    if (on) {
        period.it_interval.tv_nsec = 100 * 1000 * 1000;
        period.it_value.tv_nsec = 100 * 1000 * 1000;
    }
    timerfd_settime(timer_.get(), 0, &period, nullptr);
}

void ChildProcesses::watch(pid_t pid) {
    UniqueFd fd(usePidfds_ ? openPidfd(pid) : -1);
    int set = exitFd();
    // A pidfd that is not in the set could never signal the end, so the child is treated as one
    // without a pidfd and the timer covers it.
    if (fd && (set < 0 || !addToSet(set, fd.get()))) fd = UniqueFd();
    if (!fd) armTimer(true);
    children_[pid] = std::move(fd);
}

std::vector<pid_t> ChildProcesses::reap() {
    if (timer_) {
        // The timer stays readable until its count is read; being non-blocking, it returns at once
        // when it has not expired.
        std::uint64_t expirations = 0;
        (void)!read(timer_.get(), &expirations, sizeof expirations);
    }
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
    if (timer_ && std::none_of(children_.begin(), children_.end(), [](const auto& c) { return !c.second; }))
        armTimer(false);
    return ended;
}

}  // namespace platform
