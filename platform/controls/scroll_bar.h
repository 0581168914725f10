// Scroll bars: the SCROLLBAR control and the bars of windows made with
// WS_VSCROLL or WS_HSCROLL, with their ranges and positions, their look
// (arrows, a track, a thumb placed by 64-bit arithmetic so any range
// works) and the WM_VSCROLL / WM_HSCROLL messages a click sends.
#pragma once

#include "control_support.h"
#include "scroll_calls.h"

namespace platform::controls {

struct ScrollRange {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
};

// Draws a bar in `place` (coordinates of the DC).
void drawScrollBar(HDC dc, const RECT& place, bool vertical, const ScrollRange& range);
// The scroll code for a point on a bar; -1 on the thumb.
int scrollHit(const RECT& place, bool vertical, const ScrollRange& range, POINT at);
// The position a thumb dragged to `along` (x or y, as `place`) stands for.
int thumbPositionAt(const RECT& place, bool vertical, const ScrollRange& range, int along);
// A window's own bar: drawn with its frame, clicked through its frame; its
// thumb follows the mouse until the button is let go.
void paintWindowScrollBar(HWND hwnd, HDC windowDC, const RECT& place, bool vertical);
void clickWindowScrollBar(HWND hwnd, bool vertical, POINT screenPoint);

class ScrollBarControl : public WindowObject {
public:
    ScrollBarControl(HWND hwnd, const CREATESTRUCT& cs);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    ScrollRange range{0, 0, 0};

private:
    bool vertical() const;
    void send(WPARAM code, int position);

    HWND hwnd_;
    bool dragging_ = false;
    bool clicked_ = false;
};

// Forgets the ranges of a window's own bars when the window goes, so a later
// window given the same handle starts with fresh bars.
void windowBarsGone(HWND hwnd);

}  // namespace platform::controls
