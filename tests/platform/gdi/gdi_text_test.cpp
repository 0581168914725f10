// Text: the system font, face families, exact widths on every kind of DC,
// crisp glyphs, alignment and DrawText.
#include "gdi_fixture.h"

#include <cstring>

using namespace platform::gdi;

namespace {

// Checks text measuring and drawing by selecting fonts into the fixture's dc, then comparing
// reported metrics with each other or reading the drawn pixels back from the surface. Fonts made
// here belong to the caller, who selects another font before deleting them, since a font still
// selected in a DC must not be deleted. A positive height asks for a cell height and a negative
// one for an em height. Tests call makeSurface before setting colours, modes or alignment, because
// it brings a new DC with default settings.
HFONT makeFont(int height, const char* face, int weight = FW_NORMAL, BYTE pitch = DEFAULT_PITCH) {
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, pitch, face);
}

// GetTextExtent packs the width into the low word and the height into the high word, so widths are
// limited to 16 bits.
int width(HDC dc, const char* s) { return LOWORD(GetTextExtent(dc, s, static_cast<int>(std::strlen(s)))); }

}  // namespace

TEST_F(GdiTest, SystemFontGivesTheLetterHSixteenPixelsAtVga) {
    // An information context can be measured against but not drawn on, which is enough for
    // metrics.
    const HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const DWORD h = GetTextExtent(ic, "h", 1);
    EXPECT_EQ(HIWORD(h), 16);
    EXPECT_GT(LOWORD(h), 5);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(ic, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    DeleteDC(ic);
}

TEST_F(GdiTest, WidthsAddUpAndAgreeOnWindowMemoryAndDisplayContexts) {
    const HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const HDC mem = CreateCompatibleDC(dc);
    const HFONT font = makeFont(13, "MS Sans Serif");
    // The same font handle goes into the three contexts, so a difference in width can come only
    // from the kind of context.
    for (HDC d : {dc, ic, mem}) SelectObject(d, font);
    const char* texts[] = {"Wave", "AV", "To", "yj", "lookup list", "CreateWindow(lpszClassName, ...)"};
    for (const char* t : texts) {
        int sum = 0;
        // Measuring one character at a time leaves no neighbour to kern against. "AV" must
        // therefore be exactly as wide as "A" plus "V".
        for (const char* c = t; *c; ++c) sum += width(dc, std::string(1, *c).c_str());
        EXPECT_EQ(width(dc, t), sum) << t << ": no kerning, whole-pixel advances";
        EXPECT_EQ(width(ic, t), width(dc, t)) << t;
        EXPECT_EQ(width(mem, t), width(dc, t)) << t;
        int widths[256];
        ASSERT_TRUE(GetCharWidth(dc, 0, 255, widths));
        int fromTable = 0;
        // The cast keeps characters above 127 from becoming negative indexes where char is signed.
        for (const char* c = t; *c; ++c) fromTable += widths[static_cast<unsigned char>(*c)];
        EXPECT_EQ(fromTable, sum) << t;
    }
    // The font has to leave the three contexts before it can be deleted.
    for (HDC d : {dc, ic, mem}) SelectObject(d, GetStockObject(SYSTEM_FONT));
    DeleteDC(ic);
    DeleteDC(mem);
    DeleteObject(font);
}

TEST_F(GdiTest, FacesMapToSansSerifAndFixedPitchFamilies) {
    struct Case {
        const char* face;
        BYTE pitch;
        bool fixed;
    };
    // Fixed pitch can come from the face, as with Courier, or from the pitch argument, which here
    // overrides the proportional MS Sans Serif.
    const Case cases[] = {{"MS Sans Serif", DEFAULT_PITCH, false}, {"Helv", DEFAULT_PITCH, false},
                          {"Tms Rmn", DEFAULT_PITCH, false},       {"Courier", DEFAULT_PITCH, true},
                          {"MS Sans Serif", FIXED_PITCH, true},    {"Times New Roman", DEFAULT_PITCH, false}};
    std::vector<int> iWidths;
    for (const Case& c : cases) {
        const HFONT f = makeFont(16, c.face, FW_NORMAL, c.pitch);
        SelectObject(dc, f);
        // Narrow letters are set against wide ones; i matching W and l matching m is expected of a
        // fixed-pitch font alone.
        const bool allEqual = width(dc, "i") == width(dc, "W") && width(dc, "l") == width(dc, "m");
        EXPECT_EQ(allEqual, c.fixed) << c.face;
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        EXPECT_EQ(tm.tmHeight, 16) << c.face;
        // Despite its name, TMPF_FIXED_PITCH is set for variable-pitch fonts, so a clear bit means
        // fixed pitch.
        EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, c.fixed) << c.face;
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
    // Serif and sans are different faces.
    const HFONT sans = makeFont(16, "MS Sans Serif"), serif = makeFont(16, "Tms Rmn");
    SelectObject(dc, sans);
    const int sansWidth = width(dc, "Serif faces differ");
    char face[LF_FACESIZE];
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "MS Sans Serif");
    SelectObject(dc, serif);
    // Both fonts have the same height, so the differing width of the same text shows that two
    // faces are in use.
    EXPECT_NE(width(dc, "Serif faces differ"), sansWidth);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(sans);
    DeleteObject(serif);
}

