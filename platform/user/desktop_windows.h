// Windows of other programs on the X11 display as handles of this process:
// the one holding the keyboard when none of ours does, whether one still
// exists, and activating one at the user's request. On other displays
// nothing is found and every such window lives on. Internal to USER.
#pragma once

#include "window_record.h"

namespace platform::user {

// The other program's window with the keyboard focus (its client window),
// 0 when it is one of ours or there is none.
HWND focusedDesktopWindow();
// False once the display's window has gone.
bool desktopWindowExists(const WindowRecord& w);
// False once the window the handle was made for has gone, also while a later
// window of another program has been given its display id.
bool isCurrentDesktopWindow(const WindowRecord& w);
// Gives the window the keyboard through the window manager, with the time of
// the hot key that asked for it where we saw one.
void activateDesktopWindow(const WindowRecord& w);

// The program raising its own top-level window while another program has
// the keyboard: asks the window manager for the focus with the user's time
// (the hot key's, as told), so focus-stealing prevention lets it through.
void raiseOwnWindow(const WindowRecord& top);

}  // namespace platform::user
