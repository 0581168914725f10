#include "bevels.h"

#include "core/internal_error.h"
#include "checked_calls.h"

#include <cstring>

namespace {

// A selected one-pixel pen, put back and deleted (when made here) on scope
// exit.
class PenScope {
public:
    PenScope(HDC dc, COLORREF color) : dc_(dc), pen_(CheckedCreatePen(PS_SOLID, 1, color)), owned_(true) {
        previous_ = CheckedSelectObject(dc_, pen_);
    }
    PenScope(HDC dc, int stockPen) : dc_(dc), pen_(HPEN(CheckedGetStockObject(stockPen))), owned_(false) {
        previous_ = CheckedSelectObject(dc_, pen_);
    }
    ~PenScope() {
        CheckedSelectObject(dc_, previous_);
        if (owned_) CheckedDeleteObject(pen_);
    }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

    // From (x1, y1) to (x2, y2), the end point left unpainted.
    void line(int x1, int y1, int x2, int y2) const {
        MoveTo(dc_, x1, y1);
        CheckedLineTo(dc_, x2, y2);
    }

private:
    HDC dc_;
    HPEN pen_;
    bool owned_;
    HGDIOBJ previous_;
};

}  // namespace

void DrawSunkenFrame(HDC dc, int l, int t, int r, int b) {
    {
        const PenScope dark(dc, kDarkGray);
        dark.line(l - 2, t - 2, r + 2, t - 2);
        dark.line(l - 2, t - 2, l - 2, b + 2);
    }
    {
        const PenScope white(dc, WHITE_PEN);
        white.line(l - 2, b + 1, r + 2, b + 1);
        white.line(r + 1, t - 2, r + 1, b + 2);
    }
    {
        const PenScope black(dc, BLACK_PEN);
        black.line(l - 1, t - 1, r + 1, t - 1);
        black.line(l - 1, t - 1, l - 1, b + 1);
    }
    const PenScope light(dc, kLightGray);
    light.line(l - 1, b, r + 1, b);
    light.line(r, t - 1, r, b + 1);
}

void DrawBevel(HDC dc, int l, int t, int r, int b, bool sunken, bool outside) {
    if (!outside) {
        ++l;
        ++t;
        --r;
        --b;
    }
    const auto pen = [dc](bool white) { return white ? PenScope(dc, WHITE_PEN) : PenScope(dc, kDarkGray); };
    {
        const PenScope first = pen(!sunken);
        first.line(l - 1, t - 1, l - 1, b + 1);
        first.line(l - 1, t - 1, r + 1, t - 1);
    }
    const PenScope second = pen(sunken);
    second.line(l, b, r + 1, b);
    second.line(r, t - 1, r, b);
}

void DrawEtchedLine(HDC dc, int x1, int y1, int x2, int y2) {
    if (x1 != x2 && y1 != y2) reportInternalError("..\\src\\rect3d", 70);
    {
        const PenScope dark(dc, kDarkGray);
        dark.line(x1, y1, x2, y2);
    }
    const PenScope white(dc, WHITE_PEN);
    if (x1 == x2)
        white.line(x1 + 1, y1, x2 + 1, y2);
    else
        white.line(x1, y1 + 1, x2, y2 + 1);
}

DWORD DrawLabelBox(HDC dc, int x, int y, LPCSTR text, int length, int height, COLORREF fill, RECT* box) {
    if (length == 0) length = static_cast<int>(std::strlen(text));
    const int width = LOWORD(GetTextExtent(dc, text, length)) + height / 2;
    *box = RECT{x, y, x + width, y + height};
    const HBRUSH brush = CheckedCreateSolidBrush(fill);
    FillRect(dc, box, brush);
    CheckedDeleteObject(brush);
    DrawBevel(dc, box->left, box->top, box->right, box->bottom, true, true);
    SetBkMode(dc, TRANSPARENT);
    CheckedTextOut(dc, x + height / 4, y, text, length);
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(width), static_cast<WORD>(height)));
}