TEST_F(GdiTest, HeightsWeightAndItalicAreHonoured) {
    const HFONT cell = makeFont(20, "Arial"), em = makeFont(-20, "Arial"), bold = makeFont(20, "Arial", FW_BOLD);
    // The sixth argument, 1, asks for italic.
    const HFONT italic = CreateFont(20, 0, 0, 0, FW_NORMAL, 1, 0, 0, 0, 0, 0, 0, 0, "Arial");
    TEXTMETRIC tm;
    SelectObject(dc, cell);
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmHeight, 20);
    // This is measured while the regular font is still selected; the bold one has the same height,
    // so weight alone accounts for the extra width.
    const int regular = width(dc, "Bold is wider");
    SelectObject(dc, em);
    GetTextMetrics(dc, &tm);
    // A height of -20 sets the em, which is the cell height without its internal leading; the cell
    // itself may be taller than 20.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    SelectObject(dc, bold);
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_GT(width(dc, "Bold is wider"), regular);
    SelectObject(dc, italic);
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmItalic, 1);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    for (HFONT f : {cell, em, bold, italic}) DeleteObject(f);
}

TEST_F(GdiTest, GlyphsAreDrawnWithoutAntiAliasing) {
    makeSurface(200, 40);
    // Dark blue on yellow makes smoothing visible: a blended edge pixel would add a colour to the
    // exact set expected below.
    SetTextColor(dc, RGB(0, 0, 128));
    SetBkColor(dc, RGB(255, 255, 0));
    const HFONT small = makeFont(11, "MS Sans Serif");
    TextOut(dc, 2, 2, "Quillery &Rs, 0123", 18);
    SelectObject(dc, small);
    TextOut(dc, 2, 20, "Smaller text, fine serifs", 25);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(small);
    // Pixel values hold red in the high byte, the reverse of COLORREF, so RGB(0, 0, 128) reads
    // back as 0x000080. White remains outside the text cells.
    EXPECT_EQ(colours(RECT{0, 0, 200, 40}), (std::set<Pixel>{0x000080, 0xFFFF00, kWhite}));
    // Text drawn again in place over itself changes nothing.
    const Surface once = surface;
    // Transparent mode redraws just the glyphs. Blended edges would darken on a second pass, while
    // solid pixels land on themselves.
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 2, 2, "Quillery &Rs, 0123", 18);
    EXPECT_EQ(surface, once);
}

TEST_F(GdiTest, OpaqueTextFillsItsCellAndTransparentTextDoesNot) {
    makeSurface(60, 20);
    const int w = width(dc, "Ab");
    SetBkColor(dc, RGB(0, 255, 0));
    TextOut(dc, 3, 2, "Ab", 2);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            // The cell starts at (3, 2), is w wide and has the system font's 16 rows, so y runs
            // from 2 to 17. Inside it a pixel is either background green or text black, never
            // white.
            const bool cell = x >= 3 && x < 3 + w && y >= 2 && y < 18;
            if (!cell) { ASSERT_EQ(px(x, y), kWhite) << x << ',' << y; }
            else ASSERT_NE(px(x, y), kWhite) << x << ',' << y;
        }
    makeSurface(60, 20);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 3, 2, "Ab", 2);
    EXPECT_EQ(colours(RECT{0, 0, 60, 20}), (std::set<Pixel>{kBlack, kWhite}));
}

