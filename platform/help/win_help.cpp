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
    // A viewer on a display nobody sees could never be seen, nor closed.
    const std::vector<std::string> sameDesktop = platform::user::display().sameDesktopEnvironment();
    if (!platform::user::display().seen() || sameDesktop.empty()) return false;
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
    // The viewer shows itself on the desktop its caller uses.
    std::vector<std::string> replaced{"QUILLERY_CMDSHOW=", "DESKTOP_STARTUP_ID="};
    for (const std::string& v : sameDesktop) replaced.push_back(v.substr(0, v.find('=') + 1));
    auto isReplaced = [&](const char* entry) {
        for (const std::string& name : replaced)
            if (std::strncmp(entry, name.c_str(), name.size()) == 0) return true;
        return false;
    };
    std::vector<std::string> desktopVariables = sameDesktop;
    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e)
        if (!isReplaced(*e)) envp.push_back(*e);
    for (std::string& v : desktopVariables) envp.push_back(v.data());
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
