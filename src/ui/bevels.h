// The 3-D drawing primitives in the fixed gray palette: dark gray
// RGB(128,128,128), light gray RGB(192,192,192), white and black. Each draws
// with hairlines (one pixel at 96 dpi, whole pixels more on a scaled desktop), puts back the pen it replaced and deletes the pens it
// made. Rectangles are (left, top, right, bottom) with right and bottom
// outside, as everywhere in GDI.
#pragma once

#include "platform/win16.h"

inline constexpr COLORREF kDarkGray = RGB(128, 128, 128);
inline constexpr COLORREF kLightGray = RGB(192, 192, 192);

// A two-pixel sunken frame just outside the rectangle.
void DrawSunkenFrame(HDC dc, int left, int top, int right, int bottom);
// A one-pixel bevel around the rectangle (outside) or on its outermost pixels.
void DrawBevel(HDC dc, int left, int top, int right, int bottom, bool sunken, bool outside);
// A horizontal or vertical etched line: dark gray with white beside it.
// Any other line is an internal error.
void DrawEtchedLine(HDC dc, int x1, int y1, int x2, int y2);
// A box filled with `fill`, sunken-framed, sized to the text (length 0 = the
// whole string) and `height` high, the text inside in the current text
// colour. Returns MAKELONG(width, height) and fills `box`.
DWORD DrawLabelBox(HDC dc, int x, int y, LPCSTR text, int length, int height, COLORREF fill, RECT* box);
