/*
 * Acts as the user's hands and eyes on the private X server: it starts the programs, sends keys
 * and clicks through xdotool, and judges the result by windows, pixels, processes and the bytes an
 * editor wrote to a file. A walk goes in order: the scratch environment first, since children
 * inherit it when they are spawned, then settings, the hook, an editor, and walkCall or
 * walkCallByMouse. Starting an editor sets the file and window that focusEditor and received()
 * work on later. A failing helper leaves its reason in why_ and returns false, and step() turns
 * that into a named step with a screenshot. The destructor stops what was started and puts the
 * environment back.
 */
#include "road_walk.h"
#include "screen_measures.h"
#include "wait_and_read.h"

#include "platform/gdi/display_dc.h"
#include "platform/gdi/surface.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quilltest {

namespace fs = std::filesystem;

namespace {

// The result points into the strings themselves, so they must stay alive and unchanged for as long
// as it is used. The null at the end is what the spawn call takes as the end of the arguments.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Asks with SIGTERM, waits up to 200 x 10 ms = 2 s, then kills. The process must be our own child:
// waitpid both notices its end and removes the zombie it would otherwise leave.
void stopProcess(pid_t pid) {
    if (pid <= 0) return;
    if (::kill(pid, SIGTERM) == 0) {
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
            sleepMs(10);
        }
        ::kill(pid, SIGKILL);
    }
    ::waitpid(pid, nullptr, 0);
}

