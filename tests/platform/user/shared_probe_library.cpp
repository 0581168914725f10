// A library that calls the platform, loaded by the shared-platform test the
// way a hook library is loaded by a program: it must see the program's
// windows, its display and its context, not copies of its own.
#include "platform/context.h"
#include "platform/user/user_state.h"
#include "platform/win16.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT BOOL probeIsWindow(WORD window) { return IsWindow(HWND(window)); }

// Handles cross as their 16-bit values, the way C callers see them.
PROBE_EXPORT WORD probeFindWindow(const char* className) { return FindWindow(className, nullptr).value; }

PROBE_EXPORT const void* probeDisplay() { return &platform::user::display(); }

PROBE_EXPORT const void* probeContext() { return &platform::context(); }

static LRESULT probeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A window of the library's own class, for the program to find.
PROBE_EXPORT WORD probeMakeWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = probeProc;
    wc.lpszClassName = "ProbeLibraryWindow";
    if (!RegisterClass(&wc)) return 0;
    return CreateWindow("ProbeLibraryWindow", "from the library", WS_POPUP | WS_VISIBLE, 0, 0, 50, 40, HWND(),
                        HMENU(), HINSTANCE(), nullptr)
        .value;
}
