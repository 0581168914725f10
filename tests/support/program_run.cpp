/*
 * Starts a child with its three standard streams tied to files, waits for it, then reads the
 * captured files back. Using files instead of pipes means a child with much output cannot block on
 * a reader that is still waiting for it to end. The outcome is filled in as the run proceeds, so
 * an early return leaves the defaults: not started, exit status -1.
 */
#include "program_run.h"

#include "temp_folder.h"
#include "wait_and_read.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

extern char** environ;

namespace quilltest {

// Takes the words by non-const reference because the list points into their own buffers; changing
// or destroying a word afterwards leaves its pointer dangling.
std::vector<char*> argumentPointers(std::vector<std::string>& words) {
    std::vector<char*> list;
    for (std::string& w : words) list.push_back(w.data());
    list.push_back(nullptr);
    return list;
}

std::string builtProgram(const std::string& name) { return std::string(QUILL_BIN_DIR) + "/" + name; }

ProgramOutcome runProgram(const std::string& program, const ProgramRun& how) {
    ProgramOutcome outcome;
    const TempFolder capture;
    if (capture.path().empty()) return outcome;
    const std::string in = capture.write("stdin", how.input);
    const std::string out = how.outputFile.empty() ? capture.file("stdout") : how.outputFile;
    const std::string err = capture.file("stderr");

    std::vector<std::string> words{program};
    words.insert(words.end(), how.args.begin(), how.args.end());
    std::vector<std::string> env;
    if (!how.ownEnvironment)
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), how.environment.begin(), how.environment.end());
    // words and env are complete by now; growing either one later could move the strings these
    // pointers refer to.
    std::vector<char*> argv = argumentPointers(words), envp = argumentPointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order added, so a relative outputFile is opened from our folder
    // before the child changes to its own. A relative program path, however, is looked up after
    // the change.
    if (!how.workFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, how.workFolder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return outcome;
    outcome.started = true;

    int wstatus = 0;
    if (how.timeoutMs <= 0) {
        ::waitpid(pid, &wstatus, 0);
    } else {
        const long deadline = nowMs() + how.timeoutMs;
        // With WNOHANG, zero means the child is still running, so it is polled about every 10 ms
        // until the deadline. After the kill, a blocking wait reaps it.
        while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
            if (nowMs() >= deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &wstatus, 0);
                outcome.timedOut = true;
                break;
            }
            sleepMs(10);
        }
    }
    // The child may exit by itself between the last poll and the kill; timedOut then still keeps
    // exitStatus at -1. A child that was killed reports signal 9, which shellStatus turns into
    // 137.
    if (WIFEXITED(wstatus) && !outcome.timedOut) outcome.exitStatus = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) outcome.signal = WTERMSIG(wstatus);
    if (how.outputFile.empty()) outcome.out = readFile(out);
    outcome.err = readFile(err);
    return outcome;
}

ProgramOutcome runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
    ProgramRun how;
    how.args = args;
    how.input = input;
    return runProgram(program, how);
}

}  // namespace quilltest
