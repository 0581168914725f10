// A window's system menu: the pop-up of its system-menu box, one copy per
// window made on first use, its items grayed to fit the window's state.
// Internal to the menus.
#pragma once

#include "../win16_types.h"

namespace platform::menus {

// The window's system menu, made if it has none; 0 for a window without WS_SYSMENU.
HMENU systemMenuOf(HWND hwnd);
// Grays what the window cannot do now (restore a normal window, maximise a maximised one ...).
void refreshSystemMenu(HWND hwnd, HMENU menu);
// The system-menu box in screen coordinates; empty when the window has none.
RECT systemBoxOnScreen(HWND hwnd);

}  // namespace platform::menus
