// The frame of a window in the 3.1 look: its size for each style, where a
// point falls on it, and drawing it. Internal to USER.
#pragma once

#include "window_record.h"

namespace platform::user {

struct FrameInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

enum class FrameKind { None, Border, Dialog, Thick };

FrameKind frameKind(DWORD style, DWORD exStyle);
int frameWidth(FrameKind kind);
bool hasCaption(DWORD style);
// Space between the window rectangle and its client area.
FrameInsets frameInsets(DWORD style, DWORD exStyle);
// WM_NCHITTEST for a point given relative to the window's top left corner.
LRESULT frameHitTest(const WindowRecord& w, POINT inWindow);
// Draws border, caption, system menu box and scroll bar places on the DC of
// the whole window.
void paintFrame(const WindowRecord& w, HDC windowDC, bool active);

}  // namespace platform::user
