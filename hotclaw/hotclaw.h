// What the programs that load the hook library (libhotclaw.so, the
// platform's "hotclaw.dll") need to know of it: its exports, found by name
// with GetProcAddress, and how the hook tool is reached.
//
//   HINSTANCE lib = LoadLibrary("hotclaw.dll");
//   auto setHotKey = reinterpret_cast<hotclaw::SetHotKeyProc>(GetProcAddress(lib, "SETHOTKEY"));
//   if (setHotKey && !setHotKey()) ... the hook tool could not grab the new key ...
#pragma once

#include "platform/win16_types.h"

extern "C" {
// Re-reads the hot key from quilldex.ini. In the hook tool it grabs the new
// key before it lets the old one go; elsewhere it asks the running hook tool
// to. 1 when the hook holds the key the file names (or no hook tool runs),
// 0 when the new key cannot be had: the hook then keeps the old one.
int SETHOTKEY();
// The window that had the focus when the hot key last started the main
// program, as the value of a handle of the calling process (HWND(value));
// 0 when none, or when it has gone.
WORD GETFOCUSWND();
// Installs the named procedure of this library as the hook of that type and
// grabs the hot key. Nonzero on success.
int SETHOOK(int filterType, const char* procedureName);
// The journal-playback procedure.
LRESULT SENDCHAR(int code, WPARAM wParam, LPARAM lParam);
// The main program's end: the remembered focus window is cleared.
void ENABLESYDLL();
// Removes the hook of that type and lets the hot key go.
BOOL CLEARHOOK(int filterType);
// The main program's start; changes nothing the hook uses.
void DISABLESYDLL();
// The keyboard hook procedure.
LRESULT MSGKEYBOARDFUNC(int code, WPARAM virtualKey, LPARAM keyData);
// Queues one key event (WM_KEYDOWN or WM_KEYUP) to be played as typed:
// 1 when it is queued, 0 when it is lost (the queue is full, or playing
// could not begin).
int PLAYKEY(UINT message, WPARAM virtualKey, int extended);
// Why the last SETHOOK or SETHOTKEY of this process failed ("" when it did not).
const char* HOOKERROR();
}

namespace hotclaw {

using SetHotKeyProc = int (*)();
using GetFocusWndProc = WORD (*)();
using SetHookProc = int (*)(int, const char*);
using EnableProc = void (*)();
using ClearHookProc = BOOL (*)(int);
using PlayKeyProc = int (*)(UINT, WPARAM, int);
using HookErrorProc = const char* (*)();

// The hook tool's hidden window, found by our programs with FindWindow, and
// what it is sent or posted: let the hook go and end (result 1; the
// installer posts it too), and re-read the hot key (result 1, or 0 when the
// new key could not be grabbed).
inline constexpr const char* kHookToolClass = "quillhook";
inline constexpr UINT kHookReleaseMessage = 0x0400 + 16;
inline constexpr UINT kHookReloadMessage = 0x0400 + 17;
// Posted by `hook --pressed`, which GNOME runs for our custom shortcut: the
// hot key was pressed. The desktop part takes it before the window does.
inline constexpr UINT kHookPressedMessage = 0x0400 + 18;
// Sent with a desktop id in lParam: 1 when it is still the window that had
// the focus at the hot key, 0 when that window has gone (its id may name
// another program's window by now). The hook tool has watched the window
// since the hot key; a program started later cannot tell by itself.
inline constexpr UINT kHookFocusCheckMessage = 0x0400 + 19;

// The main program's window and the message that raises it.
inline constexpr const char* kMainWindowClass = "quilldex";
inline constexpr UINT kRaiseMessage = 0x0400;

}  // namespace hotclaw
