// How long the hot key takes, as a user waits for it, on a private Xvfb under
// openbox with the real hook:
// - the real quilldex on databases of 10 000, 100 000 and 1 000 000 keys,
//   from the press in a focused xterm to the "Quillery" window viewable, with
//   the program's peak memory; against xterm's own start to its window
//   viewable on the same display, and against itself at 10 000 keys;
// - the press to UM_RAISE in a running program, and to the first window of a
//   started one, with the test stand-in for the main program (it makes its
//   window at once: the hook's own part alone);
// - the resident hook's wakeups while nothing happens for 10 s.
// Every figure is the median of its runs, with the spread (lowest..highest).
#include "x_server.h"

#include "made_up_database.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* what, std::vector<double> ms, double goal) {
    if (ms.empty()) {
        std::printf("%-52s no measurement\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%-52s median %7.2f ms  spread %.2f..%.2f ms  goal %6.1f ms  median/goal %.2f  (%zu runs)\n", what,
                median, ms.front(), ms.back(), goal, median / goal, ms.size());
}

std::string classOf(Display* d, Window w) {
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint)) return {};
    std::string name = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    char* title = nullptr;
    // Our programs' windows share a class: the main window is told by its caption.
    if (name == "Quillery" && XFetchName(d, w, &title) && title) {
        name += std::string("/") + title;
        XFree(title);
    }
    return name;
}

// A viewable window of that class anywhere under the root, or 0.
Window viewableOfClass(Display* d, Window under, const std::string& wanted) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        if (classOf(d, children[i]) == wanted) found = children[i];
        else found = viewableOfClass(d, children[i], wanted);
    }
    if (children) XFree(children);
    return found;
}

