#include "exec.h"

#include "directories.h"
#include "kernel_state.h"
#include "spawn_attributes.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr WORD kFileNotFound = 2;
constexpr WORD kPathNotFound = 3;
constexpr WORD kAccessDenied = 5;
constexpr WORD kOutOfMemory = 8;
constexpr WORD kInvalidProgram = 11;

// When error is 0, path names a regular file this process may execute; otherwise path is empty.
struct Resolved {
    std::string path;
    WORD error = 0;
};

bool isFolder(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name as given comes first, so an exact match wins: "edit.exe" yields "edit.exe", then
// "edit". Letter case of the extension does not matter.
std::vector<std::string> withAndWithoutExe(const std::string& path) {
    std::vector<std::string> out{path};
    if (path.size() > 4 && strncasecmp(path.c_str() + path.size() - 4, ".exe", 4) == 0)
        out.push_back(path.substr(0, path.size() - 4));
    return out;
}

// A name with a slash is looked up as it stands, so a relative one starts from the current folder;
// a bare name is looked for only in the program's folder. Expects '/' separators, so callers pass
// the name through nativePath() first.
Resolved resolveProgram(const std::string& name) {
    if (name.empty()) return {{}, kFileNotFound};
    std::vector<std::string> candidates;
    std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        std::string folder = slash == 0 ? "/" : name.substr(0, slash);
        // Checked apart from the file, so that a missing folder reports 3 and a missing file 2.
        if (!isFolder(folder)) return {{}, kPathNotFound};
        candidates = withAndWithoutExe(name);
    } else {
        // Only beside the running program: a program in whatever folder is current could be anyone's.
        candidates = withAndWithoutExe(platform::programDirectory() + "/" + name);
    }
    for (const std::string& c : candidates) {
        if (!isFile(c)) continue;
        char* real = realpath(c.c_str(), nullptr);
        // When realpath fails the candidate itself is used. The string copies the result before it
        // is freed.
        std::string path = real ? real : c;
        std::free(real);
        // The first regular file found settles the matter: if it may not be executed, the other
        // candidate is not tried.
        if (access(path.c_str(), X_OK) != 0) return {{}, kAccessDenied};
        return {path, 0};
    }
    return {{}, kFileNotFound};
}

std::string trimLeft(const std::string& s) {
    std::size_t start = s.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : s.substr(start);
}

// Starts the program; returns an instance handle or an error code below 32.
WORD start(const std::string& program, const std::string& commandLine, int show) {
    platform::KernelState& state = platform::kernelState();
    // Collect programs started earlier that have ended, so that a process
    // that starts programs but never waits for them leaves no zombies behind.
    platform::reapChildren();
    Resolved resolved = resolveProgram(platform::nativePath(program.c_str()));
    if (resolved.error) return resolved.error;

    std::string argument = trimLeft(commandLine);
    std::vector<char*> argv{const_cast<char*>(resolved.path.c_str())};
    if (!argument.empty()) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment = platform::childEnvironment(show);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The exit descriptor exists before the child, so its end is never missed.
    state.children.exitFd();
    platform::SpawnAttributes attributes;
    pid_t pid = 0;
    int error = posix_spawn(&pid, resolved.path.c_str(), nullptr, attributes.get(), argv.data(), envp.data());
    if (error != 0) return platform::startErrorCode(error);
    state.children.watch(pid);
    return state.modules.addStarted(resolved.path, pid);
}

