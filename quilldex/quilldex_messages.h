// The private window messages between the program's windows and from the
// hook library.
#pragma once

#include "platform/win16.h"

inline constexpr UINT kUmRaise = WM_USER;            // bring the program's windows to the top
inline constexpr UINT kUmReloadList = WM_USER + 1;   // refill the lookup list and show it again
inline constexpr UINT kUmColorsDone = WM_USER + 2;   // the colour window is closing
inline constexpr UINT kUmEditEntry = WM_USER + 3;    // reopen the entry for editing
inline constexpr UINT kUmShowTip = WM_USER + 4;      // a dialog shows its tip once on screen

inline constexpr int kLookupComboId = 100;