// Runs a program to its end, its output dropped; its exit status, -1 when it cannot run.
int runQuietly(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Returns an error number instead of setting errno, and searches PATH for the program. One
    // that is not installed therefore gives -1 here, which releaseMounts uses to go on to the
    // other tool.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and counts as -1 too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Lets go of the mounts below the folder, but not of one on the folder itself. The test calls it
// again after the walk is gone, just before it removes the folder; with nothing mounted it does
// nothing.
void releaseMounts(const std::string& folder) {
    // The document portal, where one is installed and a GTK program asked for
    // it, mounts a FUSE file system in the runtime folder; nothing under a
    // mount can be removed until it is let go.
    std::ifstream info("/proc/self/mountinfo");
    std::vector<std::string> mounts;
    std::string line;
    while (std::getline(info, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        // The fifth field of a mountinfo line is the mount point; the four before it are read just
        // to get there.
        fields >> id >> parent >> device >> root >> point;
        // The slash added to the folder keeps a neighbour out: for /tmp/walk-1, the mount
        // /tmp/walk-1/run/doc matches and /tmp/walk-12/run/doc does not.
        if (point.rfind(folder + "/", 0) == 0) mounts.push_back(point);
    }
    // The deepest first.
    std::sort(mounts.begin(), mounts.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // With -z the mount is detached even while a process still has a file open in it. The older
    // fusermount gets its turn when fusermount3 is missing or fails.
    for (const std::string& point : mounts)
        if (runQuietly({"fusermount3", "-u", "-z", point}) != 0) runQuietly({"fusermount", "-u", "-z", point});
}

// The folder has to exist before anything is started, because the logs and the editor's file are
// created straight inside it.
RoadWalk::RoadWalk(XServer& server, std::string programs, std::string scratch)
    : server_(server), programs_(std::move(programs)), scratch_(std::move(scratch)) {
    fs::create_directories(scratch_);
}

// Processes end before the mounts are released, the newest first, so that our programs no longer
// work in the folder when the caller removes it. The caller must therefore destroy the walk before
// it deletes the folder.
RoadWalk::~RoadWalk() {
    for (auto it = started_.rbegin(); it != started_.rend(); ++it) stopProcess(*it);
    // A main program the hook started is the hook's child, not ours: it is
    // ended by its process id, found by the program it runs.
    for (pid_t pid : ourProcesses()) ::kill(pid, SIGKILL);
    releaseMounts(scratch_);
    // A variable that was not set before is removed again rather than left empty, since programs
    // can tell the two apart.
    for (const auto& [name, value] : savedEnvironment_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

// Changes the environment of the test process itself, which spawnLogged then hands to its
// children, so it must run before the hook or an editor is started. Call it once a walk: a second
// call would save the scratch values as the ones to put back.
void RoadWalk::useScratchEnvironment() {
    // Put back when the walk ends, so what starts after it (the next test's
    // window manager) keeps out of this walk's folder.
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME", "QUILLERY_DISPLAY",
                             "DISPLAY", "LC_ALL", "NO_AT_BRIDGE"}) {
        // NO_AT_BRIDGE is saved here although startMousepad is what sets it, so the destructor
        // undoes that as well.
        const char* value = std::getenv(name);
        savedEnvironment_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    // The runtime folder has to be open to its owner alone, which programs may check. The chmod
    // sets that mode whatever the umask made of the new folder.
    const std::string run = scratch_ + "/run";
    fs::create_directories(run);
    ::chmod(run.c_str(), 0700);
    fs::create_directories(scratch_ + "/config");
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (scratch_ + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (scratch_ + "/data").c_str(), 1);
    ::setenv("HOME", scratch_.c_str(), 1);
    ::setenv("QUILLERY_DISPLAY", "x11", 1);
    ::setenv("DISPLAY", server_.display().c_str(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
}

// Returns false so that callers can write "return fail(...)" or "attempt || fail(...)". A later
// reason replaces an earlier one.
bool RoadWalk::fail(const std::string& why) {
    why_ = why;
    return false;
}

// Rewrites the whole ini file with one key changed in the section `wanted`. An existing line is
// replaced where it stands, a missing key goes to the end of its section, and a missing section is
// added at the end of the file. Setting z=2 in section a of "[a] k=1 [b]" gives "[a] k=1 z=2 [b]".
// Key and section must match exactly, case included, with no space before the equals sign.
bool RoadWalk::setSetting(const std::string& key, const std::string& value, const std::string& wanted) {
    // The file lies beside the installed programs, not in the scratch folder, so a value set here
    // outlives this walk. The fixture sets the values it depends on anew before each test.
    const std::string path = programs_ + "/quilldex.ini";
    std::istringstream in(readFile(path));
    std::string line, out, section;
    bool done = false;
    while (std::getline(in, line)) {
        // Carriage returns are dropped, so a file with DOS line ends comes out with plain
        // newlines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // The next header ends the wanted section: this is the last chance to put a missing
            // key inside it.
            if (section == wanted && !done) {
                out += key + "=" + value + "\n";
                done = true;
            }
            // For "[tutor]" the bracket is found at 6, so 5 characters are taken from position 1:
            // "tutor".
            section = line.substr(1, line.find(']') - 1);
        } else if (section == wanted && line.rfind(key + "=", 0) == 0) {
            // The first line with the key takes the new value and any repeat in the section is
            // dropped, so the key stands there once.
            if (!done) out += key + "=" + value + "\n";
            done = true;
            continue;
        }
        out += line + "\n";
    }
    // At the end of the file, `section` is the last section read. If that is the wanted one the
    // key simply follows it; otherwise a new header goes first.
    if (!done) out += (section == wanted ? "" : "[" + wanted + "]\n") + key + "=" + value + "\n";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out;
    return file.good() || fail("cannot write " + path);
}

// Starts a program in the background and returns its process id, or -1 when it could not be
// started. The input is /dev/null, so the program cannot wait for the test's terminal.
pid_t RoadWalk::spawnLogged(const std::vector<std::string>& argvIn, const std::string& log) {
    std::vector<std::string> args = argvIn;
    auto argv = pointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Output and errors open the log separately, so both need O_APPEND or they would write over
    // each other. It also means that a second run adds to an old log.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    // The destructor stops what is listed here. runUnhook takes its entries out once those
    // processes are done with, because the system may give a freed number to another process.
    started_.push_back(pid);
    return pid;
}

// True when xdotool exits with 0. The output is handed over on failure too, so look at the result
// before using it.
bool RoadWalk::xdotool(const std::vector<std::string>& args, std::string* out, int timeoutMs) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    const int status = server_.run(argv, "", output, timeoutMs);
    if (out) *out = output;
    return status == 0;
}

// Starts a terminal in which cat copies each byte it receives to editorFile_, so a test can
// compare exactly what was typed, escape sequences included.
bool RoadWalk::startXterm(const std::string& title) {
    editorFile_ = scratch_ + "/xterm-received";
    // A fresh, empty file makes received() report the bytes of this editor and none from the one
    // before it.
    std::remove(editorFile_.c_str());
    {
        std::ofstream touch(editorFile_);
    }
    editorTitle_ = title;
    // Raw mode passes bytes on at once and unchanged; otherwise the terminal would hold a line
    // back until Enter and turn a carriage return into a newline. The second "sh" fills $0 and the
    // path arrives as $1, so the path needs no quoting inside the script.
    editor_ = spawnLogged({"xterm", "-T", title, "-geometry", "60x6+10+300", "-e", "sh", "-c",
                           "stty raw -echo; exec cat > \"$1\"", "sh", editorFile_},
                          scratch_ + "/xterm.log");
    if (editor_ <= 0) return fail("xterm could not be started (is the xterm package installed?)");
    // The title goes into the pattern as it is, so it must hold no characters special to a regular
    // expression. startMousepad escapes its title instead.
    if (!waitWindow("^" + title + "$", 10000, &editorWindow_)) return fail("the xterm's window did not come up");
    // The shell has set the terminal raw once it runs cat.
    sleepMs(300);
    return true;
}

// Unlike with the xterm, typed text reaches editorFile_ when the file is saved, so read it through
// savedByMousepad.
bool RoadWalk::startMousepad(const std::string& fileName) {
    editorFile_ = scratch_ + "/" + fileName;
    {
        std::ofstream empty(editorFile_, std::ios::trunc);
    }
    // Its title is the file's path, with a '*' before it while unsaved.
    editorTitle_ = editorFile_ + " - Mousepad";
    // The title holds a path, whose dots and other special characters must match literally:
    // "call-SEND.c" becomes "call-SEND\.c".
    std::string pattern;
    for (char c : editorTitle_) {
        if (std::strchr(".[]()*+?^$\\|{}", c)) pattern += '\\';
        pattern += c;
    }
    // The optional star takes up characters 1 to 3 of this pattern. savedByMousepad cuts out
    // exactly those to wait for the title without a star, so a change to this prefix must be made
    // there as well.
    editorPattern_ = "^\\*?" + pattern + "$";
    // GTK wants a session bus; the accessibility bus is left out, and the
    // bus starts no service but the settings' (dconf): no desktop portal
    // mounts its documents in the walk's runtime folder.
    ::setenv("NO_AT_BRIDGE", "1", 1);
    // This folder is the one place the bus looks for services to start, and the dconf file is the
    // one copied into it.
    const std::string services = scratch_ + "/dbus-services";
    fs::create_directories(services);
    std::error_code ignored;
    const fs::path dconf = "/usr/share/dbus-1/services/ca.desrt.dconf.service";
    if (fs::exists(dconf)) fs::copy_file(dconf, services + "/ca.desrt.dconf.service", fs::copy_options::overwrite_existing, ignored);
    // Used in place of the system's session configuration, whose standard service folders would
    // let the bus start the portal after all.
    const std::string busConfig = scratch_ + "/session-bus.conf";
    {
        std::ofstream conf(busConfig, std::ios::trunc);
        conf << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n  <type>session</type>\n  <keep_umask/>\n"
                "  <listen>unix:tmpdir=/tmp</listen>\n"
                "  <servicedir>" << services << "</servicedir>\n"
                "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
    }
    // editor_ is the process of dbus-run-session here, not mousepad's own: mousepad runs as its
    // child. The private bus lasts as long as that session.
    editor_ = spawnLogged({"dbus-run-session", "--config-file=" + busConfig, "--", "mousepad", "--disable-server",
                           editorFile_},
                          scratch_ + "/mousepad.log");
    if (editor_ <= 0) return fail("mousepad could not be started (are the mousepad and dbus packages installed?)");
    if (!waitWindow(editorPattern_, 20000, &editorWindow_))
        return fail("mousepad's window did not come up: " + readFile(scratch_ + "/mousepad.log"));
    sleepMs(500);
    return true;
}

bool RoadWalk::focusEditor() {
    if (editorWindow_.empty()) return fail("no editor was started");
    if (!xdotool({"windowactivate", "--sync", editorWindow_}))
        return fail("the editor's window could not be activated");
    // Activation goes through the window manager, so the result is asked for again until it holds.
    // The ids are compared as numbers because xdotool's answer ends in a newline and the stored id
    // does not.
    for (long until = nowMs() + 3000; nowMs() < until; sleepMs(50)) {
        std::string active;
        if (xdotool({"getactivewindow"}, &active) && std::stoul(active) == std::stoul(editorWindow_)) return true;
    }
    return fail("the editor did not get the keyboard");
}

bool RoadWalk::startHook() {
    hook_ = spawnLogged({programs_ + "/hook"}, scratch_ + "/hook.log");
    if (hook_ <= 0) return fail("the hook tool " + programs_ + "/hook could not be started");
    // The hook holds the key once its hidden window exists.
    for (long until = nowMs() + 5000; nowMs() < until; sleepMs(50)) {
        std::string out;
        // The search leaves out --onlyvisible, since this window is hidden; waitWindow would not
        // find it.
        if (xdotool({"search", "--name", "^Quillery hook$"}, &out) && !out.empty()) return true;
        int status = 0;
        // A hook that ends early is noticed here, so the failure comes with its log instead of
        // after the full 5 s.
        if (::waitpid(hook_, &status, WNOHANG) == hook_)
            return fail("the hook tool ended at once: " + hookLog());
    }
    return fail("the hook tool's window did not appear within 5 s: " + hookLog());
}

std::string RoadWalk::hookLog() const { return readFile(scratch_ + "/hook.log"); }

// Runs unhook, closes its message box, and succeeds when unhook exits with 0 and the hook started
// by this walk has ended too. `said` gets unhook's output in either case once it could be started.
bool RoadWalk::runUnhook(std::string& said) {
    const std::string log = scratch_ + "/unhook.log";
    // The log is opened for appending, so without this `said` would also hold the words of an
    // earlier run.
    std::remove(log.c_str());
    const pid_t unhook = spawnLogged({programs_ + "/unhook"}, log);
    if (unhook <= 0) return fail("unhook could not be started");
    // On a display it says how it went in a message box, which OK closes.
    std::string box;
    const bool boxShown = waitWindow("^Quillery: Remove Hook$", 10000, &box);
    if (boxShown) {
        if (!shots_.empty()) screenshot(shots_ + "/unhook.png");
        xdotool({"windowactivate", "--sync", box});
        key("Return");
    }
    // Stays -1 when unhook does not end within 5 s. An end by a signal is shown as 128 plus its
    // number, as a shell does: 139 for signal 11.
    int status = -1;
    for (long until = nowMs() + 5000; nowMs() < until; sleepMs(20)) {
        int wstatus = 0;
        if (::waitpid(unhook, &wstatus, WNOHANG) == unhook) {
            status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
            break;
        }
    }
    started_.erase(std::remove(started_.begin(), started_.end(), unhook), started_.end());
    said = readFile(log);
    if (status != 0) {
        ::kill(unhook, SIGKILL);
        ::waitpid(unhook, nullptr, 0);
        return fail("unhook " + std::string(boxShown ? "did not end after its box" : "showed no box") +
                    " (status " + std::to_string(status) + "): " + said);
    }
    // The hook is our child, so waitpid tells when it has gone. Setting hook_ to -1 lets a later
    // runUnhook skip this wait.
    if (hook_ > 0) {
        for (long until = nowMs() + 3000; nowMs() < until; sleepMs(20)) {
            if (::waitpid(hook_, nullptr, WNOHANG) == hook_) {
                started_.erase(std::remove(started_.begin(), started_.end(), hook_), started_.end());
                hook_ = -1;
                return true;
            }
        }
        return fail("the hook tool still runs after unhook: " + said);
    }
    return true;
}

// Waits for a visible window whose name matches the regular expression, whichever program it
// belongs to; with several matches `id` gets the first. The time is checked before the first look,
// so a timeout of 0 fails without looking.
bool RoadWalk::waitWindow(const std::string& nameRegex, int timeoutMs, std::string* id) {
    for (long until = nowMs() + timeoutMs; nowMs() < until; sleepMs(50)) {
        std::string out;
        if (xdotool({"search", "--onlyvisible", "--name", nameRegex}, &out) && !out.empty()) {
            if (id) *id = out.substr(0, out.find('\n'));
            return true;
        }
    }
    return fail("no window named /" + nameRegex + "/ within " + std::to_string(timeoutMs) + " ms (the active one is \"" +
                activeWindowName() + "\")");
}

// Finds windows by the process that owns them and by their exact name, so another program's window
// with the same title is not taken for ours. `program` is the file name of the executable.
std::vector<OnScreen> RoadWalk::ourWindows(const std::string& program, const std::string& name) {
    std::vector<OnScreen> found;
    for (pid_t pid : ourProcesses(program)) {
        std::string ids;
        if (!xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}, &ids)) continue;
        std::istringstream list(ids);
        for (std::string id; std::getline(list, id);) {
            std::string shown;
            // A window can close between the search and this question; it is then passed over.
            if (!xdotool({"getwindowname", id}, &shown)) continue;
            while (!shown.empty() && shown.back() == '\n') shown.pop_back();
            if (shown != name) continue;
            // If the geometry cannot be read the window is still listed, with its place and size
            // left at their defaults.
            OnScreen window;
            window.id = id;
            std::string geometry;
            if (xdotool({"getwindowgeometry", "--shell", id}, &geometry)) {
                std::istringstream lines(geometry);
                for (std::string line; std::getline(lines, line);) {
                    // The --shell form prints lines such as WIDTH=640, of which the four names
                    // below are kept.
                    const std::size_t eq = line.find('=');
                    if (eq == std::string::npos) continue;
                    const std::string key = line.substr(0, eq);
                    const int value = std::atoi(line.c_str() + eq + 1);
                    if (key == "X") window.x = value;
                    if (key == "Y") window.y = value;
                    if (key == "WIDTH") window.width = value;
                    if (key == "HEIGHT") window.height = value;
                }
            }
            found.push_back(window);
        }
    }
    return found;
}

bool RoadWalk::ourWindowShown(const std::string& program, const std::string& name) {
    return !ourWindows(program, name).empty();
}

// x and y count from the window's top left corner, and the first match is the one clicked. Two
// clicks 120 ms apart make a double click.
bool RoadWalk::clickInOurWindow(const std::string& program, const std::string& name, int x, int y, int clicks) {
    const std::vector<OnScreen> shown = ourWindows(program, name);
    if (shown.empty()) return fail(program + "'s window \"" + name + "\" is not shown, so it cannot be clicked");
    if (xdotool({"mousemove", "--window", shown.front().id, std::to_string(x), std::to_string(y), "click", "--repeat",
                 std::to_string(clicks), "--delay", "120", "1"}))
        return true;
    return fail("xdotool could not click in " + program + "'s window");
}

// Here x and y count from the top left of the screen, and the click goes to whatever window lies
// there.
bool RoadWalk::clickAt(int x, int y) {
    return xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}) ||
           fail("xdotool could not click at " + std::to_string(x) + "," + std::to_string(y));
}

