// The library's exports, by the names the other programs look up.
#include "hotclaw.h"

#include "hook_library.h"

// C linkage keeps the names unmangled, so GetProcAddress finds "SETHOOK" as written, and default
// visibility keeps them exported even when the build hides other symbols.
#define HOTCLAW_EXPORT extern "C" __attribute__((visibility("default")))

using hotclaw::HookLibrary;

HOTCLAW_EXPORT int SETHOTKEY() { return HookLibrary::instance().setHotKey(); }

HOTCLAW_EXPORT WORD GETFOCUSWND() { return HookLibrary::instance().focusWindow().value; }

// The name is looked up in this library itself, so the hook procedure must be one of its exports,
// such as MSGKEYBOARDFUNC.
HOTCLAW_EXPORT int SETHOOK(int filterType, const char* procedureName) {
    return HookLibrary::instance().setHook(filterType, procedureName);
}

HOTCLAW_EXPORT LRESULT SENDCHAR(int code, WPARAM wParam, LPARAM lParam) {
    return HookLibrary::instance().sendChar(code, wParam, lParam);
}

HOTCLAW_EXPORT void ENABLESYDLL() { HookLibrary::instance().enable(); }

HOTCLAW_EXPORT BOOL CLEARHOOK(int filterType) { return HookLibrary::instance().clearHook(filterType); }

HOTCLAW_EXPORT void DISABLESYDLL() {}

HOTCLAW_EXPORT LRESULT MSGKEYBOARDFUNC(int code, WPARAM virtualKey, LPARAM keyData) {
    return HookLibrary::instance().keyboard(code, virtualKey, keyData);
}

HOTCLAW_EXPORT int PLAYKEY(UINT message, WPARAM virtualKey, int extended) {
    return HookLibrary::instance().playKey(message, virtualKey, extended);
}

// Points into the library's own string: copy or print it before another call changes the error.
HOTCLAW_EXPORT const char* HOOKERROR() { return HookLibrary::instance().lastError().c_str(); }
