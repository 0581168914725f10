// Window handles are one process's own: what our programs share of another
// program's window is the desktop's id of it, turned back into a handle of
// whichever process asks.
#pragma once

#include "../win16_types.h"

#include <cstdint>

namespace platform {

// The desktop's id of another program's window; 0 for our own windows and unknown handles.
std::uint32_t desktopIdOfWindow(HWND window);
// A handle of this process for the desktop's window; 0 when it has gone.
HWND windowOfDesktopId(std::uint32_t id);

}  // namespace platform