// `shown` chooses what to wait for: true for the window to appear, false for it to go away.
bool RoadWalk::waitOurWindow(const std::string& program, const std::string& name, bool shown, int timeoutMs) {
    for (long until = nowMs() + timeoutMs; nowMs() < until; sleepMs(50))
        if (ourWindowShown(program, name) == shown) return true;
    return fail(program + "'s window \"" + name + "\" is " + (shown ? "not shown" : "still shown") + " after " +
                std::to_string(timeoutMs) + " ms (the active one is \"" + activeWindowName() + "\")");
}

// A search that fails counts as no window, just as an empty answer does.
bool RoadWalk::waitNoWindow(const std::string& nameRegex, int timeoutMs) {
    for (long until = nowMs() + timeoutMs; nowMs() < until; sleepMs(50)) {
        std::string out;
        if (!xdotool({"search", "--onlyvisible", "--name", nameRegex}, &out) || out.empty()) return true;
    }
    return fail("a window named /" + nameRegex + "/ is still shown after " + std::to_string(timeoutMs) + " ms");
}

// The first command leaves its window for the second to name. Without an active window the answer
// is "(none)", fit for a message and unequal to a real title.
std::string RoadWalk::activeWindowName() {
    std::string out;
    if (!xdotool({"getactivewindow", "getwindowname"}, &out)) return "(none)";
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// `keys` is one key or one chord in xdotool's names, such as "alt+F4"; it is passed as a single
// argument.
bool RoadWalk::key(const std::string& keys) {
    return xdotool({"key", "--delay", "60", keys}) || fail("xdotool could not press " + keys);
}

bool RoadWalk::type(const std::string& text) {
    return xdotool({"type", "--delay", "60", text}) || fail("xdotool could not type " + text);
}

// Copies from the root window, so the result shows what is really on the screen, including
// anything lying over the wanted part. Its pixel 0,0 is the part's corner as long as that corner
// is on the screen; a part that starts left of or above it is cut there.
bool RoadWalk::grab(const OnScreen& part, platform::gdi::Surface& out) {
    Display* d = XOpenDisplay(server_.display().c_str());
    if (!d) return fail("the X server does not answer for a screenshot");
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a{};
    XGetWindowAttributes(d, root, &a);
    // The part that lies on the screen.
    const int left = std::max(0, part.x), top = std::max(0, part.y);
    // On a screen 640 wide, a part at x 600 with width 100 ends at 640, so 40 columns are read.
    const int right = std::min(a.width, part.x + part.width), bottom = std::min(a.height, part.y + part.height);
    // XGetImage answers an area reaching off the screen with an X error, which by default ends the
    // program. Hence the clipping above and the test for an empty area here.
    XImage* image = right > left && bottom > top
                        ? XGetImage(d, root, left, top, static_cast<unsigned>(right - left),
                                    static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap)
                        : nullptr;
    if (!image) {
        XCloseDisplay(d);
        return fail("the screen could not be read");
    }
    out = platform::gdi::Surface(right - left, bottom - top);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.set(x, y, static_cast<platform::gdi::Pixel>(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    XCloseDisplay(d);
    return true;
}

bool RoadWalk::screenshot(const std::string& path) {
    platform::gdi::Surface shot;
    // 1 << 15 is 32768, more than either side of the screens used here; grab cuts it down to the
    // whole screen.
    if (!grab(OnScreen{"", 0, 0, 1 << 15, 1 << 15}, shot)) return false;
    return platform::gdi::writePng(shot, path) || fail("the screenshot could not be written to " + path);
}

// Returns the editor's file once it has text and has not changed for quietMs. An empty file is
// watched for the full timeoutMs, which is how a test shows that nothing was typed: received(300,
// 1000) then takes a second. The file is never cleared, so a second call in one editor returns the
// earlier bytes too.
std::string RoadWalk::received(int quietMs, int timeoutMs) {
    std::string last = readFile(editorFile_);
    long quietSince = nowMs();
    for (long until = nowMs() + timeoutMs; nowMs() < until; sleepMs(50)) {
        std::string now = readFile(editorFile_);
        if (now != last) {
            last = now;
            quietSince = nowMs();
        } else if (!last.empty() && nowMs() - quietSince >= quietMs) {
            break;
        }
    }
    return last;
}

// The steps' own results are not passed on. If saving never happens the file stays empty, as
// startMousepad made it, and the caller's comparison fails.
std::string RoadWalk::savedByMousepad() {
    focusEditor();
    key("ctrl+s");
    // The title loses its '*' once the file is written.
    waitWindow(editorPattern_.substr(0, 1) + editorPattern_.substr(4), 5000);
    return received(600, 5000);
}

// "(empty)" stands for a failed xclip, as when nobody owns the clipboard.
std::string RoadWalk::clipboard() {
    std::string out;
    if (server_.run({"xclip", "-o", "-selection", "clipboard"}, "", out, 5000) != 0) return "(empty)";
    return out;
}

bool RoadWalk::setClipboard(const std::string& text) {
    std::string out;
    // xclip stays as the selection's owner until another program takes it.
    return server_.run({"xclip", "-i", "-selection", "clipboard"}, text, out, 5000) == 0 ||
           fail("xclip could not set the clipboard: " + out);
}

// Finds the running programs whose executable lies under the installed folder, whoever started
// them, so a main program started by the hook counts as well. An empty name means any of ours.
std::vector<pid_t> RoadWalk::ourProcesses(const std::string& name) const {
    std::vector<pid_t> found;
    std::error_code error;
    // The exe links in /proc hold resolved paths, so the folder must be resolved too or nothing
    // would match when it is reached through a symbolic link.
    const std::string prefix = fs::weakly_canonical(programs_, error).string() + "/";
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string pidText = entry.path().filename().string();
        if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code linkError;
        const std::string exe = fs::read_symlink(entry.path() / "exe", linkError).string();
        // The link cannot be read for a process that has just ended, for a zombie or for another
        // user's program; these are passed over.
        if (linkError || exe.rfind(prefix, 0) != 0) continue;
        if (!name.empty() && exe != prefix + name) continue;
        found.push_back(static_cast<pid_t>(std::stol(pidText)));
    }
    return found;
}

// The main program is the hook's child, so waitpid cannot be used on it and the process list is
// asked instead. This waits for one process, while waitProgramGone waits for every process of that
// name, a clipboard keeper included.
bool RoadWalk::waitProcessGone(pid_t pid, int timeoutMs) {
    for (long until = nowMs() + timeoutMs; nowMs() < until; sleepMs(50)) {
        const std::vector<pid_t> running = ourProcesses();
        if (std::find(running.begin(), running.end(), pid) == running.end()) return true;
    }
    return fail("the main program (process " + std::to_string(pid) + ") still runs after " + std::to_string(timeoutMs) +
                " ms");
}

bool RoadWalk::waitProgramGone(const std::string& name, int timeoutMs) {
    for (long until = nowMs() + timeoutMs; nowMs() < until; sleepMs(50))
        if (ourProcesses(name).empty()) return true;
    return fail(name + " still runs after " + std::to_string(timeoutMs) + " ms");
}

// Names the keys the server holds as pressed, with a space between them; "" means none. A display
// that cannot be opened gives a text that is not empty, so a check for "" fails then.
std::string RoadWalk::keysDown() {
    Display* d = XOpenDisplay(server_.display().c_str());
    if (!d) return "(no display)";
    char keys[32] = {};
    XQueryKeymap(d, keys);
    std::string down;
    // X key codes start at 8. The map has one bit for each code: code 96 is byte 12, bit 0.
    for (int code = 8; code < 256; ++code) {
        if (!(keys[code / 8] & (1 << (code % 8)))) continue;
        // Group 0 and level 0 give the key's first symbol, so a key has the same name whether or
        // not Shift is down. A key without a name is shown by its code.
        const KeySym sym = XkbKeycodeToKeysym(d, static_cast<KeyCode>(code), 0, 0);
        const char* name = sym ? XKeysymToString(sym) : nullptr;
        if (!down.empty()) down += ' ';
        down += name ? name : std::to_string(code);
    }
    XCloseDisplay(d);
    return down;
}

// Records a step that has already happened: `done` is worked out before the call, so the
// screenshot shows the screen after the action. On failure why_ is extended with the step's name.
// The return value is `done`, so callers can stop at the first failure.
bool RoadWalk::step(const std::string& what, bool done) {
    steps_.push_back({what, "", done});
    if (!done) {
        steps_.back().what += " -- FAILED: " + why_;
        why_ = "step \"" + what + "\" failed: " + why_;
    }
    if (!shots_.empty()) {
        char name[16];
        std::snprintf(name, sizeof name, "%02zu-", steps_.size());
        // The text after a colon is left out of the file name. The third step, "the function name
        // typed: ShowWindow", is saved as "03-the-function-name-typed.png".
        std::string file = what.substr(0, what.find(':'));
        for (char& c : file)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
        const std::string path = shots_ + "/" + name + file + ".png";
        // A failed screenshot would replace why_ with its own reason, so the step's reason is kept
        // and put back.
        const std::string before = why_;
        if (screenshot(path)) steps_.back().screenshot = path;
        why_ = before;
    }
    return done;
}

// The opening both roads share; it hands back the main program's process id so that the road can
// later wait for that very process to end.
bool RoadWalk::openListByHotKey(const RoadCall& call, pid_t& mainProgram) {
    if (!step("the editor has the keyboard", focusEditor())) return false;
    if (!step("hot key " + call.hotKey + " pressed in the editor", key(call.hotKey) && waitWindow("^Quillery$", 20000)))
        return false;
    const std::vector<pid_t> started = ourProcesses("quilldex");
    // A clipboard keeper from an earlier call is a quilldex process too. It must be gone before
    // the next road starts, which the test brings about by taking the clipboard.
    if (started.size() != 1)
        return step("one main program runs", fail(std::to_string(started.size()) + " quilldex processes run"));
    mainProgram = started.front();
    sleepMs(400);
    return true;
}

// Walks the call by keyboard alone and stops at the first step that fails, leaving the windows as
// they are and the step's name in why_. Start the hook and an editor first.
bool RoadWalk::walkCall(const RoadCall& call, const std::string& shotsDir) {
    shots_ = shotsDir;
    steps_.clear();
    if (!shots_.empty()) fs::create_directories(shots_);
    pid_t mainProgram = 0;
    if (!openListByHotKey(call, mainProgram)) return false;
    if (!step("the function name typed: " + call.name, type(call.name))) return false;
    if (!step("Enter opens the function window",
              key("Return") && waitOurWindow("quilldex", kFunctionWindow, true, 10000)))
        return false;
    sleepMs(400);
    bool filled = type(call.firstSlot);
    // These keys follow the typed text, for characters sent as a chord: "hMain", then
    // ISO_Level3_Shift+less and 1 on the German layout, fill the slot with hMain|1. The string
    // collects their names for the step's text.
    std::string keys;
    for (const std::string& k : call.firstSlotKeys) {
        filled = filled && key(k);
        keys += " " + k;
    }
    if (!step("the first slot filled: " + call.firstSlot + keys, filled && key("Tab"))) return false;
    sleepMs(200);
    if (!step("Alt+Down offers the second slot's values", key("alt+Down"))) return false;
    sleepMs(400);
    bool picked = true;
    // The loop ends at the first key that could not be pressed, and the step below then fails.
    for (int i = 0; i < call.valueDowns && picked; ++i) picked = key("Down");
    // The list lets several values be joined: the arrows move, the space bar
    // picks the value under the cursor, Enter closes the list.
    if (!step("an offered value picked", picked && key("space") && key("Return"))) return false;
    sleepMs(300);
    // The main program ends; a clipboard keeper it leaves is another process.
    if (!step("OK sends the call", key("Return") && waitOurWindow("quilldex", kFunctionWindow, false, 10000) &&
                                           waitProcessGone(mainProgram, 15000)))
        return false;
    return true;
}

namespace {

// Where a 96-dpi desktop has the two places the mouse road aims at by the
// windows' corners: the list's first row from the list window's top left,
// and the middle of OK from the function window's bottom right. Above
// 800 x 600 the system font is the large one (20 pixels a line rather than
// 16), and the layouts, which are counted in lines, follow it.
struct CornerMarks {
    int firstRowX, firstRowY;
    int okFromRight, okFromBottom;
};
constexpr CornerMarks kSmallFontMarks{50, 73, 100, 15};
// At scale 2 the first row is aimed at 100,160 from the list window's top left, and OK at 224 left
// of and 36 above the function window's bottom right.
constexpr CornerMarks kLargeFontMarks{50, 80, 112, 18};

// Both colours are compared with pixels read from the screen, so the mouse road depends on slots
// and buttons being painted in exactly these.
constexpr platform::gdi::Pixel kSlotHighlight = 0x008080;
constexpr platform::gdi::Pixel kButtonFace = 0xC0C0C0;

// Right and bottom lie just outside a RECT, so equal edges already mean that it holds no pixel.
bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
int middleX(const RECT& r) { return static_cast<int>(r.left + r.right) / 2; }
int middleY(const RECT& r) { return static_cast<int>(r.top + r.bottom) / 2; }

}  // namespace

// Of `call`, the hot key and valueDowns are used; the name and the slot texts are not. It opens
// whatever entry comes first in the list, so the database must begin with the wanted function, and
// the first slot keeps the text it came with.
bool RoadWalk::walkCallByMouse(const RoadCall& call, const std::string& shotsDir, int scale) {
    shots_ = shotsDir;
    steps_.clear();
    if (!shots_.empty()) fs::create_directories(shots_);
    std::string display;
    if (!xdotool({"getdisplaygeometry"}, &display)) return step("the screen's size", fail("xdotool gave no screen size"));
    int screenWidth = 0, screenHeight = 0;
    std::istringstream(display) >> screenWidth >> screenHeight;
    // The screen's height alone decides: 480 takes the small font's marks, 2160 the large one's,
    // and exactly 600 still the small.
    const CornerMarks& marks = screenHeight > 600 ? kLargeFontMarks : kSmallFontMarks;
    pid_t mainProgram = 0;
    if (!openListByHotKey(call, mainProgram)) return false;
    if (!step("a double click on the list's first entry opens the function window",
              clickInOurWindow("quilldex", "Quillery", scale * marks.firstRowX, scale * marks.firstRowY, 2) &&
                  waitOurWindow("quilldex", kFunctionWindow, true, 10000)))
        return false;
    sleepMs(400);
    const std::vector<OnScreen> functionWindows = ourWindows("quilldex", kFunctionWindow);
    if (functionWindows.size() != 1)
        return step("one function window", fail(std::to_string(functionWindows.size()) + " function windows shown"));
    const OnScreen function = functionWindows.front();
    platform::gdi::Surface shown;
    if (!grab(function, shown)) return step("the function window read", false);
    // The first slot is current, in its highlight; the drop-down buttons sit
    // right of the slots they belong to, on the same line.
    const RECT slot = colourBox(shown, shown.bounds(), kSlotHighlight);
    if (empty(slot)) return step("the first slot's highlight found", fail("no slot is highlighted"));
    RECT button{};
    // Looks right from the slot one column at a time. The first column with the button's colour
    // starts a run, which grows until a column has none, so a second button further right stays
    // out of the box. A run over columns 200 to 215 ends at 216, and its middle is 208.
    for (int x = slot.right; x < shown.width() && empty(button); ++x) {
        auto column = [&](int at) { return colourBox(shown, RECT{at, slot.top, at + 1, slot.bottom}, kButtonFace); };
        if (empty(column(x))) continue;
        int end = x + 1;
        while (end < shown.width() && !empty(column(end))) ++end;
        button = colourBox(shown, RECT{x, slot.top, end, slot.bottom}, kButtonFace);
    }
    if (empty(button)) return step("a drop-down button found right of the first slot", fail("none on the line"));
    // Turns places in the picture into places on the screen, which holds while the function
    // window's top left corner is on the screen. The same point later closes the list.
    const int buttonX = function.x + middleX(button), buttonY = function.y + middleY(button);
    if (!step("a click into the first slot", clickAt(function.x + middleX(slot), function.y + middleY(slot))))
        return false;
    sleepMs(300);
    if (!step("a click on the second slot's button offers its values", clickAt(buttonX, buttonY))) return false;
    // The list of values is a window of its own, without a name, below the button.
    OnScreen list;
    // The list is found under the same name as the function window, so its different id is what
    // tells them apart.
    for (long until = nowMs() + 5000; nowMs() < until && list.id.empty(); sleepMs(50))
        for (const OnScreen& w : ourWindows("quilldex", kFunctionWindow))
            if (w.id != function.id) list = w;
    if (list.id.empty()) return step("the offered values shown", fail("no list of values opened"));
    sleepMs(400);
    // Its rows are lines of the same text as the slot's highlight, inside a hairline border.
    const int pitch = slot.bottom - slot.top;
    // `scale` is the border's thickness. With a pitch of 16, scale 1 and 5 downs, the click lands
    // 1 + 80 + 8 = 89 pixels below the list's top, in the middle of the sixth row.
    if (!step("a click on an offered value",
              clickAt(list.x + list.width / 4, list.y + scale + pitch * call.valueDowns + pitch / 2)))
        return false;
    sleepMs(300);
    if (!step("a click on the button closes the list", clickAt(buttonX, buttonY))) return false;
    sleepMs(300);
    // OK is aimed at from the place and size read when the function window opened, so the window
    // must not have moved or changed size since.
    if (!step("a click on OK sends the call",
              clickAt(function.x + function.width - scale * marks.okFromRight,
                      function.y + function.height - scale * marks.okFromBottom) &&
                  waitOurWindow("quilldex", kFunctionWindow, false, 10000) && waitProcessGone(mainProgram, 15000)))
        return false;
    return true;
}

}  // namespace quilltest
