// The program's message loop run by hand in the X11 tests: the display's
// input taken, translated and dispatched until a condition holds.
#pragma once

#include "platform/win16.h"

#include <chrono>
#include <functional>
#include <thread>

namespace quilltest {

inline void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline void pump() {
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Runs the loop until `done` holds or 5 s (a loaded machine) have passed.
inline bool pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        pump();
        if (done()) return true;
        sleepMs(10);
    }
    return false;
}

// Runs the loop for a while, for what must not happen (or must have settled).
inline void pumpFor(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
        pump();
        sleepMs(10);
    }
}

}  // namespace quilltest
