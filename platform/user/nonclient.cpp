/*
 * Works out how much room a window's border, caption and scroll bars take, tells which part a
 * point falls on, and draws those parts. The style bits first become a FrameKind, which gives the
 * border width, and frameInsets adds the caption and scroll bar sizes to it. Hit test and painting
 * both start from these insets and add the menu bar's height themselves, so a change in one has to
 * be matched in the other. Nothing is kept between calls.
 */
#include "nonclient.h"

#include "../controls/scroll_bar.h"

#include "../menus/menu_frame.h"

#include "../gdi/gdi.h"
#include "system_metrics.h"

namespace platform::user {

// The tests go from the strongest style to the weakest, so a sizing border wins over the other
// bits. WS_CAPTION is WS_BORDER and WS_DLGFRAME together; the second test wants WS_DLGFRAME
// without WS_BORDER, so a captioned window with neither sizing nor dialog frame falls through to
// Border.
FrameKind frameKind(DWORD style, DWORD exStyle) {
    if (style & WS_THICKFRAME) return FrameKind::Thick;
    if ((exStyle & WS_EX_DLGMODALFRAME) || ((style & WS_CAPTION) == WS_DLGFRAME)) return FrameKind::Dialog;
    if (style & WS_BORDER) return FrameKind::Border;
    return FrameKind::None;
}

int frameWidth(FrameKind kind) {
    switch (kind) {
    case FrameKind::Thick: return GetSystemMetrics(SM_CXFRAME);
    case FrameKind::Dialog: return GetSystemMetrics(SM_CXDLGFRAME);
    case FrameKind::Border: return GetSystemMetrics(SM_CXBORDER);
    case FrameKind::None: return 0;
    }
    return 0;
}

bool hasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// The caption's rows, its bottom separator line included, below the frame.
static int captionRows() { return GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER); }