TEST_F(GdiTest, TextAlignmentPlacesTheReferencePoint) {
    TEXTMETRIC tm;
    // Taken once before the loop, as the system font is in use for every case.
    GetTextMetrics(dc, &tm);
    struct Case {
        UINT align;
        int wantLeftOffset;  // in widths of the text
        int wantTop;         // 0 top, 1 baseline, 2 bottom
    };
    const Case cases[] = {{TA_LEFT | TA_TOP, 0, 0}, {TA_RIGHT | TA_TOP, -2, 0}, {TA_CENTER | TA_TOP, -1, 0},
                          {TA_LEFT | TA_BASELINE, 0, 1}, {TA_LEFT | TA_BOTTOM, 0, 2}};
    for (const Case& c : cases) {
        makeSurface(120, 60);
        const int w = width(dc, "Hi");
        SetBkColor(dc, RGB(0, 0, 0));  // the opaque cell shows where the text went
        SetTextAlign(dc, c.align);
        TextOut(dc, 60, 30, "Hi", 2);
        // The offset counts half widths: -2 puts the left edge at 60 - w, and -1 at 60 - w / 2.
        // Division drops the fraction, so w = 15 centres at 53.
        const int left = 60 + c.wantLeftOffset * w / 2;
        // The reference y of 30 is the cell's top, baseline or bottom. With 16-pixel text the
        // bottom case starts at row 14.
        const int top = c.wantTop == 0 ? 30 : c.wantTop == 1 ? 30 - tm.tmAscent : 30 - tm.tmHeight;
        const auto ink = inked();
        ASSERT_FALSE(ink.empty());
        // Black text on a black background makes the cell a solid block, and inked lists points
        // row by row, so the first is the top left corner and the last the bottom right one.
        EXPECT_EQ(ink.front().x, left) << c.align;
        EXPECT_EQ(ink.front().y, top) << c.align;
        EXPECT_EQ(ink.back().x, left + w - 1) << c.align;
        EXPECT_EQ(ink.back().y, top + tm.tmHeight - 1) << c.align;
    }
}

TEST_F(GdiTest, UpdateCPDrawsAtAndAdvancesTheCurrentPosition) {
    makeSurface(200, 20);
    SetTextAlign(dc, TA_UPDATECP);
    MoveTo(dc, 5, 0);
    // Under TA_UPDATECP the coordinates passed are ignored. The pair 100, 100 lies below the
    // 20-row surface, so using it would leave nothing drawn.
    TextOut(dc, 100, 100, "Call", 4);
    TextOut(dc, 100, 100, "Line", 4);
    // The low word is x. It has moved from 5 by the width of both pieces, which equals that of the
    // joined text because there is no kerning.
    EXPECT_EQ(LOWORD(GetCurrentPosition(dc)), 5 + width(dc, "CallLine"));
    // The same pixels as the whole text in one call.
    const Surface parts = surface;
    // The new DC is back to default alignment, so the 5, 0 passed next is honoured and not
    // ignored.
    makeSurface(200, 20);
    TextOut(dc, 5, 0, "CallLine", 8);
    EXPECT_EQ(surface, parts);
}

TEST_F(GdiTest, ExtTextOutOpaquesClipsAndSpaces) {
    makeSurface(80, 24);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGB(0, 0, 255));
    const RECT box{10, 2, 30, 20};
    // ETO_OPAQUE fills the box even though the background mode is transparent, including the two
    // columns left of the text, and ETO_CLIPPED cuts the text at column 30.
    ASSERT_TRUE(ExtTextOut(dc, 12, 2, ETO_OPAQUE | ETO_CLIPPED, &box, "Wide text", 9, nullptr));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool inBox = x >= 10 && x < 30 && y >= 2 && y < 20;
            if (!inBox) { ASSERT_EQ(px(x, y), kWhite) << x << ',' << y; }
        }
    // No white is left inside the box, so the fill reached all of it, and black shows that some
    // text was drawn.
    EXPECT_EQ(colours(box), (std::set<Pixel>{0x0000FF, kBlack}));
    // Given advances replace the font's.
    makeSurface(80, 24);
    const int dx[] = {20, 20};
    ExtTextOut(dc, 0, 0, 0, nullptr, "ll", 2, dx);
    const auto ink = inkedSet();
    int columns = 0;
    for (int x = 0; x < 80; ++x)
        if (ink.count({x, 8})) ++columns;
    EXPECT_GT(columns, 0);
    // The set is ordered by x and then y, so its first entry is the topmost ink in the leftmost
    // inked column. With an advance of 20, the second l must ink the same spot 20 columns further
    // right.
    EXPECT_TRUE(ink.count({20 + ink.begin()->first, ink.begin()->second}));
}

