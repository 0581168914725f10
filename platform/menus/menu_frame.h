// The menu bar in a window's frame, as the window core asks for it: its
// height, where it lies, drawing it, and what the default window procedure
// does with the mouse and keys that open it. Internal to the platform.
#pragma once

#include "../user/window_record.h"

namespace platform::menus {

// The class of the windows that show open pop-up menus.
inline constexpr const char* kPopupMenuClass = "#32768";

// The rows the bar takes under the caption; 0 for a child or a window without a menu.
int menuBarHeight(const user::WindowRecord& w);
// The bar's place in window coordinates (its bottom line included).
RECT barRectInWindow(const user::WindowRecord& w);
void paintMenuBar(const user::WindowRecord& w, HDC windowDC);
// DefWindowProc's share for menus: a press on the bar, Alt alone, F10, Alt
// with a letter; true when the message was taken, with its result.
bool defaultMenuMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Before an accelerator's command goes out: when the window's menu holds
// the command, the program is told as if the menu opened (WM_INITMENU, and
// WM_INITMENUPOPUP for the pop-up holding it), and a grayed or disabled item
// keeps the command back (false).
bool acceleratorCommandAllowed(HWND hwnd, UINT command);

// A window going takes its menu bar and its system menu with it.
void windowGone(HWND hwnd);

}  // namespace platform::menus
