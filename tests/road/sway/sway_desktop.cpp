/*
 * Runs a headless sway in a scratch folder, types into terminals on it and reads back the bytes
 * they got. The start method brings the pieces up in a fixed order, each waiting for the one
 * before: sway, whose written-out environment gives the display and socket names, then the
 * keyboard program behind two pipes, then foot. Those names reach later programs through the
 * environment built for each spawn. Keys go down one pipe, land in a terminal's recorder file and
 * are read from there. Failures return false and leave their reason in why_.
 */
#include "sway_desktop.h"
#include "wait_and_read.h"

#include "platform/backends/wayland/sway_ipc.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quilltest {

namespace fs = std::filesystem;
using platform::wayland::JsonValue;
using platform::wayland::SwayIpc;

namespace {

// nobody: sway refuses to run as root.
constexpr uid_t kUnprivileged = 65534;

// Allows about two seconds (200 rounds of 10 ms) after SIGTERM, then kills; the last waitpid reaps
// the child. Ids of 0 or less must be turned away, because kill would take them for process
// groups.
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

// Only root can give files away, so for another user this does nothing. The uid serves as the
// group id too, and lchown changes a link itself, not its target.
void giveTo(const std::string& path, uid_t uid) {
    if (::getuid() != 0) return;
    if (fs::is_directory(path))
        for (auto& entry : fs::recursive_directory_iterator(path))
        [[maybe_unused]] int r = ::lchown(entry.path().c_str(), uid, uid);
    [[maybe_unused]] int r = ::chown(path.c_str(), uid, uid);
}

// Depth first, a node before its children, tiled before floating; null when nothing has the focus.
// The result points into the tree passed in, so it must not outlive that tree.
const JsonValue* findFocused(const JsonValue& node) {
    if (node["focused"].boolean()) return &node;
    for (const char* list : {"nodes", "floating_nodes"})
        for (const JsonValue& child : node[list].items())
            if (const JsonValue* found = findFocused(child)) return found;
    return nullptr;
}

}  // namespace

SwayDesktop::SwayDesktop(std::string scratch) : scratch_(std::move(scratch)) {
    dropPrivileges_ = ::getuid() == 0;
    uid_ = dropPrivileges_ ? kUnprivileged : ::getuid();
    // Everything already in the folder is deleted, so it must belong to this desktop alone.
    fs::remove_all(scratch_);
    for (const char* sub : {"run", "home", "config"}) fs::create_directories(scratch_ + "/" + sub);
    ::chmod((scratch_ + "/run").c_str(), 0700);
    ::chmod(scratch_.c_str(), 0755);
    // Comes after the subfolders are made so that they change owner as well; files written later
    // need their own giveTo.
    giveTo(scratch_, uid_);
}

// Closing the pipe gives the keyboard program end of input. Programs then stop newest first, with
// sway last because the others are its clients, and the folder goes once nobody writes logs in it.
SwayDesktop::~SwayDesktop() {
    if (toKeyboard_) std::fclose(toKeyboard_);
    if (fromKeyboard_) std::fclose(fromKeyboard_);
    for (auto it = started_.rbegin(); it != started_.rend(); ++it) stopProcess(*it);
    stopProcess(keyboard_);
    stopProcess(sway_);
    fs::remove_all(scratch_);
}

bool SwayDesktop::fail(const std::string& why) {
    why_ = why;
    return false;
}

// The reference is into desktopEnv_ and lasts until that list changes; the static empty string
// gives unknown names something lasting to refer to.
const std::string& SwayDesktop::environmentValue(const std::string& name) const {
    static const std::string none;
    for (const auto& [n, v] : desktopEnv_)
        if (n == name) return v;
    return none;
}

// Built from nothing rather than inherited, so the tester's own display and settings do not leak
// in.
std::vector<std::string> SwayDesktop::environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> env{"PATH=/usr/local/bin:/usr/bin:/bin",
                                 "HOME=" + scratch_ + "/home",
                                 "XDG_RUNTIME_DIR=" + scratch_ + "/run",
                                 "XDG_CONFIG_HOME=" + scratch_ + "/config",
                                 "XDG_DATA_HOME=" + scratch_ + "/home/data",
                                 "LC_ALL=C.UTF-8",
                                 "WLR_BACKENDS=headless",
                                 "WLR_LIBINPUT_NO_DEVICES=1",
                                 "WLR_RENDERER=pixman"};
    for (const auto& [name, value] : desktopEnv_) env.push_back(name + "=" + value);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

pid_t SwayDesktop::spawn(const std::vector<std::string>& argv, const std::string& log,
                         const std::vector<std::string>& extra) {
    return spawnWith(argv, log, extra, -1, -1);
}

