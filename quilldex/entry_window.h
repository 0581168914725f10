// The program's way into an entry's window, for those that open one without
// needing the window itself: the mode it opens in, and the call that opens it.
#pragma once

#include "entry_mode.h"

#include "platform/win16.h"

#include <string>

// Shows the entry's description over the program; the main window has been
// hidden and hears UM_RELOAD_LIST (or UM_EDIT_ENTRY) when the window closes
// without sending a call. Gives the window, or 0 when it could not be made.
HWND openFunctionWindow(HWND mainWindow, std::string recordText, EntryMode mode);
