// USER: hooks. A keyboard hook sees each key press and release before any
// window does and may take the key; a journal-playback hook hands the
// platform key events to play as if the keyboard made them.
//
// On the X11 display a keyboard hook sees other programs' keys only for the
// keys registered with platform::registerHookKey (grabbed from every
// program, in the manner of a hot key); it sees every key typed into our own
// windows on any display.
#pragma once

#include "../win16_types.h"

#include <string>

using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

inline constexpr int WH_JOURNALPLAYBACK = 1;
inline constexpr int WH_KEYBOARD = 2;
inline constexpr int HC_ACTION = 0;
inline constexpr int HC_GETNEXT = 1;
inline constexpr int HC_SKIP = 2;
inline constexpr int HC_NOREMOVE = 3;

// One event of a journal: for keys, paramL holds the virtual key in its low
// byte and the scan code in its high byte, paramH the repeat count with bit
// 15 for an extended key.
struct EVENTMSG {
    UINT message = 0;
    UINT paramL = 0;
    UINT paramH = 0;
    DWORD time = 0;
};

// The handle of the hook now installed (0 on failure); DefHookProc with it
// calls the hooks installed before this one.
HHOOK SetWindowsHook(int filterType, HOOKPROC proc);
BOOL UnhookWindowsHook(int filterType, HOOKPROC proc);
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* hook);

HHOOK SetWindowsHookEx(int filterType, HOOKPROC proc, HINSTANCE instance, HANDLE task);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

namespace platform {

enum : unsigned { HookKeyShift = 1, HookKeyControl = 2, HookKeyAlt = 4 };
// A key the keyboard hooks get from every program, pressed with exactly
// these modifiers (any lock keys aside). False, with the reason, when the
// display cannot give it (another program holds it, the keyboard lacks it).
bool registerHookKey(WORD virtualKey, unsigned modifiers, std::string& why);
void unregisterHookKey(WORD virtualKey, unsigned modifiers);

}  // namespace platform

namespace platform::user {

// Runs the keyboard hooks for a key; true when one of them took it.
bool keyboardHookTakes(WORD virtualKey, LPARAM keyData);
// Plays what an installed journal-playback hook has ready.
void playJournal();

}  // namespace platform::user
