// How a program ends after a fatal message, and the beep before a message.
#pragma once

// FatalAppExit(0, "Fatal Exit"): never returns.
[[noreturn]] void CheckedFatalExit();
// MessageBeep(-1).
void CheckedBeep();