// A negative input means /dev/null and a negative output means the log. The new process is entered
// in started_, so a caller that ends it itself must take it out again. The program needs a full
// path, since posix_spawn does not search PATH.
pid_t SwayDesktop::spawnWith(const std::vector<std::string>& argv, const std::string& log,
                             const std::vector<std::string>& extra, int input, int output) {
    std::vector<std::string> args;
    // setpriv replaces itself with the program, so the pid returned is the program's own and
    // signals reach it.
    if (dropPrivileges_)
        args = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(uid_),
                "--clear-groups", "--"};
    args.insert(args.end(), argv.begin(), argv.end());
    std::vector<std::string> env = environment(extra);
    // These arrays point into the strings of args and env, which must stay unchanged until the
    // spawn is done.
    std::vector<char*> a, e;
    for (std::string& s : args) a.push_back(s.data());
    a.push_back(nullptr);
    for (std::string& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the user's own home: the test's folder may be one that user cannot enter.
    const std::string home = scratch_ + "/home";
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Descriptor 2 has to be opened before 1, which may be a copy of it. This happens before
    // setpriv runs, so the log is opened with the test's own rights.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
    else posix_spawn_file_actions_adddup2(&actions, 2, 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, a.data(), e.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid > 0) started_.push_back(pid);
    return pid;
}

