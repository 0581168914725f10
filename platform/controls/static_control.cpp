/*
 * Shows a label, icon, frame or filled rectangle, chosen by the type bits of the window style,
 * which paint reads afresh each time. handle keeps the font and icon handles and leaves the text
 * to the default window procedure. A new text or icon invalidates the window so that paint runs
 * again; a new font does so only when lParam asks.
 */
#include "static_control.h"

#include "../user/icon_calls.h"

#include <string>

namespace platform::controls {

StaticControl::StaticControl(HWND hwnd, const CREATESTRUCT& cs) : hwnd_(hwnd) {
    // The type is a number within the mask, not a set of flags, so it is compared whole. An icon
    // control's title names the icon to load.
    if ((static_cast<DWORD>(cs.style) & SS_TYPEMASK) == SS_ICON && cs.lpszName && cs.lpszName[0])
        icon_ = LoadIcon(cs.hInstance, cs.lpszName);
}

LRESULT CALLBACK StaticControl::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProc<StaticControl>(hwnd, message, wParam, lParam);
}

LRESULT StaticControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Lets mouse input pass to the window beneath, so the control takes no clicks.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_SETFONT:
        font_ = HFONT(HGDIOBJ(static_cast<WORD>(wParam)));
        if (lParam) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return font_.value;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd_, message, wParam, lParam);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return r;
    }
    case STM_SETICON: {
        // The old handle goes back to the sender, as nothing here frees it.
        HICON old = icon_;
        icon_ = HICON(static_cast<WORD>(wParam));
        InvalidateRect(hwnd_, nullptr, TRUE);
        return old.value;
    }
    case STM_GETICON: return icon_.value;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    default: return DefWindowProc(hwnd_, message, wParam, lParam);
    }
}

void StaticControl::paint(HDC dc) {
    RECT client;
    GetClientRect(hwnd_, &client);
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE));
    DWORD type = style & SS_TYPEMASK;
    // The shapes below take system colours and return before controlColors and the font are
    // needed.
    switch (type) {
    case SS_BLACKRECT: fillColor(dc, client, GetSysColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: fillColor(dc, client, GetSysColor(COLOR_BACKGROUND)); return;
    case SS_WHITERECT: fillColor(dc, client, GetSysColor(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: frameColor(dc, client, GetSysColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: frameColor(dc, client, GetSysColor(COLOR_BACKGROUND)); return;
    case SS_WHITEFRAME: frameColor(dc, client, GetSysColor(COLOR_WINDOW)); return;
    case SS_USERITEM: return;
    default: break;
    }
    HBRUSH background = controlColors(hwnd_, dc, CTLCOLOR_STATIC);
    if (type == SS_ICON) {
        FillRect(dc, &client, background);
        if (icon_) DrawIcon(dc, 0, 0, icon_);
        return;
    }
    FillRect(dc, &client, background);
    HGDIOBJ oldFont = SelectObject(dc, controlFont(font_));
    std::string text = windowString(hwnd_);
    UINT format = DT_EXPANDTABS;
    // Left, centred and right text wraps at words; the remaining types are drawn on a single line.
    if (type == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
    else if (type == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
    else if (type == SS_LEFT) format |= DT_WORDBREAK;
    else format |= DT_SINGLELINE;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    SetBkMode(dc, TRANSPARENT);
    // Set after controlColors, so that a text colour chosen there does not replace the grey.
    if (!IsWindowEnabled(hwnd_)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &client, format);
    SelectObject(dc, oldFont);
}

}  // namespace platform::controls
