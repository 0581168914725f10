// Running one of the converters beside the program and waiting for it to end
// while the program's windows go on being drawn.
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
    int startError = 0;  // LoadModule's code below 32
};

// Starts the program (a name beside the running program, made absolute) with
// the argument as its one argument and the show command; then runs the
// messages until that very child has ended. `disabled`, when given, takes
// no mouse or keyboard input meanwhile.
RunOutcome runAndWait(const char* program, const std::string& argument, UINT showCommand, HWND disabled = HWND());