TEST_F(GdiTest, DrawTextLaysOutLinesAndMnemonics) {
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int lh = tm.tmHeight;
    struct Case {
        const char* text;
        UINT format;
        RECT rect;
        int wantHeight;
        RECT wantCalc;
    };
    // Expected widths come from the font itself, so the cases fix the layout rules and not
    // particular pixel counts.
    const int wAB = width(dc, "ab"), wABCD = width(dc, "ab cd");
    // The two DT_WORDBREAK rows differ by one pixel: at exactly wABCD the text stays on one line,
    // at wABCD - 1 it takes two. A carriage return with a line feed is one break, a mnemonic's
    // ampersand takes no width, a doubled one counts as a single character, and an empty text
    // still has one line's height.
    const Case cases[] = {
        {"ab", DT_SINGLELINE, {0, 0, 100, 50}, lh, {0, 0, wAB, lh}},
        {"ab\ncd", 0, {0, 0, 100, 50}, 2 * lh, {0, 0, width(dc, "cd") > wAB ? width(dc, "cd") : wAB, 2 * lh}},
        {"ab\r\ncd", 0, {0, 0, 100, 50}, 2 * lh, {0, 0, std::max(width(dc, "cd"), wAB), 2 * lh}},
        {"ab cd", DT_WORDBREAK, {0, 0, wABCD, 50}, lh, {0, 0, wABCD, lh}},
        {"ab cd", DT_WORDBREAK, {0, 0, wABCD - 1, 50}, 2 * lh, {0, 0, std::max(wAB, width(dc, "cd")), 2 * lh}},
        {"&ab", DT_SINGLELINE, {0, 0, 100, 50}, lh, {0, 0, wAB, lh}},
        {"&ab", DT_SINGLELINE | DT_NOPREFIX, {0, 0, 100, 50}, lh, {0, 0, width(dc, "&ab"), lh}},
        {"a&&b", DT_SINGLELINE, {0, 0, 100, 50}, lh, {0, 0, width(dc, "a&b"), lh}},
        // Tabs go to the next multiple of eight average character widths.
        {"a\tb", DT_SINGLELINE | DT_EXPANDTABS, {0, 0, 300, 50}, lh, {0, 0, 8 * tm.tmAveCharWidth + width(dc, "b"), lh}},
        {"", DT_SINGLELINE, {5, 5, 100, 50}, lh, {5, 5, 5, 5 + lh}},
    };
    for (const Case& c : cases) {
        RECT r = c.rect;
        // DT_CALCRECT draws nothing and shrinks or grows r to fit the text. The length of -1 means
        // the text runs to its terminating null.
        EXPECT_EQ(DrawText(dc, c.text, -1, &r, c.format | DT_CALCRECT), c.wantHeight) << c.text;
        EXPECT_EQ(r, c.wantCalc) << c.text << " format " << c.format;
        makeSurface(100, 50);
        // The measuring call has overwritten r, so the layout rectangle is restored before
        // drawing. The drawing call must return the same height.
        r = c.rect;
        EXPECT_EQ(DrawText(dc, c.text, -1, &r, c.format), c.wantHeight) << c.text;
    }
}

TEST_F(GdiTest, DrawTextAlignsWithinItsRectangleAndClipsToIt) {
    const int w = width(dc, "Hi");
    struct Case {
        UINT format;
        int left, top;
    };
    // The rectangle spans 10 to 90 and 5 to 45, so it is 80 by 40. With 16-pixel text, centring
    // vertically gives 5 + 12 = 17 and bottom alignment gives 29.
    const Case cases[] = {{DT_SINGLELINE, 10, 5},
                          {DT_SINGLELINE | DT_CENTER, 10 + (80 - w) / 2, 5},
                          {DT_SINGLELINE | DT_RIGHT, 90 - w, 5},
                          {DT_SINGLELINE | DT_VCENTER, 10, 5 + (40 - 16) / 2},
                          {DT_SINGLELINE | DT_BOTTOM, 10, 45 - 16}};
    for (const Case& c : cases) {
        makeSurface(100, 60);
        SetBkColor(dc, RGB(0, 0, 0));
        RECT r{10, 5, 90, 45};
        DrawText(dc, "Hi", 2, &r, c.format);
        const auto ink = inked();
        ASSERT_FALSE(ink.empty());
        EXPECT_EQ(ink.front(), (POINT{c.left, c.top})) << c.format;
        // The rectangle's far edges are exclusive, so the last inked pixel is one short of the
        // width, and 15 rows below the top.
        EXPECT_EQ(ink.back(), (POINT{c.left + w - 1, c.top + 15})) << c.format;
    }
    makeSurface(100, 60);
    // The rectangle is smaller than the text's cell both ways, so ink past column or row 5 would
    // mean that clipping failed.
    RECT small{0, 0, 6, 6};
    SetBkColor(dc, RGB(0, 0, 0));
    DrawText(dc, "Clipped", -1, &small, DT_SINGLELINE);
    for (const POINT& p : inked()) {
        EXPECT_LT(p.x, 6);
        EXPECT_LT(p.y, 6);
    }
}

