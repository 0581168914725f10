// Mnemonic text, CharsThatFit and the program's fonts.
#include "ui/app_font.h"
#include "ui/mnemonic_text.h"
#include "ui/screen_metrics.h"
#include "ui/text_fit.h"

#include "platform/gdi/display_dc.h"
#include "ui_draw_support.h"

#include <cstring>

namespace ui_draw_test {
namespace {

// The width GetTextExtent gives for the whole string, used as the measure for the helpers below.
int width(HDC dc, const char* s) { return LOWORD(GetTextExtent(dc, s, static_cast<int>(std::strlen(s)))); }

TEST_F(DrawTest, MnemonicExtentLeavesTheMarksOut) {
    struct Case {
        const char* text;
        const char* plain;
    };
    // Each mark is dropped, even one at the end with nothing to underline. A doubled mark does not
    // stand for a literal ampersand: "a&&b" measures as "ab".
    const Case cases[] = {{"&Help", "Help"}, {"Save &As", "Save As"}, {"a&&b", "ab"}, {"No marks", "No marks"},
                          {"end&", "end"}};
    for (const Case& c : cases) {
        const DWORD e = MnemonicTextExtent(dc, c.text, -1);
        EXPECT_EQ(LOWORD(e), width(dc, c.plain)) << c.text;
        EXPECT_EQ(HIWORD(e), 16) << c.text;
    }
    // With no character left to measure the whole value is 0, height included.
    EXPECT_EQ(MnemonicTextExtent(dc, "&", -1), 0u);
    EXPECT_EQ(MnemonicTextExtent(dc, "", -1), 0u);
    // The length counts the mark too: three characters of "&Help" are "&He", measured as "He".
    EXPECT_EQ(LOWORD(MnemonicTextExtent(dc, "&Help", 3)), width(dc, "He"));
}

TEST_F(DrawTest, MnemonicTextUnderlinesTheMarkedCharactersOnly) {
    struct Case {
        const char* marked;
        const char* plain;
        std::vector<const char*> underlinedAfter;  // the text before each underlined character
    };
    const Case cases[] = {{"&Help", "Help", {""}}, {"Sa&ve &As", "Save As", {"Sa", "Save "}}, {"Plain", "Plain", {}}};
    for (const Case& c : cases) {
        makeSurface(120, 24, kWhite);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 255));
        const std::size_t objects = platform::gdi::gdiObjectCount();
        ASSERT_TRUE(DrawMnemonicText(dc, 3, 2, c.marked, -1)) << c.marked;
        EXPECT_EQ(platform::gdi::gdiObjectCount(), objects);
        // A copy, because makeSurface replaces the surface. The plain text is then drawn at the
        // same place, and whatever differs between the two pictures is the underlining.
        const platform::gdi::Surface marked = surface;
        makeSurface(120, 24, kWhite);
        // The new surface came with a new DC, so mode and colour have to be set again or the
        // letters themselves would differ.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 255));
        TextOut(dc, 3, 2, c.plain, static_cast<int>(std::strlen(c.plain)));
        // Under each marked character, from its left edge for its width, the
        // row y + CharHeight - 1 in the text colour; nothing else differs.
        std::set<int> want;
        for (const char* before : c.underlinedAfter) {
            const int left = 3 + width(dc, before);
            // The character after the given prefix: for "Save As" and "Sa" it is plain[2], the
            // "v".
            const char ch[2] = {c.plain[std::strlen(before)], 0};
            for (int x = left; x < left + width(dc, ch); ++x) want.insert(x);
        }
        std::set<int> got;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 120; ++x) {
                if (marked.at(x, y) == surface.at(x, y)) continue;
                // With the text at y = 2 and a character height of 16, the underline lies on row
                // 17.
                EXPECT_EQ(y, 2 + CharHeight() - 1) << c.marked << ' ' << x << ',' << y;
                EXPECT_EQ(marked.at(x, y), 0x0000FFu) << c.marked;
                got.insert(x);
            }
        // Pixels already blue under the plain text need not differ.
        for (int x : got) EXPECT_TRUE(want.count(x)) << c.marked << " stray underline at " << x;
        // Looks at the marked picture itself, not at the differences, so a pixel that was blue in
        // both still counts as underlined.
        for (int x : want)
            EXPECT_EQ(marked.at(x, 2 + CharHeight() - 1), 0x0000FFu) << c.marked << " missing underline at " << x;
    }
}

// Length 0 stands for the whole string, and a negative width gives -1.
TEST_F(DrawTest, CharsThatFitCountsLeadingCharacters) {
    const char* text = "Hello world";
    const int whole = width(dc, text), hel = width(dc, "Hel");
    struct Case {
        int length, width, want;
    };
    // A prefix fits only if it is narrower than the width: exactly the width of "Hel" gives 2, one
    // pixel more gives 3. The text asked for as a whole may fill the width exactly, so the full
    // width gives 11 and one pixel less gives 10. A length of 5 caps the count however wide the
    // room.
    const Case cases[] = {
        {0, whole, 11},        {0, whole + 50, 11}, {11, whole - 1, 10}, {0, 0, 0},     {0, -1, -1},
        {0, hel, 2},           {0, hel + 1, 3},     {5, whole, 5},       {0, 1, 0},     {5, hel + 1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharsThatFit(dc, text, c.length, c.width), c.want) << c.length << " in " << c.width;
}

TEST_F(DrawTest, AppFontsTakeTheirStyleBits) {
    struct Case {
        int bits;
        int weight;
        BYTE italic, underline, pitch;
    };
    // The bits combine freely, and those not given leave normal weight, no italic or underline,
    // and the default pitch.
    const Case cases[] = {{0, FW_NORMAL, 0, 0, DEFAULT_PITCH},
                          {kFontBold, FW_BOLD, 0, 0, DEFAULT_PITCH},
                          {kFontItalic | kFontUnderline, FW_NORMAL, 1, 1, DEFAULT_PITCH},
                          {kFontFixedPitch | kFontBold, FW_BOLD, 0, 0, FIXED_PITCH}};
    for (const Case& c : cases) {
        const HFONT font = CreateAppFont(PointsToPixels(dc, 8), "MS Sans Serif", c.bits);
        LOGFONT lf;
        ASSERT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
        // 8 points come to 11 pixels. A positive height asks for the cell height, which is why the
        // measured text below is 11 high as well.
        EXPECT_EQ(lf.lfHeight, 11) << c.bits;
        EXPECT_EQ(lf.lfWidth, 0);
        EXPECT_EQ(lf.lfEscapement, 0);
        EXPECT_EQ(lf.lfWeight, c.weight) << c.bits;
        EXPECT_EQ(lf.lfItalic, c.italic) << c.bits;
        EXPECT_EQ(lf.lfUnderline, c.underline) << c.bits;
        EXPECT_EQ(lf.lfStrikeOut, 0);
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(lf.lfPitchAndFamily, c.pitch) << c.bits;
        EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
        // Selected, it gives text of that cell height.
        SelectObject(dc, font);
        EXPECT_EQ(HIWORD(GetTextExtent(dc, "h", 1)), 11);
        // A font still selected in a DC must not be deleted, so the system font takes its place
        // first.
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

}  // namespace
}  // namespace ui_draw_test
