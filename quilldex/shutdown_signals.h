// Ending as a close does when the system asks (SIGTERM, SIGHUP, SIGINT) or
// the X display goes away, so the database is flushed and the settings are
// written instead of being lost.
#pragma once

#include "platform/win16.h"

#include <functional>

class ShutdownSignals {
public:
    // The window is sent WM_CLOSE when a signal comes; `emergency` runs when
    // the display is lost, after which the program ends with status 0.
    ShutdownSignals(HWND window, std::function<void()> emergency);
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

    // Reads what the signals left and closes the window if one came; true then.
    bool takeSignal();
    int wakeDescriptor() const { return pipe_[0]; }

private:
    HWND window_;
    std::function<void()> emergency_;
    int pipe_[2] = {-1, -1};
};
