/*
 * Runs a private Xvfb and the programs a test puts on it, all as child processes of the test.
 * start() learns the display number through a pipe and has to succeed first, because the other
 * calls hand that display to their children. spawn() and run() record each pid in started_,
 * waitFor() takes it out once the child is reaped, and the destructor stops what is still listed
 * before it stops the server.
 */
#include "x_server.h"

#include "program_run.h"
#include "wait_and_read.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace quilltest {

XServer::~XServer() {
    // stop() goes through waitFor(), which erases from started_, so the loop walks a copy. The
    // last program started ends first.
    std::vector<pid_t> started = started_;
    for (auto it = started.rbegin(); it != started.rend(); ++it) stop(*it);
    if (server_ > 0) stop(server_);
}

void XServer::stop(pid_t pid) {
    if (::kill(pid, SIGTERM) != 0) {
        ::waitpid(pid, nullptr, WNOHANG);
        return;
    }
    // A child gets 2 s to end on SIGTERM. If it is still there SIGKILL follows, and the blocking
    // wait reaps it so that no zombie stays behind.
    if (waitFor(pid, 2000) == -1 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
}

int XServer::waitFor(pid_t pid, int timeoutMs) {
    long until = nowMs() + timeoutMs;
    for (;;) {
        int status = 0;
        pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            started_.erase(std::remove(started_.begin(), started_.end(), pid), started_.end());
            // A normal end gives the exit code, a death by signal 128 plus its number, as in a
            // shell: SIGTERM, 15, gives 143. Neither can be mistaken for the -1 of a time-out.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        }
        // The child is asked before the clock is, so a timeout of 0 still polls once, which run()
        // relies on. A negative result means there is no such child to wait for, and more waiting
        // would not change that.
        if (got < 0 || nowMs() >= until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool XServer::start(const std::string& screen, const std::vector<std::string>& extra) {
    int fds[2];
    // Close-on-exec keeps both ends out of the server, apart from the copy it gets as descriptor
    // 3.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        why_ = "no pipe for Xvfb's display number";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // dup2 clears close-on-exec
    int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0) posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
                                     "-noreset"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto argv = argumentPointers(args);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (devnull >= 0) ::close(devnull);
    ::close(fds[1]);
    // posix_spawnp returns the error number instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        ::close(fds[0]);
        why_ = std::string("Xvfb could not be started: ") + std::strerror(rc) + " (is the xvfb package installed?)";
        return false;
    }
    // From here on the destructor ends the server, even if it names no display below.
    server_ = pid;
    std::string number;
    long until = nowMs() + 10000;
    // The digits may arrive in pieces, and the newline says that the number is whole: "9" and then
    // "9\n" make display ":99".
    while (number.find('\n') == std::string::npos && nowMs() < until) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buf[32];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        // The parent has closed its own write end, so a server that dies gives end of file here
        // and the wait stops early.
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        why_ = "Xvfb started but named no display within 10 s";
        return false;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    ::setenv("DISPLAY", display_.c_str(), 1);
    return true;
}

bool XServer::startWindowManager() {
    if (spawn({"openbox", "--sm-disable"}) <= 0) {
        why_ = "openbox could not be started";
        return false;
    }
    Display* d = XOpenDisplay(display_.c_str());
    if (!d) {
        why_ = "the private X server does not answer";
        return false;
    }
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    bool up = false;
    for (long until = nowMs() + 5000; !up && nowMs() < until;) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Success alone is not enough: a property that is not set also returns Success, with count
        // 0.
        if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            count == 1)
            up = true;
        if (data) XFree(data);
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Taking the screen comes before the manager handles requests: a window
    // mapped in between is never shown. A probe window it frames, asked
    // again until it does, says it is at work.
    bool working = false;
    if (up) {
        Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        for (long until = nowMs() + 5000, again = 0; !working && nowMs() < until;) {
            if (nowMs() >= again) {
                XMapWindow(d, probe);
                XFlush(d);
                again = nowMs() + 200;
            }
            Window root = None, parent = None, *children = nullptr;
            unsigned count = 0;
            // A manager that frames a window gives it a new parent, so a parent other than the
            // root shows the frame is there. The probe must be viewable too, since it can be
            // framed before it is shown.
            if (XQueryTree(d, probe, &root, &parent, &children, &count) && parent != root) {
                XWindowAttributes a{};
                working = XGetWindowAttributes(d, probe, &a) && a.map_state == IsViewable;
            }
            if (children) XFree(children);
            if (!working) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XDestroyWindow(d, probe);
        XSync(d, False);
    }
    XCloseDisplay(d);
    if (!up) why_ = "openbox did not take the screen within 5 s";
    else if (!working) why_ = "openbox took the screen but showed no window within 5 s";
    return up && working;
}

pid_t XServer::spawn(const std::vector<std::string>& argvIn, const std::vector<std::string>& env) {
    std::vector<std::string> args = argvIn;
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    environment.push_back("DISPLAY=" + display_);
    for (const std::string& e : env) environment.push_back(e);
    auto argv = argumentPointers(args);
    auto envp = argumentPointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    started_.push_back(pid);
    return pid;
}

int XServer::run(const std::vector<std::string>& argvIn, const std::string& input, std::string& output,
                 int timeoutMs) {
    output.clear();
    int in[2], out[2];
    // Without close-on-exec the child would also inherit the write end of its own input and would
    // not see that input end.
    if (::pipe2(in, O_CLOEXEC) != 0) return -1;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return -1;
    }
    std::vector<std::string> args = argvIn;
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    environment.push_back("DISPLAY=" + display_);
    auto argv = argumentPointers(args);
    auto envp = argumentPointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return -1;
    }
    started_.push_back(pid);
    if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
        // a program that reads nothing may have closed its input
    }
    ::close(in[1]);
    // Read until the program ends; a program that forks a server of its own
    // (xclip) may leave the pipe open, so its end counts, not the pipe's.
    long until = nowMs() + timeoutMs;
    int status = -1;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        // The 20 ms wait also paces the loop while the program is silent, so it does not spin.
        if (::poll(&p, 1, 20) > 0) {
            char buf[4096];
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n > 0) output.append(buf, static_cast<std::size_t>(n));
        }
        status = waitFor(pid, 0);
        if (status != -1) break;
        if (nowMs() >= until) {
            stop(pid);
            // After a SIGKILL stop() leaves the pid in started_. Kept there, it would be signalled
            // again by the destructor, when the system may have given the number to another
            // process.
            started_.erase(std::remove(started_.begin(), started_.end(), pid), started_.end());
            ::close(out[0]);
            return -1;
        }
    }
    // The program can write and end between the last read and the wait above. A poll of 0 ms takes
    // what has already arrived without waiting on a forked process that holds the pipe open.
    for (;;) {  // what is left in the pipe
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
        char buf[4096];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        output.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    return status;
}

}  // namespace quilltest
