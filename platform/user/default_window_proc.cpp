// What a window does with a message its own procedure leaves alone.
#include "../controls/scroll_bar.h"
#include "../gdi/gdi.h"
#include "../menus/menu_frame.h"
#include "input_calls.h"
#include "message_calls.h"
#include "message_box.h"
#include "nonclient.h"
#include "paint_calls.h"
#include "system_metrics.h"
#include "user_state.h"

#include <cstring>

using namespace platform::user;

// Values up to 0xFFFF, null among them, are not addresses of text and must not be read as such.
static bool isRealString(LPARAM p) { return static_cast<std::uintptr_t>(p) > 0xFFFF; }

// Sets made when the brush was created here, in which case the caller has to delete it. A class's
// own brush comes back with made false and must be left alone. A background of COLOR_WINDOW + 1 is
// 6, which gives a new brush in system colour 5.
static HBRUSH classBrush(const WindowRecord& w, bool& made) {
    made = false;
    HBRUSH b = w.windowClass->info.hbrBackground;
    // (HBRUSH)(COLOR_x + 1) names a system colour.
    if (b.value >= 1 && b.value <= COLOR_ENDCOLORS + 1) {
        made = true;
        return CreateSolidBrush(GetSysColor(b.value - 1));
    }
    return b;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    UserState& s = state();
    if (LRESULT taken = 0; platform::menus::defaultMenuMessage(hwnd, message, wParam, lParam, taken)) return taken;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && isRealString(reinterpret_cast<LPARAM>(cs->lpszName))) w->text = cs->lpszName;
        if (w->surfaceId) display().setSurfaceTitle(w->surfaceId, w->text);
        return TRUE;
    }
    case WM_NCHITTEST: {
        RECT r = screenWindowRect(*w);
        POINT p{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))) - r.left,
                static_cast<short>(HIWORD(static_cast<DWORD>(lParam))) - r.top};
        return frameHitTest(*w, p);
    }
    case WM_NCPAINT: {
        HDC dc = frameDC(hwnd);
        if (!dc) return 0;
        if ((w = find(hwnd))) paintFrame(*w, dc, w->activeFrame);
        ReleaseDC(hwnd, dc);
        return 0;
    }
    case WM_NCACTIVATE:
        w->activeFrame = wParam != 0;
        if (hasCaption(w->style) || frameKind(w->style, w->exStyle) != FrameKind::None) sendNcPaint(*w);
        return TRUE;
    case WM_SETTEXT:
        w->text = isRealString(lParam) ? reinterpret_cast<const char*>(lParam) : "";
        if (w->surfaceId) display().setSurfaceTitle(w->surfaceId, w->text);
        if (hasCaption(w->style)) sendNcPaint(*w);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam) return 0;
        auto* buffer = reinterpret_cast<char*>(lParam);
        std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(wParam - 1));
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        bool made = false;
        HBRUSH brush = classBrush(*w, made);
        if (!brush) return 0;
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(HDC(wParam), &client, brush);
        if (made) DeleteObject(brush);
        return 1;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            if (w->windowClass->info.style & CS_NOCLOSE) return 0;
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_KEYMENU:
            // No menu answers the letter.
            if (lParam != 0 && lParam != ' ') MessageBeep(0);
            return 0;
        default: return 0;
        }
    case WM_SYSKEYDOWN: {
        s.sysKeyDefaulted = true;
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) {
            HWND top = topLevelOf(hwnd);
            WindowRecord* t = find(top);
            if (t && (t->style & WS_SYSMENU)) SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    }
    case WM_SYSCHAR:
        // After an Alt+letter the program handled itself, the letter is not
        // a menu key to complain about.
        if (!s.sysKeyDefaulted) return 0;
        if (wParam == VK_ESCAPE || wParam == 13) return 0;
        SendMessage(topLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_ACTIVATE:
        if (wParam != WA_INACTIVE && !HIWORD(static_cast<DWORD>(lParam))) SetFocus(hwnd);
        return 0;
    case WM_MOUSEWHEEL:
        // A window that does not scroll hands the wheel to the one around it.
        if ((w->style & WS_CHILD) && w->parent) return SendMessage(w->parent, WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    case WM_MOUSEACTIVATE:
        if ((w->style & WS_CHILD) && w->parent) {
            LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR:
        if ((w->style & WS_CHILD) && w->parent && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (LOWORD(static_cast<DWORD>(lParam)) == HTCLIENT) {
            if ((w = find(hwnd)) && w->windowClass->info.hCursor) SetCursor(w->windowClass->info.hCursor);
            return TRUE;
        }
        SetCursor(LoadCursor(HINSTANCE(), IDC_ARROW));
        return FALSE;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // A click on the window's own scroll bar becomes WM_VSCROLL or WM_HSCROLL;
        // the second of two quick ones too, so each click of an arrow moves.
        if (wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL)) {
            POINT at{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                     static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))};
            platform::controls::clickWindowScrollBar(hwnd, wParam == static_cast<WPARAM>(HTVSCROLL), at);
            return 0;
        }
        // Only a window of its own moves or sizes: the caption of a top-level
        // window, or a thick frame's edges.
        if (!(w->style & WS_CHILD) && !(w->style & WS_MAXIMIZE)) {
            POINT at{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                     static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))};
            LRESULT hit = static_cast<LRESULT>(wParam);
            bool sizing = hit >= HTLEFT && hit <= HTBOTTOMRIGHT && (w->style & WS_THICKFRAME);
            if (message == WM_NCLBUTTONDOWN && (hit == HTCAPTION || sizing)) beginFrameDrag(hwnd, hit, at);
        }
        if (message == WM_NCLBUTTONDBLCLK && wParam == static_cast<WPARAM>(HTSYSMENU) && (w->style & WS_SYSMENU))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_CANCELMODE:
        if (s.capture == hwnd) ReleaseCapture();
        return 0;
    case WM_CTLCOLOR: {
        HDC dc = HDC(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return static_cast<LRESULT>(GetStockObject(WHITE_BRUSH).value);
    }
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    default: return 0;
    }
}
