// Running one of the converters beside the program and waiting for it to end
// while the program's windows go on being drawn. The converters have no
// window: what they tell the user they write on standard error, which is
// collected here with their exit status so that the program can show it.
#pragma once

#include "platform/win16.h"

#include <string>

enum class RunResult {
    Ended,       // the program ran and has ended
    NotStarted,  // it could not be started; startError says why
    Quitting,    // WM_QUIT came while it ran; it is posted again for the main loop
};

struct RunOutcome {
    RunResult result = RunResult::Ended;
    int startError = 0;  // the platform's start error code below 32 (2 file not found, 5 access denied, ...)
    int exitStatus = 0;  // when Ended: its exit status, or -1 when a signal ended it
    int signal = 0;      // that signal
    std::string output;  // what it wrote on standard output and standard error, at most kMaxOutput bytes

    static constexpr std::size_t kMaxOutput = 64 * 1024;
    bool succeeded() const { return result == RunResult::Ended && exitStatus == 0; }
};

// Starts the program (a name beside the running program, made absolute) with
// the argument as its one argument and the show command, its input empty;
// then runs the messages until that very child has ended. `disabled`, when
// given, takes no mouse or keyboard input meanwhile.
[[nodiscard]] RunOutcome runAndWait(const char* program, const std::string& argument, UINT showCommand, HWND disabled = HWND());

// What the user is told of a run that ended: the message number of the
// QUILLDEX module (17: finished, 18: failed; 0: nothing to tell) and its one
// argument, the converter's own words (CR LF lines, shortened to fit a box),
// for a failure after how it ended.
struct ConverterReport {
    int number = 0;
    std::string argument;
};
[[nodiscard]] ConverterReport converterReport(const char* program, const RunOutcome& outcome);