// Gives the exit status, 128 plus the signal number for a program killed by one (SIGKILL, 9, gives
// 137), or -1 when it could not start or ran out of time. Standard output and error come back
// mixed in out.
int SwayDesktop::run(const std::vector<std::string>& argv, std::string& out, int timeoutMs) {
    const std::string log = scratch_ + "/run-" + std::to_string(nowMs()) + ".out";
    {
        std::ofstream touch(log);
    }
    giveTo(log, uid_);
    pid_t pid = spawn(argv, log);
    if (pid <= 0) return -1;
    int status = -1;
    for (long until = nowMs() + timeoutMs; nowMs() < until; sleepMs(10)) {
        int w = 0;
        if (::waitpid(pid, &w, WNOHANG) == pid) {
            status = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
            break;
        }
    }
    if (status < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // The child has been reaped and its number may be used again, so the destructor must not
    // signal it.
    std::erase(started_, pid);
    out = readFile(log);
    fs::remove(log);
    return status;
}

bool SwayDesktop::start(const std::string& keyboardTool) {
    const std::string config = scratch_ + "/sway.config";
    {
        std::ofstream c(config);
        // Sway's own defaults otherwise, as a user has them.
        c << "output HEADLESS-1 resolution 1280x800\n"
             "exec env > " << scratch_ << "/home/env.txt\n";
    }
    giveTo(config, uid_);
    sway_ = spawn({"/usr/bin/sway", "-c", config}, scratch_ + "/sway.log");
    // Kept in sway_ alone, so that the destructor stops it after its clients.
    std::erase(started_, sway_);
    if (sway_ <= 0) return fail("sway could not be started");
    const std::string envFile = scratch_ + "/home/env.txt";
    // Reads the file afresh each round until all three names are there. A name counts only at the
    // start of a line, so WAYLAND_DISPLAY=wayland-1 is not taken for DISPLAY.
    for (long until = nowMs() + 10000;; sleepMs(20)) {
        std::istringstream lines(readFile(envFile));
        desktopEnv_.clear();
        for (std::string line; std::getline(lines, line);)
            for (const char* name : {"WAYLAND_DISPLAY", "SWAYSOCK", "DISPLAY"})
                if (line.rfind(std::string(name) + "=", 0) == 0)
                    desktopEnv_.push_back({name, line.substr(std::string(name).size() + 1)});
        if (desktopEnv_.size() == 3) break;
        if (::waitpid(sway_, nullptr, WNOHANG) == sway_) {
            // Already reaped by the waitpid above; -1 makes the destructor pass over it.
            sway_ = -1;
            return fail("sway ended at once: " + readFile(scratch_ + "/sway.log"));
        }
        if (nowMs() > until) return fail("sway did not start within 10 s: " + readFile(scratch_ + "/sway.log"));
    }

    // The keyboard talks over two pipes; it starts before foot so that foot finds a keyboard on the seat.
    int in[2], out[2];
    // With O_CLOEXEC, programs spawned later do not inherit the pipe ends. An inherited writing
    // end would keep the keyboard from seeing end of input when toKeyboard_ is closed.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return fail("no pipes");
    keyboard_ = spawnWith({keyboardTool}, scratch_ + "/keyboard.log", {}, in[0], out[1]);
    std::erase(started_, keyboard_);
    ::close(in[0]);
    ::close(out[1]);
    toKeyboard_ = ::fdopen(in[1], "w");
    fromKeyboard_ = ::fdopen(out[0], "r");
    const std::string log = scratch_ + "/keyboard.log";
    if (keyboard_ <= 0 || !toKeyboard_ || !fromKeyboard_) return fail("the keyboard could not be started");
    char line[64] = {};
    pollfd p{::fileno(fromKeyboard_), POLLIN, 0};
    // Polling first limits the wait to 5 s, where fgets alone could block for good.
    if (::poll(&p, 1, 5000) <= 0 || !std::fgets(line, sizeof line, fromKeyboard_) || std::string(line) != "ready\n")
        return fail("the keyboard did not start: " + readFile(log));

    if (spawn({"/usr/bin/foot", "sh", "-c", recorder("foot")}, scratch_ + "/foot.log") <= 0)
        return fail("foot could not be started");
    if (!waitFocused("foot", 10000)) return fail("foot did not take the keyboard: " + readFile(scratch_ + "/foot.log"));
    // The shell has set the terminal raw once stty has run: a byte typed now arrives as typed.
    sleepMs(300);
    return true;
}

// The file is made beforehand and handed over, because the shell appends to it as the unprivileged
// user. Without -icanon the terminal would hold bytes back until Return.
std::string SwayDesktop::recorder(const std::string& name) {
    const std::string received = scratch_ + "/home/" + name + ".txt";
    {
        std::ofstream touch(received);
    }
    giveTo(received, uid_);
    return "stty -icanon -echo; exec cat >> " + received;
}

bool SwayDesktop::startXterm() {
    if (spawn({"/usr/bin/xterm", "-T", "xterm editor", "-e", "sh", "-c", recorder("xterm")},
              scratch_ + "/xterm.log") <= 0)
        return fail("xterm could not be started");
    if (!waitFocused("xterm editor", 10000)) return fail("xterm did not take the keyboard: " + readFile(scratch_ + "/xterm.log"));
    sleepMs(300);
    return true;
}

// One line out, one answer back. The line must not contain a line end, or the keyboard would read
// two commands and the answers would fall out of step.
bool SwayDesktop::sayToKeyboard(const std::string& line) {
    if (!toKeyboard_) return fail("no keyboard");
    std::fprintf(toKeyboard_, "%s\n", line.c_str());
    std::fflush(toKeyboard_);
    char answer[64] = {};
    pollfd p{::fileno(fromKeyboard_), POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0 || !std::fgets(answer, sizeof answer, fromKeyboard_))
        return fail("the keyboard did not answer \"" + line + "\"");
    return std::string(answer) == "ok\n" || fail("the keyboard could not type \"" + line + "\"");
}

// Bytes are taken as Latin-1 by the lasting keyboard, so a two-byte UTF-8 letter would arrive as
// two characters. Empty text makes no strokes and is answered with "failed".
bool SwayDesktop::type(const std::string& text) { return sayToKeyboard("text " + text); }
bool SwayDesktop::key(const std::string& name) { return sayToKeyboard("key " + name); }

// Asks over a new connection each time and copies the node out before the tree is gone; an empty
// value stands for no answer or no focus.
JsonValue SwayDesktop::focusedWindow() {
    std::string why;
    auto ipc = SwayIpc::open(environmentValue("SWAYSOCK"), why);
    std::string reply;
    JsonValue tree;
    if (!ipc || !ipc->request(SwayIpc::GetTree, "", reply) || !JsonValue::parse(reply, tree)) return {};
    const JsonValue* node = findFocused(tree);
    return node ? *node : JsonValue();
}

bool SwayDesktop::waitFocused(const std::string& name, int timeoutMs) {
    for (long until = nowMs() + timeoutMs; nowMs() < until; sleepMs(20)) {
        JsonValue w = focusedWindow();
        // Wayland windows are matched by app_id, X11 ones by their title, hence the fixed title
        // given to xterm.
        if (w["app_id"].string() == name || (w["shell"].string() == "xwayland" && w["name"].string() == name))
            return true;
    }
    return false;
}

// Returns all the terminal has received since it started, not just what is new. Quiet counts only
// once something has come: with quietMs 600 and the last byte seen at 1000 ms it returns at about
// 1600 ms, while an empty file uses up the whole timeout.
std::string SwayDesktop::receivedBy(const std::string& terminal, int quietMs, int timeoutMs) {
    const std::string path = scratch_ + "/home/" + terminal + ".txt";
    std::string last = readFile(path);
    long quietSince = nowMs();
    for (long until = nowMs() + timeoutMs; nowMs() < until; sleepMs(20)) {
        std::string now = readFile(path);
        if (now != last) {
            last = now;
            quietSince = nowMs();
        } else if (!last.empty() && nowMs() - quietSince >= quietMs) {
            break;
        }
    }
    return last;
}

}  // namespace quilltest
