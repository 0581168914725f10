// A top-level window that holds controls under test and writes down the
// notifications they send it.
#pragma once

#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include <vector>

struct Notification {
    int id = 0;
    WORD code = 0;
    bool operator==(const Notification&) const = default;
};

class ControlParent {
public:
    ControlParent();
    ~ControlParent();
    ControlParent(const ControlParent&) = delete;
    ControlParent& operator=(const ControlParent&) = delete;

    HWND window() const { return window_; }
    HWND add(const char* className, const char* text, DWORD style, RECT where, int id);
    std::vector<Notification> notifications;
    std::vector<WORD> codesOf(int id) const;
    // The screen point at the middle (or a given offset) of a control.
    static POINT at(HWND control, int dx = -1, int dy = -1);

private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_;
};
