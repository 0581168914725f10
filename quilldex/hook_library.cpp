/*
 * Binds five exports by name once, in the constructor; each wrapper then tests its own pointer
 * before the call, so a missing library and a single missing export both end in a no-op, false or
 * a null window.
 */
#include "hook_library.h"

namespace {
template <class Proc>
Proc find(HINSTANCE library, const char* name) {
    return reinterpret_cast<Proc>(GetProcAddress(library, name));
}
}  // namespace

HookLibrary::HookLibrary() {
    library_ = LoadLibrary("hotclaw.dll");
    if (!loaded()) {
        // A failed load leaves an error code below 32 here, not a handle. Zeroing it drops the
        // code, and the export pointers keep their null defaults.
        library_ = HINSTANCE();
        return;
    }
    disable_ = find<VoidProc>(library_, "DISABLESYDLL");
    enable_ = find<VoidProc>(library_, "ENABLESYDLL");
    focusWindow_ = find<FocusProc>(library_, "GETFOCUSWND");
    setHotKey_ = find<SetHotKeyProc>(library_, "SETHOTKEY");
    playKey_ = find<PlayKeyProc>(library_, "PLAYKEY");
}

HookLibrary::~HookLibrary() {
    if (loaded()) FreeLibrary(library_);
}

void HookLibrary::disable() {
    if (disable_) disable_();
}

void HookLibrary::enable() {
    if (enable_) enable_();
}

HWND HookLibrary::focusWindow() {
    HWND window = focusWindow_ ? HWND(focusWindow_()) : HWND();
    // A window that has gone since the hot key is no target.
    return window && IsWindow(window) ? window : HWND();
}

bool HookLibrary::setHotKey() { return setHotKey_ && setHotKey_() != 0; }

bool HookLibrary::playKey(UINT message, WPARAM virtualKey, bool extended) {
    return playKey_ && playKey_(message, virtualKey, extended ? 1 : 0) != 0;
}
