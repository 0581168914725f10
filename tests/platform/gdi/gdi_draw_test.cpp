// Lines, shapes, fills, pixels, raster operations and clipping, checked
// pixel by pixel.
#include "gdi_fixture.h"

using namespace platform::gdi;

TEST_F(GdiTest, LinesLeaveTheirEndPointUnpainted) {
    struct Case {
        POINT from, to;
        std::vector<POINT> pixels;
    };
    // The second line runs right to left, so (6, 3) is painted and (2, 3) is not. A line that ends
    // where it starts paints nothing.
    const Case cases[] = {
        {{2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {{6, 3}, {2, 3}, {{3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        {{4, 1}, {4, 4}, {{4, 1}, {4, 2}, {4, 3}}},
        {{1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
        {{5, 5}, {5, 5}, {}},
    };
    for (const Case& c : cases) {
        makeSurface(8, 8);
        MoveTo(dc, c.from.x, c.from.y);
        ASSERT_TRUE(LineTo(dc, c.to.x, c.to.y));
        EXPECT_EQ(describe(inked()), describe(c.pixels)) << c.from.x << ',' << c.from.y << " -> " << c.to.x << ','
                                                         << c.to.y;
        // The position moves to the end point although that pixel stays unpainted, which is what
        // lets the next LineTo start there. MAKELONG puts x in the low word and y in the high one.
        EXPECT_EQ(GetCurrentPosition(dc), static_cast<DWORD>(MAKELONG(c.to.x, c.to.y)));
    }
}

TEST_F(GdiTest, LinesDrawnInSequenceJoinWithoutGapsOrOverlaps) {
    // With R2_XORPEN a pixel painted twice would vanish.
    SetROP2(dc, R2_XORPEN);
    SelectObject(dc, GetStockObject(WHITE_PEN));  // white ^ white = black
    // Each corner is left out by the line that ends there and painted by the one that starts
    // there. The last line ends at (2, 2), which the first has already painted.
    MoveTo(dc, 2, 2);
    LineTo(dc, 9, 2);
    LineTo(dc, 9, 7);
    LineTo(dc, 2, 7);
    LineTo(dc, 2, 2);
    std::set<std::pair<int, int>> frame;
    // The loops name each corner twice, but the set keeps it once.
    for (int x = 2; x <= 9; ++x) frame.insert({x, 2}), frame.insert({x, 7});
    for (int y = 2; y <= 7; ++y) frame.insert({2, y}), frame.insert({9, y});
    EXPECT_EQ(inkedSet(), frame);
}

TEST_F(GdiTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    const HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(dc, red);
    SelectObject(dc, blue);
    // The right and bottom coordinates are exclusive, so 2, 3, 7, 9 covers columns 2 to 6 and rows
    // 3 to 8, with the outline on the outermost of these.
    ASSERT_TRUE(Rectangle(dc, 2, 3, 7, 9));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 10; ++x) {
            Pixel want = kWhite;
            if (x >= 2 && x <= 6 && y >= 3 && y <= 8) want = (x == 2 || x == 6 || y == 3 || y == 8) ? 0xFF0000 : 0x0000FF;
            ASSERT_EQ(px(x, y), want) << x << ',' << y;
        }
    // Without a pen the shape loses its right column and bottom row.
    makeSurface(10, 10);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 1, 1, 4, 4);
    // With a pen the box 1..4 would cover columns and rows 1 to 3. Without one just 1 and 2
    // remain.
    EXPECT_EQ(inkedSet(), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    // The stock objects push red and blue out of the DC, without which they could not be deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(GdiTest, FillFrameAndInvertCoverTheRectangleLessItsRightAndBottomEdge) {
    const RECT r{1, 2, 5, 6};
    const HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
    // If the mode did apply, black ^ white would give white and the fill would leave no ink at
    // all.
    SetROP2(dc, R2_XORPEN);  // FillRect ignores the drawing mode
    ASSERT_EQ(FillRect(dc, &r, black), 1);
    EXPECT_EQ(colours(r), std::set<Pixel>{kBlack});
    // Columns 1 to 4 and rows 2 to 5 make 16 pixels. Counting ink over the whole surface shows
    // that none fell outside the rectangle.
    EXPECT_EQ(inked().size(), 16u);

    makeSurface(8, 8);
    ASSERT_EQ(FrameRect(dc, &r, black), 1);
    std::set<std::pair<int, int>> frame;
    for (int x = 1; x <= 4; ++x) frame.insert({x, 2}), frame.insert({x, 5});
    for (int y = 2; y <= 5; ++y) frame.insert({1, y}), frame.insert({4, y});
    EXPECT_EQ(inkedSet(), frame);

    // Inverting twice gives back what was there.
    InvertRect(dc, &r);
    // After one inversion the white inside is black and the black frame is white.
    EXPECT_EQ(px(2, 3), kBlack);
    EXPECT_EQ(px(1, 2), kWhite);
    InvertRect(dc, &r);
    EXPECT_EQ(inkedSet(), frame);
    // A value that is no brush handle makes the fill return 0.
    EXPECT_EQ(FillRect(dc, &r, HBRUSH(0x4444)), 0);
}

TEST_F(GdiTest, DrawingModesCombinePenAndScreenBitwise) {
    struct Case {
        int rop;
        Pixel pen, dest, want;
    };
    // The modes work bit by bit on the colour. With pen 0x0F0F0F on 0xFF00FF, XOR gives 0xF00FF0,
    // its complement 0x0FF00F, and AND 0x0F000F.
    const Case cases[] = {
        {R2_COPYPEN, 0x123456, 0xFFFFFF, 0x123456}, {R2_XORPEN, 0x0F0F0F, 0xFF00FF, 0xF00FF0},
        {R2_NOT, 0x000000, 0x123456, 0xEDCBA9},     {R2_NOTXORPEN, 0x0F0F0F, 0xFF00FF, 0x0FF00F},
        {R2_MASKPEN, 0x0F0F0F, 0xFF00FF, 0x0F000F}, {R2_MERGEPEN, 0x0F0F0F, 0xF000F0, 0xFF0FFF},
        {R2_NOP, 0x0F0F0F, 0xABCDEF, 0xABCDEF},     {R2_BLACK, 0x0F0F0F, 0xABCDEF, 0x000000},
        {R2_WHITE, 0x0F0F0F, 0xABCDEF, 0xFFFFFF},   {R2_NOTCOPYPEN, 0x0F0F0F, 0xABCDEF, 0xF0F0F0},
    };
    for (const Case& c : cases) {
        makeSurface(4, 1);
        surface.set(0, 0, c.dest);
        const HPEN pen = CreatePen(PS_SOLID, 1, colorFromPixel(c.pen));
        SelectObject(dc, pen);
        SetROP2(dc, c.rop);
        MoveTo(dc, 0, 0);
        // The end point is not painted, so a line from 0 to 1 touches exactly the one pixel under
        // test.
        LineTo(dc, 1, 0);
        EXPECT_EQ(px(0, 0), c.want) << "rop " << c.rop;
        // The pen has to leave the DC before it can be deleted, on each round of the loop.
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST_F(GdiTest, XorLineDrawnTwiceLeavesNoTrace) {
    // The way a caret or a drag outline is drawn and taken away again.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) surface.set(x, y, static_cast<Pixel>((x * 7 + y * 13) * 0x010203) & 0xFFFFFF);
    const Surface before = surface;
    // R2_NOT flips what is on the screen whatever the pen's colour, so the second pass restores it
    // as long as both passes touch the same pixels.
    SetROP2(dc, R2_NOT);
    for (int pass = 0; pass < 2; ++pass) {
        MoveTo(dc, 3, 30);
        LineTo(dc, 29, 1);
        Rectangle(dc, 4, 4, 20, 12);
    }
    EXPECT_EQ(surface, before);
}

TEST_F(GdiTest, SetPixelAndGetPixel) {
    EXPECT_EQ(SetPixel(dc, 3, 4, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dc, 3, 4), RGB(10, 20, 30));
    // A Pixel keeps red in the high byte, so 10, 20, 30 reads 0x0A141E. A COLORREF keeps red in
    // the low byte, which is why colours are converted between the two.
    EXPECT_EQ(px(3, 4), 0x0A141E);
    // Outside the surface there is no colour to report. Both calls return 0xFFFFFFFF, which no RGB
    // value equals.
    EXPECT_EQ(GetPixel(dc, 40, 4), 0xFFFFFFFFu);
    EXPECT_EQ(SetPixel(dc, -1, 0, RGB(1, 1, 1)), 0xFFFFFFFFu);
}

TEST_F(GdiTest, DrawingStaysInsideTheClipOfADisplayDC) {
    // A DC for a client area at (10, 5) of a larger surface, allowed to paint
    // two strips of it, as a paint region would.
    surface = Surface(40, 30, kWhite);
    destroyDisplayDC(dc);
    // The clip rectangles count from the DC's origin, not from the surface: the strip 0 to 4 lands
    // on surface columns 10 to 13, and 8 to 12 on 18 to 21.
    dc = createDisplayDC(surface, POINT{10, 5}, std::vector<RECT>{{0, 0, 4, 20}, {8, 0, 12, 20}});
    const RECT all{-20, -20, 100, 100};
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = y >= 5 && y < 25 && ((x >= 10 && x < 14) || (x >= 18 && x < 22));
            ASSERT_EQ(px(x, y), inside ? kBlack : kWhite) << x << ',' << y;
        }
    RECT box;
    // Two separate strips make a complex region. The box is their common bounds in the DC's own
    // coordinates, so it also spans the gap from 4 to 8, where PtVisible says no.
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 12, 20}));
    EXPECT_TRUE(PtVisible(dc, 9, 3));
    EXPECT_FALSE(PtVisible(dc, 5, 3));

    // The window layer moves the DC's origin and clip.
    ASSERT_TRUE(setDisplayDCClip(dc, POINT{0, 0}, {RECT{0, 0, 2, 2}}));
    // Assigning to the same Surface object clears the pixels while dc goes on drawing on it.
    surface = Surface(40, 30, kWhite);
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(inkedSet(), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
}

TEST_F(GdiTest, ClipRectanglesNarrowAndSaveDCTakesThemBack) {
    const RECT all{0, 0, 32, 32};
    // Intersecting and excluding can just shrink the clip, so the state is saved first to have a
    // way back.
    const int saved = SaveDC(dc);
    EXPECT_EQ(IntersectClipRect(dc, 2, 2, 10, 10), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(dc, 4, 4, 6, 6), COMPLEXREGION);
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    // The clip is 8 by 8 with a 2 by 2 hole, hence 64 - 4 pixels.
    EXPECT_EQ(inked().size(), 64u - 4u);
    EXPECT_EQ(px(4, 4), kWhite);
    EXPECT_EQ(px(2, 2), kBlack);
    EXPECT_EQ(px(10, 10), kWhite);
    // The square 20 to 30 has nothing in common with 2 to 10, so nothing is left to paint until
    // RestoreDC.
    EXPECT_EQ(IntersectClipRect(dc, 20, 20, 30, 30), NULLREGION);
    RestoreDC(dc, saved);
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(inked().size(), 32u * 32u);
}

TEST_F(GdiTest, EllipseIsSymmetricAndInsideItsBox) {
    // The boxes have odd sides (11 by 7), even sides (20 by 20) and a tiny 3 by 2, since rounding
    // the centre works out differently in each.
    for (const RECT box : {RECT{2, 3, 13, 10}, RECT{1, 1, 21, 21}, RECT{4, 4, 7, 6}}) {
        makeSurface(24, 24);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        ASSERT_TRUE(Ellipse(dc, box.left, box.top, box.right, box.bottom));
        const auto ink = inkedSet();
        ASSERT_FALSE(ink.empty());
        // The starting values lie outside the 24 pixel surface, so the first inked pixel replaces
        // all four.
        int minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (const auto& [x, y] : ink) {
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            // Mirroring uses the last painted column, right - 1: in the box 2..13, column 2 pairs
            // with 12.
            EXPECT_TRUE(ink.count({box.left + box.right - 1 - x, y})) << "mirror of " << x << ',' << y;
            EXPECT_TRUE(ink.count({x, box.top + box.bottom - 1 - y})) << "flip of " << x << ',' << y;
        }
        // The ellipse must also reach all four sides; symmetry alone would accept one that is too
        // small.
        EXPECT_EQ(minX, box.left);
        EXPECT_EQ(maxX, box.right - 1);
        EXPECT_EQ(minY, box.top);
        EXPECT_EQ(maxY, box.bottom - 1);
    }
}

TEST_F(GdiTest, EllipseOutlineIsOnePixelAroundTheBrushFill) {
    makeSurface(24, 24);
    const HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    SelectObject(dc, yellow);
    Ellipse(dc, 2, 2, 22, 22);
    // The middle row: outline, fill, outline.
    EXPECT_EQ(px(1, 11), kWhite);
    // The box 2..22 paints columns 2 to 21, so the outline sits on 2 and 21 and the fill starts
    // one pixel further in.
    EXPECT_EQ(px(2, 11), kBlack);
    EXPECT_EQ(px(3, 11), 0xFFFF00u);
    EXPECT_EQ(px(20, 11), 0xFFFF00u);
    EXPECT_EQ(px(21, 11), kBlack);
    EXPECT_EQ(px(22, 11), kWhite);
    EXPECT_EQ(px(12, 2), kBlack);
    EXPECT_EQ(px(12, 3), 0xFFFF00u);
    // Every outline pixel touches the outside; every fill pixel does not.
    for (int y = 1; y < 23; ++y)
        for (int x = 1; x < 23; ++x) {
            // Just the four direct neighbours count, not the diagonal ones. The loops run from 1
            // to 22 so that each neighbour still lies on the 24 pixel surface.
            const bool out = px(x - 1, y) == kWhite || px(x + 1, y) == kWhite || px(x, y - 1) == kWhite ||
                             px(x, y + 1) == kWhite;
            if (px(x, y) == 0xFFFF00u) { EXPECT_FALSE(out) << x << ',' << y; }
            if (px(x, y) == kBlack) { EXPECT_TRUE(out) << x << ',' << y; }
        }
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(yellow);
}

TEST_F(GdiTest, PieRunsCounterClockwiseFromTheFirstRadial) {
    // Box 2..22 on both axes, centre (12, 12).
    struct Case {
        const char* name;
        POINT from, to;
        std::vector<POINT> filled, empty;
    };
    // The two points give directions from the centre, and y grows downwards. Exchanging them
    // yields the rest of the ellipse, as the first two cases show. The sample points lie 5 pixels
    // from the centre on both axes, one in each quarter and clear of the outline.
    const Case cases[] = {
        // From three o'clock to twelve: the upper right quarter.
        {"upper right", {22, 12}, {12, 2}, {{17, 7}}, {{7, 7}, {7, 17}, {17, 17}}},
        // From twelve to three o'clock, the long way round.
        {"three quarters", {12, 2}, {22, 12}, {{7, 7}, {7, 17}, {17, 17}}, {{17, 7}}},
        // From nine o'clock to three: the lower half.
        {"lower half", {2, 12}, {22, 12}, {{7, 17}, {17, 17}}, {{7, 7}, {17, 7}}},
        // Equal radials: the whole ellipse.
        {"whole", {12, 2}, {12, 2}, {{7, 7}, {17, 7}, {7, 17}, {17, 17}}, {}},
    };
    for (const Case& c : cases) {
        makeSurface(24, 24);
        const HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
        SelectObject(dc, brush);
        ASSERT_TRUE(Pie(dc, 2, 2, 22, 22, c.from.x, c.from.y, c.to.x, c.to.y));
        for (const POINT& p : c.filled) EXPECT_EQ(px(p.x, p.y), 0xFFFF00u) << c.name << ' ' << p.x << ',' << p.y;
        for (const POINT& p : c.empty) EXPECT_EQ(px(p.x, p.y), kWhite) << c.name << ' ' << p.x << ',' << p.y;
        // Nothing outside the ellipse's box.
        for (const auto& [x, y] : inkedSet()) {
            EXPECT_GE(x, 2);
            EXPECT_LT(x, 22);
            EXPECT_GE(y, 2);
            EXPECT_LT(y, 22);
        }
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(brush);
    }
}

TEST_F(GdiTest, PieSectorsOfOneBoxTileTheWholeEllipse) {
    // The done and to-do sectors of a progress face, drawn without pens,
    // cover the same pixels as the ellipse: no gap, no overlap.
    makeSurface(40, 40);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Ellipse(dc, 2, 2, 38, 38);
    const auto whole = inkedSet();
    makeSurface(40, 40);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SetROP2(dc, R2_XORPEN);  // white ^ white = black; drawn twice = white
    // The two calls use the same radials in opposite order. A pixel painted by both sectors would
    // turn white again and one painted by neither would stay white, so either fault makes the ink
    // differ from the whole ellipse.
    const POINT hand{33, 29}, top{20, 2};
    Pie(dc, 2, 2, 38, 38, hand.x, hand.y, top.x, top.y);
    Pie(dc, 2, 2, 38, 38, top.x, top.y, hand.x, hand.y);
    EXPECT_EQ(inkedSet(), whole);
}

TEST_F(GdiTest, PolygonFillsByTheAlternateRuleAndOutlinesItsEdges) {
    makeSurface(12, 12);
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dc, red);
    const POINT square[] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}};
    // The vertices themselves are painted, so the square reaches column and row 8, whereas
    // Rectangle stops one short of its right and bottom.
    ASSERT_TRUE(Polygon(dc, square, 4));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            Pixel want = kWhite;
            if (x >= 1 && x <= 8 && y >= 1 && y <= 8) want = (x == 1 || x == 8 || y == 1 || y == 8) ? kBlack : 0xFF0000;
            ASSERT_EQ(px(x, y), want) << x << ',' << y;
        }
    // A five-pointed star: the alternate rule leaves its centre empty, the
    // winding rule fills it.
    const POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    // The outline runs twice around the centre: an even count, which the alternate rule leaves
    // empty, but not zero, which is what the winding rule asks. The tip at (10, 3) is circled once
    // and is filled in both modes.
    for (int mode : {ALTERNATE, WINDING}) {
        makeSurface(22, 22);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, red);
        SetPolyFillMode(dc, mode);
        Polygon(dc, star, 5);
        EXPECT_EQ(px(10, 10), mode == WINDING ? 0xFF0000u : kWhite) << mode;
        EXPECT_EQ(px(10, 3), 0xFF0000u) << mode;
    }
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST_F(GdiTest, DottedPenAndHatchBrush) {
    makeSurface(20, 4);
    const HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    SelectObject(dc, dot);
    // In transparent mode the gaps between dots are left alone instead of being painted in the
    // background colour.
    SetBkMode(dc, TRANSPARENT);
    MoveTo(dc, 0, 1);
    LineTo(dc, 12, 1);
    std::set<std::pair<int, int>> dots;
    // Three pixels on, three off: 0 to 2 and 6 to 8 are inked, and the line ends in the gap from 9
    // to 11.
    for (int x : {0, 1, 2, 6, 7, 8}) dots.insert({x, 1});
    EXPECT_EQ(inkedSet(), dots);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(dot);

    makeSurface(16, 16);
    const HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
    const RECT r{0, 0, 16, 16};
    FillRect(dc, &r, hatch);
    // The cross pattern repeats every 8 pixels, with lines on columns 0 and 8 and on row 8; (3, 3)
    // falls between them.
    EXPECT_EQ(px(0, 3), kBlack);
    EXPECT_EQ(px(8, 5), kBlack);
    EXPECT_EQ(px(3, 8), kBlack);
    EXPECT_EQ(px(3, 3), kWhite);
    // The hatch brush was handed to FillRect and never selected, so it can be deleted straight
    // away.
    DeleteObject(hatch);
}
