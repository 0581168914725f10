// USER: activation, focus, capture, keyboard state, cursors.
#pragma once

#include "../win16_types.h"
#include "window_calls.h"

HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
// High bit set while the key is down, low bit toggled by each press.
int GetKeyState(int virtualKey);
int GetAsyncKeyState(int virtualKey);
UINT GetDoubleClickTime();
// Beyond the Win16 set: TRUE when the desktop refused the keys last typed
// into another program's window (it lets no program type into others, or
// withheld its permission from us), so they were lost.
BOOL IsTypingRefused();
void GetCursorPos(POINT* point);

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
int ShowCursor(BOOL show);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);

namespace platform {
// What a modal box does as it opens: the window holding the mouse capture
// gets WM_CANCELMODE and the capture ends.
void cancelMouseMode();
}  // namespace platform
