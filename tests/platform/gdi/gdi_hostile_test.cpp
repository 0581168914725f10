// Wild coordinates, sizes and extents: drawing clips, never overflows, and
// costs no more than the screen it can reach.
#include "gdi_fixture.h"

#include <climits>
#include <functional>

using namespace platform::gdi;

TEST_F(GdiTest, ExtremeValuesDrawWhatIsVisibleAndNothingElse) {
    constexpr int lo = INT_MIN, hi = INT_MAX;
    const HPEN wide = CreatePen(PS_SOLID, INT_MAX, RGB(0, 0, 0));
    const HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
    const HDC mem = CreateCompatibleDC(dc);
    const HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
    SelectObject(mem, bm);
    // The first four points are the corners of the int range. The fifth, (0, 5), cuts a notch from
    // the left whose tip only touches x = 0, so the visible square stays inside the polygon.
    const POINT huge[] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {0, 5}};
    // The width, hi - lo, does not fit in an int.
    const RECT everywhere{lo, lo, hi, hi};
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Rectangle", [&] { Rectangle(dc, lo, lo, hi, hi); }},
        {"Ellipse", [&] { Ellipse(dc, lo, lo, hi, hi); }},
        {"Pie", [&] { Pie(dc, lo, lo, hi, hi, hi, 0, 0, lo); }},
        {"Polygon", [&] { Polygon(dc, huge, 5); }},
        {"LineTo", [&] { MoveTo(dc, lo, lo); LineTo(dc, hi, hi); }},
        {"wide LineTo", [&] { SelectObject(dc, wide); MoveTo(dc, lo, 3); LineTo(dc, hi, 3); SelectObject(dc, GetStockObject(BLACK_PEN)); }},
        {"FillRect", [&] { FillRect(dc, &everywhere, black); }},
        {"InvertRect", [&] { InvertRect(dc, &everywhere); }},
        {"PatBlt", [&] { PatBlt(dc, lo, lo, hi, hi, PATINVERT); }},
        {"BitBlt", [&] { BitBlt(dc, lo, lo, hi, hi, mem, lo, lo, SRCCOPY); }},
        {"BitBlt onto itself", [&] { BitBlt(dc, 0, 0, hi, hi, dc, 3, 3, SRCCOPY); }},
        {"StretchBlt", [&] { StretchBlt(dc, lo, lo, hi, hi, mem, 0, 0, 8, 8, SRCCOPY); }},
        {"StretchBlt mirrored", [&] { StretchBlt(dc, hi, hi, lo, lo, mem, hi, lo, lo, hi, SRCCOPY); }},
        {"TextOut", [&] { TextOut(dc, lo, hi, "text", 4); TextOut(dc, hi, lo, "text", 4); }},
        {"DrawText", [&] { RECT r = everywhere; DrawText(dc, "some words to wrap", -1, &r, DT_WORDBREAK | DT_CENTER); }},
        {"mapped", [&] {
             SetMapMode(dc, MM_ANISOTROPIC);
             SetWindowExt(dc, 1, 1);
             // With a window extent of 1, logical 3 maps to 3 * INT_MAX, so the scaled result must
             // be clamped or kept in a wider type.
             SetViewportExt(dc, hi, lo);
             Rectangle(dc, -3, -3, 3, 3);
             Ellipse(dc, -3, -3, 3, 3);
             POINT p{hi, lo};
             LPtoDP(dc, &p, 1);
             DPtoLP(dc, &p, 1);
             SetMapMode(dc, MM_TEXT);
         }},
    };
    for (const auto& [name, call] : calls) {
        // A new surface per call keeps one call's pixels from passing another's check. The DC is
        // new too, so the brush is selected again.
        makeSurface(32, 32);
        SelectObject(dc, black);
        call();
        // What covers the whole visible area covers every pixel of it.
        const std::string n = name;
        // PatBlt and BitBlt are left out because they take a width: lo + hi is -1, so the area
        // ends left of the surface. InvertRect qualifies because inverted white is black.
        if (n == "Rectangle" || n == "Ellipse" || n == "FillRect" || n == "InvertRect" || n == "Polygon") {
            EXPECT_EQ(colours(RECT{0, 0, 32, 32}), std::set<Pixel>{kBlack}) << name;
        }
    }
    // This asks for 2^40 pixels. The next call has few rows, but a row of INT_MAX pixels at 4
    // bytes each overflows an int.
    EXPECT_FALSE(CreateCompatibleBitmap(dc, 1 << 20, 1 << 20));
    EXPECT_FALSE(CreateBitmap(INT_MAX, 2, 1, 32, nullptr));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // The bitmap is still selected into the memory DC, and a selected object cannot be deleted, so
    // the DC goes first.
    DeleteDC(mem);
    DeleteObject(bm);
    DeleteObject(wide);
}
