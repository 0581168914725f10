// The resident hook tool: the old one is asked to end the way unhook does,
// the new one is started detached from the installer.
#pragma once

#include "hotclaw/hotclaw.h"
#include "platform/win16.h"

#include <string>

// Posts hotclaw::kHookReleaseMessage, the request unhook sends, to a
// running hook tool (found over the per-user peer sockets) and waits up to
// `waitMs` for its window to go. True when none runs (any more).
bool askHookToolToEnd(DWORD waitMs = 3000);

// Starts the program by its absolute path, with no arguments, in a session
// of its own and with no terminal input, so it outlives the installer. False
// when it cannot be started or ends with a failure at once.
bool startHookTool(const std::string& path);
