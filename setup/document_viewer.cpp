#include "document_viewer.h"

#include "platform/kernel/exec.h"
#include "platform/kernel/spawn_attributes.h"
#include "platform/win16.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

DocumentViewer::~DocumentViewer() {
    // Left running only when the installer itself is ending; it is the user's
    // window then, and is collected if it has ended already.
    if (child_ > 0) waitpid(child_, nullptr, WNOHANG);
}

bool DocumentViewer::start(const std::string& program, const std::string& document) {
    if (child_ > 0 || program.empty() || program[0] != '/') return false;
    std::vector<std::string> arguments = {program, "--text", document};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The display is the one this session gives every program; only how the
    // window first shows is ours to say.
    std::vector<std::string> environment = platform::childEnvironment(SW_SHOWMAXIMIZED);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    platform::SpawnAttributes attributes;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, attributes.get(), argv.data(), envp.data()) != 0) return false;
    child_ = pid;
    endedWell_ = false;
    return true;
}

bool DocumentViewer::running() {
    if (child_ <= 0) return false;
    int status = 0;
    pid_t ended = waitpid(child_, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR)) return true;
    endedWell_ = ended == child_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    child_ = -1;
    return false;
}
