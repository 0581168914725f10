// The resident hook tool: the old one is asked to end the way unhook does,
// the new one is started detached from the installer.
#pragma once

#include "platform/win16.h"

#include <string>

// The hook tool's hidden window, found over the per-user peer sockets, and
// the message that asks it to let the hook go and end (the hook library's
// kHookToolClass and kHookReleaseMessage). Both belong to the hook tool:
// until its header can be included here, these two lines repeat its choice
// and change with it.
inline constexpr const char* kHookToolClass = "quillhook";
inline constexpr UINT kHookToolEndMessage = WM_USER + 0x21;

// Posts the end message to a running hook tool and waits up to `waitMs`
// for its window to go. True when none runs (any more).
bool askHookToolToEnd(DWORD waitMs = 3000);

// Starts the program by its absolute path, with no arguments, in a session
// of its own and with no terminal input, so it outlives the installer. False
// when it cannot be started or ends with a failure at once.
bool startHookTool(const std::string& path);
