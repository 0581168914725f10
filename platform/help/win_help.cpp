#include "help.h"

#include "help_request.h"
#include "help_request_drop.h"
#include "../kernel/directories.h"
#include "../kernel/exec.h"
#include "../kernel/kernel_state.h"
#include "../kernel/spawn_attributes.h"
#include "../user/message_calls.h"
#include "../user/user_state.h"
#include "../user/user_constants.h"
#include "../user/window_calls.h"

#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// A relative help file is taken from the current folder of the asking
// program, which the viewer does not share.
std::string absoluteFile(const char* file) {
    std::string path = platform::nativePath(file);
    if (path.empty() || path[0] == '/' || path.rfind("man:", 0) == 0) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (real) {
        path = real;
        std::free(real);
        return path;
    }
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
    return path;
}

bool startViewer(const platform::HelpRequest& request) {
    // A viewer on the headless display could never be seen, nor closed.
    if (std::strcmp(platform::user::display().name(), "headless") == 0) return false;
    std::string program = platform::programDirectory() + "/quillhelp";
    if (access(program.c_str(), X_OK) != 0) return false;
    std::vector<std::string> arguments = request.arguments();
    std::vector<char*> argv{program.data()};
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The viewer may take the keyboard with the time of the user's last hot key.
    std::string startupVariable;
    if (unsigned long time = platform::startupTimeForChildren())
        startupVariable = "DESKTOP_STARTUP_ID=quillery_TIME" + std::to_string(time);
    // The viewer shows itself on the display its caller uses.
    std::string displayVariable = std::string("QUILLERY_DISPLAY=") + platform::user::display().name();
    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "QUILLERY_CMDSHOW=", 17) != 0 && std::strncmp(*e, "DESKTOP_STARTUP_ID=", 19) != 0 &&
            std::strncmp(*e, "QUILLERY_DISPLAY=", 17) != 0)
            envp.push_back(*e);
    envp.push_back(displayVariable.data());
    if (!startupVariable.empty()) envp.push_back(startupVariable.data());
    envp.push_back(nullptr);

    platform::KernelState& state = platform::kernelState();
    platform::reapChildren();
    state.children.exitFd();
    platform::SpawnAttributes attributes;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, attributes.get(), argv.data(), envp.data()) != 0) return false;
    // Watched only so that its end is collected; it may well outlive us.
    state.children.watch(pid);
    return true;
}

}  // namespace

BOOL WinHelp(HWND, LPCSTR helpFile, UINT command, std::uintptr_t data) {
    using platform::HelpRequest;
    HWND viewer = FindWindow(platform::kHelpViewerClass, nullptr);
    if (command == HELP_QUIT) {
        if (viewer) PostMessage(viewer, WM_CLOSE, 0, 0);
        return TRUE;
    }

    HelpRequest request;
    switch (command) {
    case HELP_CONTEXT:
        request.kind = HelpRequest::Kind::Context;
        request.context = static_cast<std::uint32_t>(data);
        break;
    case HELP_CONTENTS: request.kind = HelpRequest::Kind::Contents; break;
    case HELP_HELPONHELP: request.kind = HelpRequest::Kind::HelpOnHelp; break;
    case HELP_KEY:
    case HELP_PARTIALKEY: {
        const char* key = reinterpret_cast<const char*>(data);
        if (!key) return FALSE;
        request.kind = command == HELP_KEY ? HelpRequest::Kind::Key : HelpRequest::Kind::PartialKey;
        request.key.assign(key, strnlen(key, HelpRequest::kMaxKey + 1));
        break;
    }
    default: return FALSE;
    }
    if (request.kind != HelpRequest::Kind::HelpOnHelp) {
        if (!helpFile || !*helpFile) return FALSE;
        request.file = absoluteFile(helpFile);
    }
    std::string why;
    if (!request.valid(why)) return FALSE;

    if (viewer) {
        platform::HelpRequestDrop drop;
        std::uint32_t number = 0;
        if (drop.put(request, number, why) &&
            PostMessage(viewer, platform::kHelpRequestMessage, 0, static_cast<LPARAM>(number)))
            return TRUE;
        // No safe way to hand it over: the running viewer gives way to one
        // started with this request.
        PostMessage(viewer, WM_CLOSE, 0, 0);
    }
    return startViewer(request) ? TRUE : FALSE;
}
