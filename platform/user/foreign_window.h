// Windows of other programs as this process sees them: a window of the
// table that stands for the display's window and hands every message it is
// sent or posted to the display's desktop (on the headless display a
// simulation that records them). Internal to USER.
#pragma once

#include "window_record.h"

namespace platform::user {

// A top-level window of task `task` (not 0) with its class name and caption.
HWND createForeignWindow(ForeignId id, int task, const char* className, const char* caption, const RECT& where,
                         bool visible);
// Passes a message on to the display's window.
void deliverForeign(const WindowRecord& w, UINT message, WPARAM wParam, LPARAM lParam, bool sent);
LRESULT foreignWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::user