TEST_F(GdiTest, DrawTextUnderlinesTheMnemonicCharacterOnly) {
    makeSurface(100, 20);
    SetBkMode(dc, TRANSPARENT);
    RECT r{0, 0, 100, 20};
    DrawText(dc, "&Help", -1, &r, DT_SINGLELINE);
    // The surface is copied because the next makeSurface replaces it; the copy is then compared
    // with the unmarked drawing.
    const Surface marked = surface;
    makeSurface(100, 20);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, "Help", -1, &r, DT_SINGLELINE);
    const int wH = width(dc, "H");
    // Only pixels under the H differ, all on one row, all ink.
    int row = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x) {
            if (marked.at(x, y) == surface.at(x, y)) continue;
            EXPECT_LT(x, wH) << x << ',' << y;
            EXPECT_EQ(marked.at(x, y), kBlack);
            // The first differing pixel fixes the row, and later ones must share it. With no
            // difference at all, row stays at -1 and the last check fails.
            if (row < 0) row = y;
            EXPECT_EQ(y, row);
        }
    EXPECT_GT(row, 12);
}

// On a desktop scaled by a whole factor, a font whose height that factor
// divides lays text out exactly as the 96-dpi desktop's font of the divided
// height, enlarged: widths, cell and ascent. Its glyphs are its own, drawn at
// the full size rather than enlarged. Other heights and other scales keep
// their own measures.
TEST_F(GdiTest, OnAWholeScaleTextLiesOnTheGridOfScaleOneEnlarged) {
    struct Measure {
        int width = 0;
        int charA = 0;
        int height = 0;
        int ascent = 0;
        int average = 0;
        // The defaulted comparison covers all five fields, so one EXPECT_EQ checks the whole
        // measure.
        bool operator==(const Measure&) const = default;
    };
    // The result depends on the display scale in force when the font is made and measured, so
    // callers set the scale first. The font is deselected and deleted before returning, leaving dc
    // as it was.
    auto measure = [&](int height, const char* face, const char* text = "ShowWindow(hwnd, nCmdShow);") {
        Measure m;
        const HFONT font = makeFont(height, face);
        const HGDIOBJ old = SelectObject(dc, font);
        m.width = width(dc, text);
        GetCharWidth(dc, 'A', 'A', &m.charA);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        m.height = tm.tmHeight;
        m.ascent = tm.tmAscent;
        m.average = tm.tmAveCharWidth;
        SelectObject(dc, old);
        DeleteObject(font);
        return m;
    };
    struct Case {
        int height;
        const char* face;
    } cases[] = {{13, "MS Sans Serif"}, {-13, "MS Sans Serif"}, {20, "System"}, {15, "Courier New"},
                 {-11, "Times New Roman"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
        platform::gdi::setDisplayScale(1.0);
        // The three references are taken at scale 1. For height 13 they are the fonts of 13, 26
        // and 27; for -13 they are -13, -26 and -25.
        const Measure one = measure(c.height, c.face);
        const Measure natural = measure(2 * c.height, c.face);
        const Measure odd = measure(2 * c.height + 1, c.face);
        for (int factor : {2, 3}) {
            platform::gdi::setDisplayScale(factor);
            // At factor 3 a height of 13 becomes 39, and its widths must be exactly three times
            // those of the 13 font, with no rounding allowed for.
            const Measure large = measure(factor * c.height, c.face);
            EXPECT_EQ(large.width, factor * one.width) << "at " << factor;
            EXPECT_EQ(large.charA, factor * one.charA) << "at " << factor;
            EXPECT_EQ(large.height, factor * one.height) << "at " << factor;
            EXPECT_EQ(large.ascent, factor * one.ascent) << "at " << factor;
            EXPECT_EQ(large.average, factor * one.average) << "at " << factor;
        }
        // Not a whole scale, or a height the factor does not divide: the font's own measures.
        platform::gdi::setDisplayScale(1.5);
        // Height 26 at scale 1.5 must match the plain 26 font in every field, not the doubled 13
        // font.
        EXPECT_EQ(measure(2 * c.height, c.face), natural);
        platform::gdi::setDisplayScale(2.0);
        // The factor 2 does not divide 27 or -25, so these heights keep the measures they have at
        // scale 1.
        EXPECT_EQ(measure(2 * c.height + 1, c.face), odd);
    }

    // The glyphs at twice the size are drawn anew, inside the enlarged cell.
    auto ink = [&](int height) {
        makeSurface(200, 80);
        const HFONT font = makeFont(height, "MS Sans Serif");
        const HGDIOBJ old = SelectObject(dc, font);
        TextOut(dc, 0, 0, "eg", 2);
        SelectObject(dc, old);
        DeleteObject(font);
        return inkedSet();
    };
    platform::gdi::setDisplayScale(1.0);
    const Measure small = measure(13, "MS Sans Serif", "eg");
    // This is what plain enlargement would give: the pixel (3, 5) becomes (6, 10), (7, 10), (6,
    // 11) and (7, 11). It is built while the scale is still 1, since ink draws at the current
    // scale.
    std::set<std::pair<int, int>> doubled;
    for (const auto& [x, y] : ink(13))
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) doubled.insert({2 * x + dx, 2 * y + dy});
    platform::gdi::setDisplayScale(2.0);
    const std::set<std::pair<int, int>> large = ink(26);
    EXPECT_NE(large, doubled) << "the glyphs are enlarged pixels, not drawn at their size";
    for (const auto& [x, y] : large) {
        // Glyphs drawn anew may overhang the doubled width slightly, so two columns of slack are
        // given to the right, but none is given below the cell.
        EXPECT_LT(x, 2 * small.width + 2);
        EXPECT_LT(y, 2 * small.height);
    }
    // The scale is set through a free function and not on dc, so it is put back to 1 for the tests
    // that follow.
    platform::gdi::setDisplayScale(1.0);
}

