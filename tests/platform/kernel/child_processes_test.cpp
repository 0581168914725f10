/*
 * Forks real children that block on a pipe, then checks that one descriptor tells a poll loop when
 * to call reap, once with pidfds and once with the timer. The test holds the pipe's write end, so
 * closing it is what ends the child. A wake is only a hint: reap decides what has ended, and the
 * pid stays watched until reap returns it.
 */
#include "platform/kernel/child_processes.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <vector>

namespace {

// A child that ends when its pipe is closed.
pid_t startChild(int& releaseFd) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        // The child must drop its own write end, or its read would never see end of file when the
        // parent closes the other one.
        close(pipeFds[1]);
        char c;
        (void)!read(pipeFds[0], &c, 1);
        _exit(0);
    }
    close(pipeFds[0]);
    releaseFd = pipeFds[1];
    return pid;
}

bool readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0;
}

TEST(ChildProcesses, TheExitDescriptorWakesWhenAChildEnds) {
    for (bool usePidfds : {true, false}) {
        SCOPED_TRACE(usePidfds ? "pidfd" : "timer");
        platform::ChildProcesses children(usePidfds);
        int release = -1;
        pid_t pid = startChild(release);
        ASSERT_GT(pid, 0);
        children.watch(pid);
        int fd = children.exitFd();
        ASSERT_GE(fd, 0);
        if (usePidfds) {
            EXPECT_FALSE(readable(fd, 50));  // quiet while the child runs
        } else {
            EXPECT_TRUE(readable(fd, 2000));  // the timer wakes the loop to look
        }
        EXPECT_TRUE(children.reap().empty());
        EXPECT_TRUE(children.isWatching(pid));

        close(release);
        std::vector<pid_t> ended;
        // In timer mode a wake can come before the child is gone, so an empty reap means waiting
        // again.
        for (int i = 0; i < 50 && ended.empty(); ++i) {
            ASSERT_TRUE(readable(fd, 2000));
            ended = children.reap();
        }
        EXPECT_EQ(ended, std::vector<pid_t>{pid});
        EXPECT_FALSE(children.isWatching(pid));
        EXPECT_FALSE(readable(fd, 250));  // nothing left: quiet again, timer stopped
    }
}

}  // namespace
