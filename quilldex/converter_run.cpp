#include "converter_run.h"

#include "core/path_helpers.h"
#include "platform/kernel/exec.h"
#include "platform/kernel/program_files.h"
#include "platform/kernel/spawn_attributes.h"
#include "platform/kernel/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// How long the wait looks at the converter's output between two looks at
// the message queue.
constexpr int kPollMs = 10;
// A box shows so much of the converter's words; the rest is on its standard error.
constexpr std::size_t kShownWords = 600;

class FileActions {
public:
    FileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    ~FileActions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    posix_spawn_file_actions_t* get() { return ok_ ? &actions_ : nullptr; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

// Whatever the pipe holds now, kept up to the limit; false once it is closed.
bool drain(int fd, std::string& output) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            const std::size_t room = RunOutcome::kMaxOutput - std::min(output.size(), RunOutcome::kMaxOutput);
            output.append(buffer, std::min(static_cast<std::size_t>(n), room));
            continue;
        }
        if (n == 0) return false;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
}

// The converter's words as a box shows them: CR LF lines, blank ends gone,
// shortened at a line end with "..." when too long.
std::string boxText(const std::string& words) {
    std::string text = words;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && (text[start] == '\n' || text[start] == '\r')) ++start;
    text.erase(0, start);
    if (text.size() > kShownWords) {
        std::size_t cut = text.rfind('\n', kShownWords);
        text.erase(cut == std::string::npos || cut == 0 ? kShownWords : cut);
        text += "\n...";
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') continue;
        if (c == '\n') out += "\r\n";
        else out += c;
    }
    return out;
}

}  // namespace

RunOutcome runAndWait(const char* program, const std::string& argument, UINT showCommand, HWND disabled) {
    RunOutcome outcome;
    // By absolute path: the program beside us, never one found elsewhere.
    std::string path = platform::localFileName(programPath(program));
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
        outcome.result = RunResult::NotStarted;
        outcome.startError = platform::startErrorCode(::access(path.c_str(), F_OK) == 0 ? EACCES : ENOENT);
        return outcome;
    }

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        outcome.result = RunResult::NotStarted;
        outcome.startError = platform::startErrorCode(ENOMEM);
        return outcome;
    }
    platform::UniqueFd readEnd(ends[0]), writeEnd(ends[1]);
    FileActions actions;
    if (posix_spawn_file_actions_t* a = actions.get()) {
        // No questions answered by a terminal nobody sees: its input is empty.
        posix_spawn_file_actions_addopen(a, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(a, writeEnd.get(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(a, writeEnd.get(), STDERR_FILENO);
    }

    std::string copy = argument;
    std::vector<char*> argv{path.data()};
    if (!copy.empty()) argv.push_back(copy.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = platform::childEnvironment(static_cast<int>(showCommand));
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    platform::SpawnAttributes attributes;
    pid_t child = 0;
    const int error = posix_spawn(&child, path.c_str(), actions.get(), attributes.get(), argv.data(), envp.data());
    writeEnd.close();
    if (error != 0) {
        outcome.result = RunResult::NotStarted;
        outcome.startError = platform::startErrorCode(error);
        return outcome;
    }

    bool wasEnabled = disabled && IsWindow(disabled) && IsWindowEnabled(disabled);
    if (wasEnabled) EnableWindow(disabled, FALSE);
    bool open = true;
    bool ended = false;
    int status = 0;
    auto look = [&] {
        if (open) open = drain(readEnd.get(), outcome.output);
        const pid_t got = ::waitpid(child, &status, WNOHANG);
        ended = got == child || (got < 0 && errno != EINTR);
    };
    // The loop waits for messages as the main loop does; a timer of its own
    // wakes it to read the converter's words and to see whether it has ended.
    const UINT timer = SetTimer(HWND(), 0, kPollMs, nullptr);
    while (!ended) {
        MSG message;
        if (!timer) {
            // No timer to wake for: the queue is looked at between short waits.
            if (!PeekMessage(&message, HWND(), 0, 0, PM_REMOVE)) {
                pollfd p{readEnd.get(), POLLIN, 0};
                ::poll(open ? &p : nullptr, open ? 1 : 0, kPollMs);
                look();
                continue;
            }
        } else if (!GetMessage(&message, HWND(), 0, 0)) {
            message.message = WM_QUIT;
        }
        if (message.message == WM_QUIT) {
            // The program is ending: the main loop must see the quit too.
            PostQuitMessage(static_cast<int>(message.wParam));
            outcome.result = RunResult::Quitting;
            break;
        }
        if (!(message.message == WM_TIMER && !message.hwnd && message.wParam == timer)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        look();
    }
    if (timer) KillTimer(HWND(), timer);
    if (ended) {
        // What it wrote last is in the pipe still.
        if (open) drain(readEnd.get(), outcome.output);
        if (WIFSIGNALED(status)) {
            outcome.exitStatus = -1;
            outcome.signal = WTERMSIG(status);
        } else {
            outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    if (wasEnabled && IsWindow(disabled)) EnableWindow(disabled, TRUE);
    return outcome;
}

ConverterReport converterReport(const char* program, const RunOutcome& outcome) {
    ConverterReport report;
    if (outcome.result != RunResult::Ended) return report;
    const std::string words = boxText(outcome.output);
    if (outcome.succeeded()) {
        if (words.empty()) return report;
        report.number = 17;
        report.argument = words;
        return report;
    }
    std::string name = program ? program : "";
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.erase(name.size() - 4);
    report.number = 18;
    report.argument = outcome.exitStatus < 0 ? name + " was ended by signal " + std::to_string(outcome.signal)
                                             : name + " ended with exit status " + std::to_string(outcome.exitStatus);
    report.argument += words.empty() ? "." : ":\r\n" + words;
    return report;
}
