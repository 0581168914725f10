// USER: the message queue, sending and dispatching, timers.
#pragma once

#include "../win16_types.h"
#include "window_calls.h"

#include <functional>

struct MSG {
    HWND hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{};
};

using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

// Messages come out in the platform's order: posted messages, then input
// (keys and mouse), then paint, then timers; WM_QUIT once nothing posted is
// left. GetMessage waits, also for a started program to end.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostAppMessage(HANDLE task, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL InSendMessage();
DWORD GetMessageTime();
DWORD GetMessagePos();
BOOL WaitMessage();

// A window timer returns its id; a timer without a window gets a fresh one.
// 0 when the timer cannot be made.
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

namespace platform {
// The message wait watches this descriptor beside the display (a self-pipe
// its signal handlers write to, say): once it is readable, `woken` runs and
// GetMessage gives a WM_NULL, so a loop looks at its state without waking on
// a timer. One descriptor at a time; -1 stops watching.
void watchDescriptor(int fd, std::function<void()> woken);
}  // namespace platform
