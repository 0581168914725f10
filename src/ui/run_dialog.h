// Running a modal dialog from a template, and centring a window: the two
// small routines every modal dialog of the programs uses.
#pragma once

#include "platform/win16.h"

// Runs the dialog from the program's resources with DialogBoxParam and
// returns its result. A dialog that cannot be made is an internal error
// (the checked DialogBoxParam, line 75 of the checked calls).
int RunDialog(HWND parent, LPCSTR templateName, DLGPROC procedure, LPARAM parameter);
