// How long the hot key takes: from its press on the X server (XTest) to
// UM_RAISE arriving in a running main program, and to the first window of a
// newly started one being mapped. The main program is the test stand-in,
// which makes its window at once, so the start figure is the hook's part
// (grab, decision, spawn, the program's platform start) and not quilldex's
// own loading.
#include "x_server.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Times the hot key by sending fake F12 presses to a private X server and watching for their
// effect. Each round first taps the key with no main program left from the round before and waits
// for a window to be mapped, then presses it three times and waits for the running program to log
// the arrival. The program is then stopped through the pid in its log, so that the next round is a
// start again. Times are microseconds of the monotonic clock, and a logged arrival must use that
// clock too, because main subtracts its own press time from it.
long long nowMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// A file that does not exist gives an empty string, so the log can be polled before anything has
// written to it.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// Takes the times by value because it sorts them. The median is the upper middle one for an even
// count: index 2 of four. The goal is only printed and does not affect the exit status.
void report(const char* what, std::vector<double> ms, double goal) {
    if (ms.empty()) {
        std::printf("%-44s no measurement\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const double best = ms.front(), median = ms[ms.size() / 2];
    std::printf("%-44s best %7.2f ms  median %7.2f ms  goal %6.1f ms  median/goal %.2f  (%zu runs)\n", what, best,
                median, goal, median / goal, ms.size());
}

void tap(Display* d, KeyCode code) {
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    // The release follows at once, and without the flush both events could stay in Xlib's buffer
    // while the clock runs.
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
}

// The pid the newest stand-in wrote, 0 for none.
pid_t lastMainProgram(const std::string& log) {
    std::istringstream in(contents(log));
    // Each matching line overwrites the last, so the final one wins: "pid 4711" gives 4711.
    pid_t pid = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("pid ", 0) == 0) pid = static_cast<pid_t>(std::stol(line.substr(4)));
    return pid;
}

}  // namespace

int main() {
    // mkdtemp writes the chosen name over the X's, so this must be an array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/quill-hotkey-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string scratch = pattern;
    const std::string bin = scratch + "/bin", log = scratch + "/log";
    mkdir(bin.c_str(), 0755);
    mkdir((scratch + "/run").c_str(), 0700);
    // The environment is set before the server and the hook are started, so that they can inherit
    // it.
    setenv("XDG_RUNTIME_DIR", (scratch + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    setenv("QUILL_STANDIN_LOG", log.c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    unsetenv("QUILLERY_DISPLAY");
    const fs::path from = QUILL_BIN_DIR;
    std::error_code error;
    for (const char* name : {"hook", "libhotclaw.so", "libquillkernel.so", "libquillplatform.so", "msgs.dat"})
        fs::copy_file(from / name, bin + "/" + name, fs::copy_options::overwrite_existing, error);
    fs::copy_file(from / ".." / "tests" / "hook" / "hook_stand_in_main_program", bin + "/quilldex",
                  fs::copy_options::overwrite_existing, error);
    // The key named here must stay the one looked up as XK_F12 below, or the presses would not be
    // the configured hot key.
    std::ofstream(bin + "/quilldex.ini") << "[main]\nfkey=F12\n";

    quilltest::XServer server;
    if (!server.start() || !server.startWindowManager()) {
        std::fprintf(stderr, "hotkey_bench: %s\n", server.why().c_str());
        return 1;
    }
    Display* d = XOpenDisplay(server.display().c_str());
    if (!d) return 1;
    const KeyCode f12 = XKeysymToKeycode(d, XK_F12);
    // Asks for MapNotify events of the root window's children; without this the start loop would
    // see no window and run into its time limit.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    const pid_t hook = server.spawn({bin + "/hook"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    constexpr int kRuns = 15;
    std::vector<double> startMs, raiseMs;
    for (int run = 0; run < kRuns; ++run) {
        // Emptying the log keeps the pid and arrival lines of earlier rounds out of this one.
        std::ofstream(log, std::ios::trunc).close();
        // Drops events left from the previous round, since an old MapNotify would be taken for the
        // new window.
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        // A start: until the new program's first window is mapped.
        const long long pressed = nowMicroseconds();
        tap(d, f12);
        bool mapped = false;
        // Waits at most five seconds; a round in which no window appears adds no start time.
        const long long until = pressed + 5000000;
        while (!mapped && nowMicroseconds() < until) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == MapNotify && !mapped) {
                    mapped = true;
                    // The time is taken when the event is read, so the 200 microsecond sleep
                    // between polls can add to it. The raise figure uses the logged time and is
                    // free of this.
                    startMs.push_back((nowMicroseconds() - pressed) / 1000.0);
                }
            }
            if (!mapped) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));

        // Raises of the running program.
        for (int raise = 0; raise < 3; ++raise) {
            // Only text logged after this offset is searched, so an earlier raise cannot answer
            // for this one.
            const std::size_t before = contents(log).size();
            const long long at = nowMicroseconds();
            // The key is held until the arrival is seen or two seconds have passed, which keeps
            // the release out of the measured span.
            XTestFakeKeyEvent(d, f12, True, CurrentTime);
            XFlush(d);
            long long arrived = 0;
            for (long long wait = at + 2000000; !arrived && nowMicroseconds() < wait;) {
                const std::string text = contents(log).substr(before);
                const std::size_t mark = text.find(" at ");
                // The line feed must be there as well, or a number still being written could be
                // read short, 51234 as 512.
                if (mark != std::string::npos && text.find('\n', mark) != std::string::npos)
                    arrived = std::stoll(text.substr(mark + 4));
                else
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            XTestFakeKeyEvent(d, f12, False, CurrentTime);
            XFlush(d);
            // A press at 5000000 with an arrival logged at 5004200 gives 4.2 ms; a press without
            // an answer adds nothing.
            if (arrived) raiseMs.push_back((arrived - at) / 1000.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        // The test for a positive pid matters: kill with 0 would signal this benchmark's whole
        // process group.
        if (const pid_t main = lastMainProgram(log); main > 0) kill(main, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    std::printf("Hot key on a private Xvfb under openbox (reference: one 60 Hz frame for the raise)\n");
    report("press -> UM_RAISE in the running program", raiseMs, 16.0);
    report("press -> first window of a started program", startMs, 150.0);
    kill(hook, SIGTERM);
    // Waits for the hook before the folder that holds its program and settings is deleted.
    server.waitFor(hook, 3000);
    XCloseDisplay(d);
    fs::remove_all(scratch, error);
    return 0;
}
