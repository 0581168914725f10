#include "bevels.h"

#include "core/internal_error.h"
#include "checked_calls.h"
#include "screen_metrics.h"

#include <algorithm>
#include <cstring>

namespace {

// The width of a hairline on this desktop: one pixel at 96 dpi, whole pixels
// more on a scaled one. Every line below is a band that wide, so the frames
// keep their look at any scale.
int hairline() { return ScalePixels(1); }

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Fills (left, top)-(right, bottom), right and bottom outside, in one colour.
void band(HDC dc, COLORREF colour, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    const RECT r{left, top, right, bottom};
    const HBRUSH brush = CheckedCreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    CheckedDeleteObject(brush);
}

// What a line from `from` to `to` covers along its axis, the end point left
// out as LineTo leaves it: [low, high).
void span(int from, int to, int& low, int& high) {
    low = from <= to ? from : to + 1;
    high = from <= to ? to : from + 1;
}

}  // namespace

void DrawSunkenFrame(HDC dc, int l, int t, int r, int b) {
    // Four nested L-shapes, outermost first; each line w pixels wide.
    const int w = hairline();
    band(dc, kDarkGray, l - 2 * w, t - 2 * w, r + 2 * w, t - w);
    band(dc, kDarkGray, l - 2 * w, t - 2 * w, l - w, b + 2 * w);
    band(dc, kWhite, l - 2 * w, b + w, r + 2 * w, b + 2 * w);
    band(dc, kWhite, r + w, t - 2 * w, r + 2 * w, b + 2 * w);
    band(dc, kBlack, l - w, t - w, r + w, t);
    band(dc, kBlack, l - w, t - w, l, b + w);
    band(dc, kLightGray, l - w, b, r + w, b + w);
    band(dc, kLightGray, r, t - w, r + w, b + w);
}

void DrawBevel(HDC dc, int l, int t, int r, int b, bool sunken, bool outside) {
    const int w = hairline();
    if (!outside) {
        l += w;
        t += w;
        r -= w;
        b -= w;
    }
    const COLORREF first = sunken ? kDarkGray : kWhite;
    const COLORREF second = sunken ? kWhite : kDarkGray;
    band(dc, first, l - w, t - w, l, b + w);
    band(dc, first, l - w, t - w, r + w, t);
    band(dc, second, l, b, r + w, b + w);
    band(dc, second, r, t - w, r + w, b);
}

void DrawEtchedLine(HDC dc, int x1, int y1, int x2, int y2) {
    if (x1 != x2 && y1 != y2) reportInternalError("..\\src\\rect3d", 70);
    const int w = hairline();
    int low = 0, high = 0;
    if (x1 == x2) {
        span(y1, y2, low, high);
        band(dc, kDarkGray, x1, low, x1 + w, high);
        band(dc, kWhite, x1 + w, low, x1 + 2 * w, high);
    } else {
        span(x1, x2, low, high);
        band(dc, kDarkGray, low, y1, high, y1 + w);
        band(dc, kWhite, low, y1 + w, high, y1 + 2 * w);
    }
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
