// Windows of other programs as this process sees them. On the headless
// display they are simulations that record what they are sent or posted, so
// that typing into an editor can be tested; a real display makes them stand
// for the other programs' windows. Internal to USER.
#pragma once

#include "window_record.h"

namespace platform::user {

// A top-level window of task `task` (not 0) with its class name and caption.
HWND createForeignWindow(int task, const char* className, const char* caption, const RECT& where, bool visible);
LRESULT foreignWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::user