// Splits "program rest" at the first blank after which a program file is
// found, so a program in a folder with blanks in its name still starts; a
// quoted first word is taken whole.
void splitCommandLine(const std::string& line, std::string& program, std::string& rest) {
    std::string text = trimLeft(line);
    if (!text.empty() && text.front() == '"') {
        std::size_t close = text.find('"', 1);
        // Without a closing quote everything after the opening one is the program, and the rest is
        // empty.
        program = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        rest = close == std::string::npos ? std::string() : text.substr(close + 1);
        return;
    }
    std::size_t first = text.find_first_of(" \t");
    // With "/opt/my tools/edit a.txt", "/opt/my" is tried first; if no such program exists,
    // "/opt/my tools/edit" is next, and once found leaves " a.txt" as the rest. start() removes
    // that leading blank.
    for (std::size_t cut = first; cut != std::string::npos; cut = text.find_first_of(" \t", cut + 1)) {
        if (resolveProgram(platform::nativePath(text.substr(0, cut).c_str())).error == 0) {
            program = text.substr(0, cut);
            rest = text.substr(cut);
            return;
        }
    }
    // The full line is tried last, for a name with blanks and no arguments. A single word is taken
    // even when nothing is found, so that start() can report why.
    if (resolveProgram(platform::nativePath(text.c_str())).error == 0 || first == std::string::npos) {
        program = text;
        rest.clear();
        return;
    }
    // No split names a program: the first word is handed on, and start() resolves it again to get
    // the error code.
    program = text.substr(0, first);
    rest = text.substr(first);
}

}  // namespace

UINT WinExec(LPCSTR commandLine, UINT showCommand) {
    if (!commandLine) return kFileNotFound;
    std::string program, rest;
    splitCommandLine(commandLine, program, rest);
    return start(program, rest, showCommand);
}

HINSTANCE LoadModule(LPCSTR moduleName, LPVOID parameterBlock) {
    if (!moduleName) return HINSTANCE(kFileNotFound);
    const auto* params = static_cast<const LOADPARMS*>(parameterBlock);
    std::string commandLine = params && params->lpCmdLine ? params->lpCmdLine : "";
    int show = 1;  // shown normally unless the block says otherwise
    // The second word is read only when the first is 2; any other block keeps the default.
    if (params && params->lpCmdShow && params->lpCmdShow[0] == 2) show = params->lpCmdShow[1];
    return HINSTANCE(start(moduleName, commandLine, show));
}

int GetModuleUsage(HINSTANCE module) {
    // Reaping first keeps a program that has just ended from being counted as live.
    platform::reapChildren();
    return platform::kernelState().modules.usage(module.value);
}

namespace platform {

int childExitFd() { return kernelState().children.exitFd(); }

int reapChildren() {
    KernelState& state = kernelState();
    std::vector<pid_t> ended = state.children.reap();
    for (pid_t pid : ended) state.modules.ended(pid);
    return static_cast<int>(ended.size());
}

int startupShowCommand(int defaultCommand) {
    const char* value = std::getenv("QUILLERY_CMDSHOW");
    if (!value || !*value) return defaultCommand;
    char* end = nullptr;
    long show = std::strtol(value, &end, 10);
    // The whole value must be a number from 0 to 11; "5x", "-1" and "12" all give the default.
    if (*end != '\0' || show < 0 || show > 11) return defaultCommand;
    return static_cast<int>(show);
}

void setStartupTimeForChildren(unsigned long time) { kernelState().startupTime = time; }

std::vector<std::string> childEnvironment(int showCommand) {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "QUILLERY_CMDSHOW=", 17) != 0 && std::strncmp(*e, "DESKTOP_STARTUP_ID=", 19) != 0)
            out.emplace_back(*e);
    out.push_back("QUILLERY_CMDSHOW=" + std::to_string(showCommand));
    // A startup id this program was given is its own, never passed on.
    if (const unsigned long time = kernelState().startupTime)
        out.push_back("DESKTOP_STARTUP_ID=quillery_TIME" + std::to_string(time));
    return out;
}

WORD startErrorCode(int error) {
    switch (error) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR: return kPathNotFound;
        case EACCES:
        case EPERM: return kAccessDenied;
        case ENOMEM:
        case E2BIG:
        case EAGAIN: return kOutOfMemory;
        default: return kInvalidProgram;
    }
}

unsigned long startupTimeForChildren() { return kernelState().startupTime; }

}  // namespace platform
