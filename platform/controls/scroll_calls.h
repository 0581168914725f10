// The scroll bar calls: ranges and positions of SCROLLBAR controls and of
// the bars of windows made with WS_VSCROLL or WS_HSCROLL.
#pragma once

#include "../win16_types.h"

int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
void SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum);
