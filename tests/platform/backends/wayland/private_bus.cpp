/*
 * Starts a dbus-daemon as a child process and learns its address through a pipe. The constructor
 * blocks until a whole line has come, then publishes it in the environment, so clients must
 * connect after that. A failure throws nothing: it leaves the address empty and a reason in why_.
 */
#include "private_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

PrivateBus::PrivateBus() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        why_ = "no pipe for the bus's address";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe's own descriptors close on exec; the copy made as 3 does not, and matches
    // --print-address=3.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // Its complaints about limits it may not raise are no concern of the test's.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char a0[] = "dbus-daemon", a1[] = "--session", a2[] = "--nofork", a3[] = "--print-address=3";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    int rc = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        pid_ = -1;
        why_ = std::string("dbus-daemon could not be started: ") + std::strerror(rc);
        return;
    }
    std::string line;
    // The line may come in pieces. Five silent seconds, or the daemon's end, stop the loop.
    while (line.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        char buf[256];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (line.find('\n') == std::string::npos) {
        why_ = "dbus-daemon named no address";
        return;
    }
    address_ = line.substr(0, line.find('\n'));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateBus::~PrivateBus() {
    // A pid of -1 passed to kill would signal every process it may reach.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
