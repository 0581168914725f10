// Ending a program on a fatal condition.
#pragma once

#include "../win16_types.h"

#include <functional>

// Writes "Fatal Exit" and the text to standard error (or shows it where a
// display is open) and ends the process with a non-zero status.
[[noreturn]] void FatalAppExit(UINT action, LPCSTR message);

namespace platform {
// The exit status of a program ended by FatalAppExit.
inline constexpr int kFatalExitStatus = 3;

// Test seam: while set, FatalAppExit calls this instead of ending the process.
// The observer must not return normally (throw from a test, or exit).
using FatalExitObserver = std::function<void(UINT action, const char* message)>;
void setFatalExitObserver(FatalExitObserver observer);
}  // namespace platform