// The last hairline of a text cell is left to the mnemonic's underline: the
// underscore does not ink it. Reaching down to it, the underscore ran into
// what lies below the cell, and in a list's selected row, whose highlight is
// as tall as the cell, it was lost against the white of the row beneath.
TEST_F(GdiTest, TheUnderscoreStaysOffTheCellsLastHairline) {
    // A null face stands for the stock system font, whose height and weight entries are not used
    // to make a font.
    struct Case {
        int height;
        const char* face;
        int weight;
    } cases[] = {{0, nullptr, FW_BOLD},          {13, "MS Sans Serif", FW_NORMAL}, {13, "MS Sans Serif", FW_BOLD},
                 {-11, "MS Sans Serif", FW_BOLD}, {15, "Courier New", FW_NORMAL},  {-11, "Times New Roman", FW_NORMAL}};
    for (int factor : {1, 2}) {
        platform::gdi::setDisplayScale(factor);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.face ? c.face : "System") + " " + std::to_string(c.height) + " at " +
                         std::to_string(factor));
            // The underscore is tried alone, between letters, and doubled at both ends of a word.
            for (const char* text : {"_", "a_b", "__init__"}) {
                makeSurface(400, 80);
                SetBkMode(dc, TRANSPARENT);
                const HFONT font = c.face ? makeFont(factor * c.height, c.face, c.weight) : HFONT();
                const HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
                TEXTMETRIC tm{};
                GetTextMetrics(dc, &tm);
                TextOut(dc, 0, 0, text, static_cast<int>(std::strlen(text)));
                SelectObject(dc, old);
                // Only a font made here is deleted; the stock font is left alone.
                if (font) DeleteObject(font);
                const std::vector<POINT> ink = inked();
                ASSERT_FALSE(ink.empty()) << text;
                // The hairline is as thick as the factor. For height 13 at factor 2 the cell has
                // 26 rows, so ink must stay above row 24, while at factor 1 it must stay above row
                // 12.
                for (const POINT& p : ink) EXPECT_LT(p.y, tm.tmHeight - factor) << text << " at " << p.x << ',' << p.y;
            }
        }
    }
    platform::gdi::setDisplayScale(1.0);
}
