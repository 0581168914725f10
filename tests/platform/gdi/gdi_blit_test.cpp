// Blits: the ternary raster operations, memory DCs and bitmaps, stretching,
// monochrome conversions.
#include "gdi_fixture.h"

using namespace platform::gdi;

TEST_F(GdiTest, BlitRasterOperationsCombineSourcePatternAndDestination) {
    // The values are picked so that all eight combinations of source, pattern and destination bits
    // occur: the red byte of S is all zeros and the green all ones, and in both D and P run
    // through their four pairings. A wrong operation therefore shows in some bit.
    constexpr Pixel S = 0x00FF0F, D = 0x0F33F0, P = 0x5555AA;
    struct Case {
        const char* name;
        DWORD rop;
        Pixel want;
    };
    // The mask drops the top byte that ~ sets, since a Pixel here has 24 colour bits. PATPAINT,
    // for example, gives 0x5555AA | 0xFF00F0 | 0x0F33F0 = 0xFF77FA.
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, S},
        {"SRCPAINT", SRCPAINT, S | D},
        {"SRCAND", SRCAND, S & D},
        {"SRCINVERT", SRCINVERT, S ^ D},
        {"SRCERASE", SRCERASE, S & (~D & 0xFFFFFF)},
        {"NOTSRCCOPY", NOTSRCCOPY, ~S & 0xFFFFFF},
        {"NOTSRCERASE", NOTSRCERASE, ~(S | D) & 0xFFFFFF},
        {"MERGECOPY", MERGECOPY, S & P},
        {"MERGEPAINT", MERGEPAINT, (~S & 0xFFFFFF) | D},
        {"PATCOPY", PATCOPY, P},
        {"PATPAINT", PATPAINT, P | (~S & 0xFFFFFF) | D},
        {"PATINVERT", PATINVERT, P ^ D},
        {"DSTINVERT", DSTINVERT, ~D & 0xFFFFFF},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
    };
    const HDC mem = CreateCompatibleDC(dc);
    const HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
    const HGDIOBJ old = SelectObject(mem, bm);
    const RECT all{0, 0, 4, 4};
    const HBRUSH source = CreateSolidBrush(colorFromPixel(S));
    FillRect(mem, &all, source);
    const HBRUSH pattern = CreateSolidBrush(colorFromPixel(P));
    // The pattern is the brush of the destination DC, so it is selected into dc and not into mem.
    SelectObject(dc, pattern);
    for (const Case& c : cases) {
        // Each operation must start from a plain D, because several of them read the destination.
        surface.fill(RECT{0, 0, 32, 32}, D);
        ASSERT_TRUE(BitBlt(dc, 1, 1, 3, 2, mem, 0, 0, c.rop)) << c.name;
        // The blit covers columns 1 to 3 and rows 1 to 2. The first two checks are its opposite
        // corners, the next two lie just past its right and bottom edges.
        EXPECT_EQ(px(1, 1), c.want) << c.name;
        EXPECT_EQ(px(3, 2), c.want) << c.name;
        EXPECT_EQ(px(4, 2), D) << c.name;
        EXPECT_EQ(px(1, 3), D) << c.name;
    }
    // Operations that need no source take none.
    EXPECT_TRUE(BitBlt(dc, 0, 0, 2, 2, HDC(), 0, 0, PATCOPY));
    // SRCCOPY reads a source, so it fails without a source DC, and PatBlt below refuses it as well
    // because it has none to offer.
    EXPECT_FALSE(BitBlt(dc, 0, 0, 2, 2, HDC(), 0, 0, SRCCOPY));
    EXPECT_TRUE(PatBlt(dc, 0, 0, 2, 2, DSTINVERT));
    EXPECT_FALSE(PatBlt(dc, 0, 0, 2, 2, SRCCOPY));
    // The brush and the bitmap are taken out of their DCs first; a selected object would not be
    // deleted, and the last line checks that each deletion succeeds.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(mem, old);
    DeleteDC(mem);
    for (HGDIOBJ h : {HGDIOBJ(bm), HGDIOBJ(source), HGDIOBJ(pattern)}) EXPECT_TRUE(DeleteObject(h));
}

TEST_F(GdiTest, BlitCopiesBetweenPlacesAndClipsAtTheSourceEdge) {
    const HDC mem = CreateCompatibleDC(dc);
    Surface picture(3, 2);
    const Pixel values[6] = {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606};
    // Pixels are numbered row by row, three to a row: i = 4 goes to (1, 1) with 0x050505.
    for (int i = 0; i < 6; ++i) picture.set(i % 3, i / 3, values[i]);
    const HBITMAP bm = createBitmapFromSurface(picture);
    const HGDIOBJ old = SelectObject(mem, bm);
    // Asking for 5 by 5 from a 3 by 2 bitmap still succeeds; just the part that has a source is
    // painted.
    ASSERT_TRUE(BitBlt(dc, 10, 20, 5, 5, mem, 0, 0, SRCCOPY));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(px(10 + i % 3, 20 + i / 3), values[i]);
    // Outside the bitmap there is nothing to copy; the screen keeps its pixels.
    EXPECT_EQ(px(13, 20), kWhite);
    EXPECT_EQ(px(10, 22), kWhite);
    // From a part of the source.
    ASSERT_TRUE(BitBlt(dc, 0, 0, 2, 1, mem, 1, 1, SRCCOPY));
    // The source starts at (1, 1), so the two pixels are the fifth and sixth values.
    EXPECT_EQ(px(0, 0), 0x050505u);
    EXPECT_EQ(px(1, 0), 0x060606u);
    // Drawing into the memory DC changes the bitmap.
    SetPixel(mem, 0, 0, RGB(9, 9, 9));
    // The bitmap is still selected here, so the change must show at once and not on deselection.
    EXPECT_EQ(bitmapSurface(bm)->at(0, 0), 0x090909u);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
}

