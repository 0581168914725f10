// Opening one database entry in a window of its own.
#pragma once

#include "platform/win16.h"

#include <string>

enum class EntryMode { Build, Edit, EditAtPreviousPosition };

// Shows the entry's description over the program; the main window has been
// hidden and is told UM_RELOAD_LIST when the entry's window closes.
// Gives the window, or 0 when it could not be made.
HWND openFunctionWindow(HWND mainWindow, std::string recordText, EntryMode mode);

// The record text an entry's window shows, empty for another window.
std::string functionWindowRecord(HWND window);
