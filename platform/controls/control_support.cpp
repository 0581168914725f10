/*
 * Helpers shared by the controls' code: they send WM_COMMAND and WM_CTLCOLOR to the parent,
 * measure a font and draw simple shapes. The brushes and the device context made here are deleted
 * before the helper returns, so no state is kept between calls. A brush from controlColors is the
 * parent's or a stock one, so the caller doesn't delete it.
 */
#include "control_support.h"

#include <algorithm>

namespace platform::controls {

void notifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)), MAKELPARAM(control.value, code));
}

HBRUSH controlColors(HWND control, HDC dc, WORD kind) {
    HWND parent = GetParent(control);
    HWND asked = parent ? parent : control;
    LRESULT r = SendMessage(asked, WM_CTLCOLOR, static_cast<WPARAM>(dc.value), MAKELPARAM(control.value, kind));
    HBRUSH brush(static_cast<WORD>(r));
    // Without a brush the default procedure is run for the colours it may set in dc; its answer is
    // dropped and the stock white brush used.
    if (!brush) {
        DefWindowProc(asked, WM_CTLCOLOR, static_cast<WPARAM>(dc.value), MAKELPARAM(control.value, kind));
        brush = HBRUSH(GetStockObject(WHITE_BRUSH));
    }
    return brush;
}

HFONT controlFont(HFONT given) { return given ? given : HFONT(GetStockObject(SYSTEM_FONT)); }

int hairline() { return std::max(1, GetSystemMetrics(SM_CXBORDER)); }

int fontLineHeight(HFONT font) {
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ old = SelectObject(dc, controlFont(font));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Callers divide by this height (fitHeight does so unguarded), so a failed measurement gives
    // 16 instead of 0.
    return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

std::string windowString(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    int got = GetWindowText(hwnd, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(std::max(0, got)));
    return s;
}

void drawFocusRect(HDC dc, const RECT& r) {
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(dc, x, r.top, RGB(0, 0, 0));
        SetPixel(dc, x, r.bottom - 1, RGB(0, 0, 0));
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(dc, r.left, y, RGB(0, 0, 0));
        SetPixel(dc, r.right - 1, y, RGB(0, 0, 0));
    }
}

void fillColor(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void frameColor(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

}  // namespace platform::controls
