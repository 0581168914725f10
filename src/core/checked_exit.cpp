/*
 * Thin wrappers that fix the arguments of two Windows calls.
 */
#include "checked_exit.h"

#include "platform/kernel/fatal.h"
#include "platform/kernel/message_box.h"

void CheckedFatalExit() { FatalAppExit(0, "Fatal Exit"); }

void CheckedBeep() { MessageBeep(static_cast<UINT>(-1)); }
