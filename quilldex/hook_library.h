// The keyboard-hook library, found at run time: the program goes on without
// it (no target window, no hot key) when it is absent, so it works and can be
// tested before the library is installed.
#pragma once

#include "platform/win16.h"

class HookLibrary {
public:
    // Loads "hotclaw.dll" (libhotclaw.so beside the program) and its exports.
    HookLibrary();
    ~HookLibrary();
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;

    bool loaded() const { return library_.value >= 32; }
    void disable();
    void enable();
    // The window that had the focus when the hot key was pressed, or 0.
    HWND focusWindow();
    // Makes the hook read the hot key again; false without the library.
    bool setHotKey();
    // Queues one key event for playback; false when not queued.
    bool playKey(UINT message, WPARAM virtualKey, bool extended);

private:
    // The library's exports: the focus window comes as a handle's value.
    using VoidProc = void (*)();
    using FocusProc = WORD (*)();
    using SetHotKeyProc = int (*)();
    using PlayKeyProc = int (*)(UINT, WPARAM, int);

    HINSTANCE library_{};
    VoidProc disable_ = nullptr;
    VoidProc enable_ = nullptr;
    FocusProc focusWindow_ = nullptr;
    SetHotKeyProc setHotKey_ = nullptr;
    PlayKeyProc playKey_ = nullptr;
};
