/*
 * Halves the screen space left over on each axis, so a window larger than the screen gets a
 * negative origin and overhangs both sides.
 */
#include "centre_window.h"

#include "screen_metrics.h"

void CentreWindow(HWND window, int offsetLines) {
    RECT r;
    GetWindowRect(window, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    int shift = offsetLines * CharHeight();
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2 + shift;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2 + shift;
    MoveWindow(window, x, y, width, height, FALSE);
}
