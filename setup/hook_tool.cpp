#include "hook_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

// 1250 ms becomes 1 s and 250000000 ns. A signal may cut the sleep short, which only makes the
// next check come sooner.
void pause(long ms) {
    timespec delay{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&delay, nullptr);
}

}  // namespace

bool askHookToolToEnd(DWORD waitMs) {
    HWND tool = FindWindow(hotclaw::kHookToolClass, nullptr);
    if (!tool) return true;
    PostMessage(tool, hotclaw::kHookReleaseMessage, 0, 0);
    for (DWORD waited = 0; waited < waitMs; waited += 50) {
        if (!IsWindow(tool) || !FindWindow(hotclaw::kHookToolClass, nullptr)) return true;
        pause(50);
    }
    return false;
}

bool startHookTool(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // A session of its own: closing the installer's terminal does not end it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t reset;
    sigemptyset(&reset);
    // Ignored signals stay ignored across exec, so these two are put back to their defaults.
    sigaddset(&reset, SIGPIPE);
    sigaddset(&reset, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &reset);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    int error = posix_spawn(&child, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return false;
    // A tool that cannot run (a missing library, a display it cannot open)
    // ends at once; one that stays up has started.
    for (int waited = 0; waited < 500; waited += 25) {
        int status = 0;
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // No status can be had, so the child is taken as started.
        if (ended < 0) return true;
        pause(25);
    }
    return true;
}