TEST_F(GdiTest, StretchBltScalesAndMirrors) {
    const HDC mem = CreateCompatibleDC(dc);
    Surface picture(2, 2);
    picture.set(0, 0, 0x100000);
    picture.set(1, 0, 0x200000);
    picture.set(0, 1, 0x300000);
    picture.set(1, 1, 0x400000);
    const HBITMAP bm = createBitmapFromSurface(picture);
    const HGDIOBJ old = SelectObject(mem, bm);
    // Each source pixel becomes a block 2 wide and 3 high, so (3, 5) takes its colour from (1, 1).
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 4, 6, mem, 0, 0, 2, 2, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(px(x, y), picture.at(x / 2, y / 3)) << x << ',' << y;
    // A negative width on the destination mirrors left and right.
    ASSERT_TRUE(StretchBlt(dc, 12, 10, -2, 2, mem, 0, 0, 2, 2, SRCCOPY));
    // Starting at 12 with width -2 covers columns 10 and 11. Column 10 shows source column 1, and
    // column 11 shows source column 0.
    EXPECT_EQ(px(10, 10), 0x200000u);
    EXPECT_EQ(px(11, 10), 0x100000u);
    EXPECT_EQ(px(10, 11), 0x400000u);
    // Shrinking samples the source.
    ASSERT_TRUE(StretchBlt(dc, 20, 20, 1, 1, mem, 0, 0, 2, 2, SRCCOPY));
    // The one pixel left is the source's (1, 1), taken whole. An average of the four would have
    // been 0x280000.
    EXPECT_EQ(px(20, 20), 0x400000u);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
}

TEST_F(GdiTest, MonochromeBitmapsMeetColourThroughTextAndBackgroundColours) {
    // 1-bit rows are word aligned; set bits are white.
    const BYTE bits[] = {0xA0, 0x00, 0x40, 0x00};  // row 0: 1 0 1, row 1: 0 1 0
    const HBITMAP mono = CreateBitmap(3, 2, 1, 1, bits);
    ASSERT_TRUE(mono);
    const HDC mem = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(mem, mono);
    // The colours are set on dc because the destination's text and background colours decide how a
    // monochrome source is painted.
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    ASSERT_TRUE(BitBlt(dc, 0, 0, 3, 2, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(px(0, 0), 0x0000FFu);  // white -> background colour
    EXPECT_EQ(px(1, 0), 0xFF0000u);  // black -> text colour
    EXPECT_EQ(px(2, 0), 0x0000FFu);
    EXPECT_EQ(px(1, 1), 0x0000FFu);

    // Colour to monochrome: the source's background colour becomes white,
    // everything else black. Drawing on a monochrome bitmap keeps it two-tone.
    surface.set(5, 5, 0x00FF00);
    // Now dc is the source, and its background colour picks the pixels that turn white. The blit
    // starts at (4, 5), so the green pixel lands on (1, 0), while the white one at (4, 5) turns
    // black: being light does not count here.
    SetBkColor(dc, RGB(0, 255, 0));
    ASSERT_TRUE(BitBlt(mem, 0, 0, 3, 2, dc, 4, 5, SRCCOPY));
    // The pointer stays in use across the SetPixel calls below, so it must see the bitmap itself
    // and not a snapshot.
    const Surface* m = bitmapSurface(mono);
    EXPECT_EQ(m->at(0, 0), kBlack);
    EXPECT_EQ(m->at(1, 0), kWhite);
    // A single drawn colour goes to the nearer of black and white, by brightness: 200 becomes
    // white and 60 black.
    SetPixel(mem, 2, 1, RGB(200, 200, 200));
    EXPECT_EQ(m->at(2, 1), kWhite);
    SetPixel(mem, 2, 1, RGB(60, 60, 60));
    EXPECT_EQ(m->at(2, 1), kBlack);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(mono);
}

TEST_F(GdiTest, BlitWithinOneSurfaceMovesPixelsAsIfThroughACopy) {
    // Scrolling a window's contents: source and destination overlap.
    struct Case {
        POINT to;
        DWORD rop;
    };
    // The block starts at (4, 3), so the cases shift it down and left, up and left twice, and up
    // and right. A plain loop in one fixed direction would overwrite source pixels in some of
    // these before reading them.
    const Case cases[] = {{{3, 5}, SRCCOPY}, {{0, 0}, SRCCOPY}, {{2, 2}, SRCINVERT}, {{6, 1}, SRCCOPY}};
    for (const Case& c : cases) {
        makeSurface(16, 16);
        // The values 1 to 256 are all different, so a pixel fetched from the wrong place cannot
        // pass unnoticed.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) surface.set(x, y, static_cast<Pixel>(x * 16 + y + 1));
        const Surface before = surface;
        ASSERT_TRUE(BitBlt(dc, c.to.x, c.to.y, 10, 10, dc, 4, 3, c.rop));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool moved = x >= c.to.x && x < c.to.x + 10 && y >= c.to.y && y < c.to.y + 10;
                // The inverse of the move: for a target of (3, 5), the pixel at (3, 5) must come
                // from (4, 3). Expected values are read from the copy made before the blit, for
                // the destination operand of SRCINVERT too.
                const int sx = x - c.to.x + 4, sy = y - c.to.y + 3;
                Pixel want = before.at(x, y);
                if (moved && before.contains(sx, sy))
                    want = c.rop == SRCCOPY ? before.at(sx, sy) : (before.at(sx, sy) ^ before.at(x, y));
                ASSERT_EQ(surface.at(x, y), want) << c.to.x << ',' << c.to.y << " at " << x << ',' << y;
            }
    }
}
