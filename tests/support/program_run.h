// Runs one program to its end the way the tests of several programs need it:
// an argument vector through posix_spawn, standard input from a string, its
// output and errors captured, an optional environment, working folder and
// time limit.
#pragma once

#include <string>
#include <vector>

namespace quilltest {

struct ProgramRun {
    std::vector<std::string> args;  // after the program's own name
    std::string input;              // its standard input
    bool ownEnvironment = false;    // true: only `environment`; false: ours plus `environment`
    std::vector<std::string> environment;
    std::string workFolder;  // empty: ours
    std::string outputFile;  // where its standard output goes; empty: captured in `out`
    int timeoutMs = 0;       // 0: waited for however long it takes; else killed after it
};

struct ProgramOutcome {
    bool started = false;
    int exitStatus = -1;  // -1 when it did not exit (a signal, the time limit)
    int signal = 0;       // the signal that ended it
    bool timedOut = false;
    std::string out;
    std::string err;

    // The exit status, or 128 plus the signal as a shell reports it.
    int shellStatus() const { return signal != 0 ? 128 + signal : exitStatus; }
};

// The program by path; safe to call from several threads at once.
ProgramOutcome runProgram(const std::string& program, const ProgramRun& how);
// The same with only arguments and standard input.
ProgramOutcome runProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = "");

// Pointers to the words, ended by a null pointer, as posix_spawn takes an
// argument vector or an environment; valid while the words are.
std::vector<char*> argumentPointers(std::vector<std::string>& words);

// The path of one of the programs this build made.
std::string builtProgram(const std::string& name);

}  // namespace quilltest
