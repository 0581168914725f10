// The one reporting path for conditions that must not happen.
#pragma once

// Shows the internal-error message (module MSG, message 4) naming the source
// (for example "..\src\indx") and the line, then ends the program through
// CheckedFatalExit. Never returns.
[[noreturn]] void reportInternalError(const char* source, int line);