// A sizable window with caption and vertical scroll bar starts with 4 on each side, then gets 20 -
// 1 = 19 more on top and 17 more on the right: left 4, top 23, right 21, bottom 4. The menu bar is
// not included; callers that need it add its height to top.
FrameInsets frameInsets(DWORD style, DWORD exStyle) {
    int f = frameWidth(frameKind(style, exStyle));
    FrameInsets in{f, f, f, f};
    if (hasCaption(style)) in.top += captionRows();
    if (style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return in;
}

// The order of the tests matters: the client area goes first, then the outer border, then caption,
// menu and scroll bars. The later tests check one edge only and rely on the earlier ones having
// ruled out the rest.
LRESULT frameHitTest(const WindowRecord& w, POINT p) {
    int width = w.rect.right - w.rect.left;
    int height = w.rect.bottom - w.rect.top;
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return HTNOWHERE;
    FrameInsets in = frameInsets(w.style, w.exStyle);
    int menuRows = menus::menuBarHeight(w);
    in.top += menuRows;
    if (p.x >= in.left && p.y >= in.top && p.x < width - in.right && p.y < height - in.bottom) return HTCLIENT;
    FrameKind kind = frameKind(w.style, w.exStyle);
    int f = frameWidth(kind);
    if (p.x < f || p.y < f || p.x >= width - f || p.y >= height - f) {
        if (kind != FrameKind::Thick) return HTBORDER;
        // Corners reach 20 pixels along each edge, but only within the border itself. In a window
        // 200 by 200, the point (10, 2) gives HTTOPLEFT, while (50, 2) is past the corner and
        // gives HTTOP.
        int corner = GetSystemMetrics(SM_CYCAPTION);
        bool left = p.x < corner, right = p.x >= width - corner;
        bool top = p.y < corner, bottom = p.y >= height - corner;
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (p.x < f) return HTLEFT;
        if (p.x >= width - f) return HTRIGHT;
        if (p.y < f) return HTTOP;
        return HTBOTTOM;
    }
    if (hasCaption(w.style) && p.y < f + captionRows()) {
        if ((w.style & WS_SYSMENU) && p.x < f + GetSystemMetrics(SM_CXSIZE)) return HTSYSMENU;
        return HTCAPTION;
    }
    if (menuRows && p.y < in.top) return HTMENU;
    // With both scroll bars, the square where they would meet passes this test as well as the next
    // one, and so counts as HTVSCROLL.
    if ((w.style & WS_VSCROLL) && p.x >= width - in.right) return HTVSCROLL;
    if ((w.style & WS_HSCROLL) && p.y >= height - in.bottom) return HTHSCROLL;
    return HTBORDER;
}

static void fill(HDC dc, int l, int t, int r, int b, COLORREF color) {
    // A window smaller than its own frame leads to rectangles turned inside out; they draw nothing
    // and cost no brush.
    if (r <= l || b <= t) return;
    HBRUSH brush = CreateSolidBrush(color);
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

// Right and bottom are exclusive, so the four one-pixel lines lie inside the rectangle: the lowest
// is row b - 1.
static void outline(HDC dc, int l, int t, int r, int b, COLORREF color) {
    fill(dc, l, t, r, t + 1, color);
    fill(dc, l, b - 1, r, b, color);
    fill(dc, l, t, l + 1, b, color);
    fill(dc, r - 1, t, r, b, color);
}

void paintFrame(const WindowRecord& w, HDC dc, bool active) {
    int width = w.rect.right - w.rect.left;
    int height = w.rect.bottom - w.rect.top;
    FrameKind kind = frameKind(w.style, w.exStyle);
    int f = frameWidth(kind);
    COLORREF frameLine = GetSysColor(COLOR_WINDOWFRAME);
    switch (kind) {
    case FrameKind::None: break;
    case FrameKind::Border: outline(dc, 0, 0, width, height, frameLine); break;
    case FrameKind::Thick:
    case FrameKind::Dialog: {
        COLORREF band = kind == FrameKind::Thick
                            ? GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                            : GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER);
        fill(dc, 0, 0, width, f, band);
        fill(dc, 0, height - f, width, height, band);
        fill(dc, 0, 0, f, height, band);
        fill(dc, width - f, 0, width, height, band);
        // The lines go over the bands, so the bands have to be filled first. With a width of 4,
        // pixels 0 and 3 become lines and pixels 1 and 2 keep the band colour.
        outline(dc, 0, 0, width, height, frameLine);
        outline(dc, f - 1, f - 1, width - f + 1, height - f + 1, frameLine);
        if (kind == FrameKind::Thick) {
            // The sizing corners are marked where the caption height ends.
            int c = GetSystemMetrics(SM_CYCAPTION) + f - 1;
            fill(dc, c, 0, c + 1, f, frameLine);
            fill(dc, width - c - 1, 0, width - c, f, frameLine);
            fill(dc, c, height - f, c + 1, height, frameLine);
            fill(dc, width - c - 1, height - f, width - c, height, frameLine);
            fill(dc, 0, c, f, c + 1, frameLine);
            fill(dc, width - f, c, width, c + 1, frameLine);
            fill(dc, 0, height - c - 1, f, height - c, frameLine);
            fill(dc, width - f, height - c - 1, width, height - c, frameLine);
        }
        break;
    }
    }
    FrameInsets in = frameInsets(w.style, w.exStyle);
    menus::paintMenuBar(w, dc);
    in.top += menus::menuBarHeight(w);
    if (hasCaption(w.style)) {
        int top = f;
        // With a 4 pixel frame this is 4 + 19 - 1 = 22: the caption colour fills rows 4 to 21, the
        // line is row 22, and the menu or client area begins at row 23.
        int bottom = f + captionRows() - 1;  // the separator line
        int left = f;
        int right = width - f;
        fill(dc, left, bottom, right, bottom + 1, frameLine);
        if (w.style & WS_SYSMENU) {
            int box = GetSystemMetrics(SM_CXSIZE);
            fill(dc, left, top, left + box, bottom, GetSysColor(COLOR_BTNFACE));
            // Centres a light bar three rows high with a dark edge below and to its right. For top
            // 4 and bottom 22 it starts at 4 + 9 - 1 = 12, so rows 12 to 14 are light and row 15
            // is dark.
            int barTop = top + (bottom - top) / 2 - 1;
            fill(dc, left + 3, barTop, left + box - 3, barTop + 3, GetSysColor(COLOR_BTNHIGHLIGHT));
            fill(dc, left + 4, barTop + 3, left + box - 2, barTop + 4, GetSysColor(COLOR_BTNTEXT));
            fill(dc, left + box - 3, barTop + 1, left + box - 2, barTop + 3, GetSysColor(COLOR_BTNTEXT));
            fill(dc, left + box, top, left + box + 1, bottom, frameLine);
            // Moves past the box and its dividing line, so the title is centred in the space that
            // remains and not in the whole window.
            left += box + 1;
        }
        fill(dc, left, top, right, bottom, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        if (!w.text.empty()) {
            RECT textRect{left, top, right, bottom};
            // The DC belongs to the caller, so its background mode and text colour are put back
            // after the title is drawn.
            int oldMode = SetBkMode(dc, TRANSPARENT);
            COLORREF oldColor =
                SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            DrawText(dc, w.text.c_str(), static_cast<int>(w.text.size()), &textRect,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SetTextColor(dc, oldColor);
            SetBkMode(dc, oldMode);
        }
    }
    // Scroll bar places: a plain track until the scroll bar controls arrive.
    if (w.style & WS_VSCROLL) {
        // In a window 200 wide with a 4 pixel frame the bar takes columns 179 to 195. It stops
        // above the horizontal bar.
        int l = width - in.right, r = width - f;
        fill(dc, l, in.top, r, height - in.bottom, GetSysColor(COLOR_SCROLLBAR));
        outline(dc, l, in.top, r, height - in.bottom, frameLine);
        // Arrows and thumb of the window's own bar.
        platform::controls::paintWindowScrollBar(w.handle, dc, RECT{l, in.top, r, height - in.bottom}, true);
    }
    if (w.style & WS_HSCROLL) {
        int t = height - in.bottom, b = height - f;
        fill(dc, in.left, t, width - in.right, b, GetSysColor(COLOR_SCROLLBAR));
        outline(dc, in.left, t, width - in.right, b, frameLine);
        platform::controls::paintWindowScrollBar(w.handle, dc, RECT{in.left, t, width - in.right, b}, false);
    }
}

}  // namespace platform::user
