// Window handles are one process's own: what the hook library shares
// between programs is the display's id of a window (its X window id), turned
// back into a handle of whichever process asks.
#pragma once

#include "platform/win16_types.h"

#include <cstdint>

namespace hotclaw {

// The display's id of another program's window; 0 for our own windows and unknown handles.
std::uint32_t displayIdOf(HWND window);
// A handle of this process for the display's window; 0 when it has gone.
HWND windowOfDisplayId(std::uint32_t id);

}  // namespace hotclaw
