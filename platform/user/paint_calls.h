// USER: invalidation, painting and window device contexts.
#pragma once

#include "../win16_types.h"
#include "window_calls.h"

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase = FALSE;  // true when the background still has to be erased
    RECT rcPaint{};
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[16] = {};
};

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
void UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
void EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// The client area's DC, or with GetWindowDC the whole window's; what is drawn
// reaches the screen at ReleaseDC. GetDC(0) draws on the screen itself.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