// Waits for a viewable window of the class; the microseconds it took from
// `since`, or -1. The tree is looked at again after each event from the root.
long long waitViewable(Display* d, const std::string& wanted, long long since, Window* which = nullptr) {
    const long long until = since + 5000000;
    while (nowMicroseconds() < until) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        if (Window w = viewableOfClass(d, DefaultRootWindow(d), wanted)) {
            if (which) *which = w;
            return nowMicroseconds() - since;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return -1;
}

pid_t pidOf(Display* d, Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success && data && items == 1 && format == 32)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// A /proc/PID/status field in kB (VmHWM: the peak resident memory).
long statusField(pid_t pid, const std::string& field) {
    std::istringstream in(contents("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Context switches of every thread of the process: each one is a wakeup.
long wakeups(pid_t pid) {
    long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : fs::directory_iterator(tasks, error)) {
        std::istringstream in(contents(task.path().string() + "/status"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

bool gone(pid_t pid) {
    const std::string stat = contents("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
}

void endProgram(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 400 && !gone(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!gone(pid)) kill(pid, SIGKILL);
}

void copyInto(const std::string& bin, const fs::path& from, std::initializer_list<const char*> names) {
    std::error_code error;
    for (const char* name : names) fs::copy_file(from / name, bin + "/" + name, fs::copy_options::overwrite_existing, error);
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

// The hook's context switches over ten idle seconds.
long idleWakeups(pid_t hook) {
    const long before = wakeups(hook);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    return wakeups(hook) - before;
}

int main() {
    char pattern[] = "/tmp/quill-hotkey-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string scratch = pattern;
    const std::string standIn = scratch + "/stand-in", bin = scratch + "/bin", log = scratch + "/log";
    mkdir(standIn.c_str(), 0755);
    mkdir(bin.c_str(), 0755);
    mkdir((scratch + "/run").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (scratch + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    setenv("QUILL_STANDIN_LOG", log.c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    unsetenv("QUILLERY_DISPLAY");
    const fs::path from = QUILL_BIN_DIR;
    std::error_code error;
    copyInto(standIn, from, {"hook", "libhotclaw.so", "libquillkernel.so", "libquillplatform.so", "msgs.dat"});
    fs::copy_file(from / ".." / "tests" / "hook" / "hook_stand_in_main_program", standIn + "/quilldex",
                  fs::copy_options::overwrite_existing, error);
    std::ofstream(standIn + "/quilldex.ini") << "[main]\nfkey=F12\n";
    copyInto(bin, from, {"hook", "quilldex", "libhotclaw.so", "libquillkernel.so", "libquillplatform.so", "msgs.dat"});
    const int sizes[] = {10000, 100000, 1000000};
    for (int n : sizes)
        if (!makeMadeUpDatabase(scratch + "/keys" + std::to_string(n) + ".adb", n)) {
            std::fprintf(stderr, "hotkey_bench: cannot write a database of %d keys\n", n);
            return 1;
        }

    quilltest::XServer server;
    if (!server.start() || !server.startWindowManager()) {
        std::fprintf(stderr, "hotkey_bench: %s\n", server.why().c_str());
        return 1;
    }
    Display* d = XOpenDisplay(server.display().c_str());
    if (!d) return 1;
    // A window may go between finding it and asking about it: not an end.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const KeyCode f12 = XKeysymToKeycode(d, XK_F12);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    pid_t hook = server.spawn({standIn + "/hook"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const long idle = idleWakeups(hook);

    constexpr int kRuns = 15;
    std::vector<double> startMs, raiseMs;
    for (int run = 0; run < kRuns; ++run) {
        std::ofstream(log, std::ios::trunc).close();
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        // A start: until the new program's first window is mapped.
        const long long pressed = nowMicroseconds();
        tap(d, f12);
        bool mapped = false;
        const long long until = pressed + 5000000;
        while (!mapped && nowMicroseconds() < until) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == MapNotify && !mapped) {
                    mapped = true;
                    startMs.push_back((nowMicroseconds() - pressed) / 1000.0);
                }
            }
            if (!mapped) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));

        // Raises of the running program.
        for (int raise = 0; raise < 3; ++raise) {
            const std::size_t before = contents(log).size();
            const long long at = nowMicroseconds();
            XTestFakeKeyEvent(d, f12, True, CurrentTime);
            XFlush(d);
            long long arrived = 0;
            for (long long wait = at + 2000000; !arrived && nowMicroseconds() < wait;) {
                const std::string text = contents(log).substr(before);
                const std::size_t mark = text.find(" at ");
                if (mark != std::string::npos && text.find('\n', mark) != std::string::npos)
                    arrived = std::stoll(text.substr(mark + 4));
                else
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            XTestFakeKeyEvent(d, f12, False, CurrentTime);
            XFlush(d);
            if (arrived) raiseMs.push_back((arrived - at) / 1000.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        if (const pid_t main = lastMainProgram(log); main > 0) kill(main, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    kill(hook, SIGTERM);
    server.waitFor(hook, 3000);

    // The reference: xterm's own start to its window viewable.
    constexpr int kStarts = 21;
    std::vector<double> xtermMs;
    for (int run = 0; run < kStarts; ++run) {
        const long long at = nowMicroseconds();
        const pid_t xterm = server.spawn({"xterm"});
        const long long took = waitViewable(d, "XTerm", at);
        if (took >= 0) xtermMs.push_back(took / 1000.0);
        endProgram(xterm);
        server.waitFor(xterm, 2000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // The real program, started by the hot key in a focused xterm.
    hook = server.spawn({bin + "/hook"});
    // The editor the call would go to; started again should it have gone.
    pid_t editor = 0;
    Window editorWindow = 0;
    auto startEditor = [&] {
        editor = server.spawn({"xterm", "-title", "editor"});
        editorWindow = 0;
        for (int wait = 0; wait < 100 && !editorWindow; ++wait) {
            Window w = 0;
            if (waitViewable(d, "XTerm", nowMicroseconds(), &w) >= 0 && pidOf(d, w) == editor) editorWindow = w;
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    startEditor();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    struct Size {
        int keys;
        std::vector<double> ms;
        std::vector<double> peakMb;
        int missed = 0;
    };
    std::vector<Size> measured;
    for (int n : sizes) {
        std::ofstream(bin + "/quilldex.ini") << "[main]\nfkey=F12\nadb=" << scratch << "/keys" << n
                                             << ".adb\n[tutor]\nntopics=12\nlearned=YYYYYYYYYYYY\n";
        Size size{n, {}, {}, 0};
        for (int run = 0; run < kStarts && size.missed < 3; ++run) {
            if (gone(editor)) startEditor();
            if (editorWindow) {
                XRaiseWindow(d, editorWindow);
                XSetInputFocus(d, editorWindow, RevertToParent, CurrentTime);
                XSync(d, False);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Window shown = 0;
            const long long pressed = nowMicroseconds();
            tap(d, f12);
            const long long took = waitViewable(d, "Quillery/Quillery", pressed, &shown);
            if (took < 0) {
                // Whatever did start is ended before the next press.
                ++size.missed;
                while (Window left = viewableOfClass(d, DefaultRootWindow(d), "Quillery/Quillery")) {
                    const pid_t program = pidOf(d, left);
                    if (program <= 0) break;
                    endProgram(program);
                }
                continue;
            }
            size.ms.push_back(took / 1000.0);
            // Its peak memory once the first page is drawn and it waits for the user.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const pid_t program = pidOf(d, shown);
            if (program > 0 && program != editor) {
                const long kb = statusField(program, "VmHWM");
                if (kb > 0) size.peakMb.push_back(kb / 1024.0);
                endProgram(program);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        if (size.missed) std::fprintf(stderr, "hotkey_bench: %d presses at %d keys showed no window\n", size.missed, n);
        measured.push_back(size);
    }
    endProgram(editor);
    kill(hook, SIGTERM);
    server.waitFor(hook, 3000);

    std::printf("Hot key on a private Xvfb under openbox; each figure the median of its runs, spread lowest..highest\n");
    if (!xtermMs.empty()) {
        std::vector<double> sorted = xtermMs;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-52s median %7.2f ms  spread %.2f..%.2f ms  (reference, %zu runs)\n",
                    "xterm start -> its window viewable", sorted[sorted.size() / 2], sorted.front(), sorted.back(),
                    sorted.size());
    }
    const double xterm = medianOf(xtermMs);
    double at10k = 0;
    for (const Size& size : measured) {
        char what[96];
        std::snprintf(what, sizeof what, "press -> quilldex window viewable, %d keys", size.keys);
        report(what, size.ms, 150.0);
        std::vector<double> mb = size.peakMb;
        std::sort(mb.begin(), mb.end());
        if (!mb.empty())
            std::printf("%-52s median %7.1f MB  spread %.1f..%.1f MB  goal <= 64 MB: %s\n",
                        ("quilldex peak memory, " + std::to_string(size.keys) + " keys").c_str(), mb[mb.size() / 2],
                        mb.front(), mb.back(), mb[mb.size() / 2] <= 64.0 ? "met" : "MISSED");
        if (size.keys == 10000) at10k = medianOf(size.ms);
    }
    if (!measured.empty() && at10k > 0 && xterm > 0) {
        const double at1m = medianOf(measured.back().ms);
        std::printf("quilldex start, 1000000 keys / 10000 keys: ratio of medians %.2fx  goal <= 1.5x: %s\n", at1m / at10k,
                    at1m / at10k <= 1.5 ? "met" : "MISSED");
        std::printf("quilldex start, 1000000 keys / xterm start: ratio of medians %.2fx  goal <= 1x: %s\n", at1m / xterm,
                    at1m <= xterm ? "met" : "MISSED");
    }
    report("press -> UM_RAISE in the running program", raiseMs, 16.0);
    report("press -> first window of a started stand-in (not quilldex)", startMs, 150.0);
    std::printf("hook idle for 10 s: %ld wakeups  goal <= 0 wakeups: %s\n", idle, idle <= 0 ? "met" : "MISSED");
    XCloseDisplay(d);
    fs::remove_all(scratch, error);
    return 0;
}
