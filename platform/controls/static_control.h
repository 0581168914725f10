// The STATIC class: text left, centred or right, icons, frames and filled
// rectangles.
#pragma once

#include "control_support.h"

namespace platform::controls {

class StaticControl : public WindowObject {
public:
    StaticControl(HWND hwnd, const CREATESTRUCT& cs);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void paint(HDC dc);

    HWND hwnd_;
    HFONT font_;
    HICON icon_;
};

}  // namespace platform::controls
