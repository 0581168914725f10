#include "icon_calls.h"

#include "../gdi/gdi.h"
#include "system_metrics.h"
#include "user_constants.h"

#include <algorithm>

namespace {

// Selects its pen and brush for as long as it lives. A second one in the same scope is destroyed
// first and so hands back the first one's tools, which restores the DC step by step.
struct Tools {
    Tools(HDC dc, COLORREF pen, COLORREF brush) : dc(dc) {
        p = CreatePen(PS_SOLID, 1, pen);
        b = CreateSolidBrush(brush);
        oldPen = SelectObject(dc, p);
        oldBrush = SelectObject(dc, b);
    }
    ~Tools() {
        // The old objects go back before the deletes, since GDI objects should not be deleted
        // while selected.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(p);
        DeleteObject(b);
    }
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;
    HDC dc;
    HPEN p;
    HBRUSH b;
    HGDIOBJ oldPen, oldBrush;
};

// Icons are drawn on a 32-pixel grid, enlarged by whole pixels on a scaled
// desktop as the icon metrics are.
int iconScale() { return std::max(1, GetSystemMetrics(SM_CXICON) / 32); }

void letter(HDC dc, int x, int y, const char* text, COLORREF color) {
    const int k = iconScale();
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, color);
    RECT r{x, y, x + k * 32, y + k * 32};
    DrawText(dc, text, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

}  // namespace

// The stock icons in the spirit of the platform's own: a red stop sign, a
// speech balloon with a question mark, a yellow warning sign, an "i" and a
// plain window for the application.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    if (!dc) return FALSE;
    const int k = iconScale();
    switch (icon.value) {
    case IDI_HAND_ID: {
        Tools t(dc, RGB(0, 0, 0), RGB(255, 0, 0));
        Ellipse(dc, x + k * 2, y + k * 2, x + k * 30, y + k * 30);
        Tools w(dc, RGB(255, 255, 255), RGB(255, 255, 255));
        for (int d = -1; d <= 1; ++d) {
            MoveTo(dc, x + k * 10 + d, y + k * 10);
            LineTo(dc, x + k * 22 + d, y + k * 22);
            MoveTo(dc, x + k * 21 + d, y + k * 10);
            LineTo(dc, x + k * 9 + d, y + k * 22);
        }
        return TRUE;
    }
    case IDI_QUESTION_ID:
    case IDI_ASTERISK_ID: {
        Tools t(dc, RGB(0, 0, 0), RGB(255, 255, 255));
        Ellipse(dc, x + k * 2, y + k * 2, x + k * 30, y + k * 30);
        letter(dc, x, y, icon.value == IDI_QUESTION_ID ? "?" : "i", icon.value == IDI_QUESTION_ID ? RGB(0, 0, 0) : RGB(0, 0, 255));
        return TRUE;
    }
    case IDI_EXCLAMATION_ID: {
        Tools t(dc, RGB(0, 0, 0), RGB(255, 255, 0));
        POINT sign[3] = {{x + k * 16, y + k * 2}, {x + k * 30, y + k * 29}, {x + k * 2, y + k * 29}};
        Polygon(dc, sign, 3);
        letter(dc, x, y + k * 3, "!", RGB(0, 0, 0));
        return TRUE;
    }
    case IDI_APPLICATION_ID: {
        Tools t(dc, RGB(0, 0, 0), RGB(255, 255, 255));
        Rectangle(dc, x + k * 2, y + k * 4, x + k * 30, y + k * 28);
        Tools c(dc, RGB(0, 0, 128), RGB(0, 0, 128));
        Rectangle(dc, x + k * 3, y + k * 5, x + k * 29, y + k * 10);
        return TRUE;
    }
    default: return FALSE;
    }
}
