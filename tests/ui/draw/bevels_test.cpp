// The 3-D primitives, pixel by pixel.
#include "ui/bevels.h"

#include "platform/gdi/display_dc.h"
#include "ui_draw_support.h"

namespace ui_draw_test {
namespace {

// Every primitive leaves the DC's pen as it was and no object behind.
class PenKept {
public:
    explicit PenKept(HDC dc) : dc_(dc), pen_(CreatePen(PS_SOLID, 1, RGB(1, 2, 3))) {
        SelectObject(dc_, pen_);
        objects_ = platform::gdi::gdiObjectCount();
    }
    ~PenKept() {
        EXPECT_EQ(platform::gdi::gdiObjectCount(), objects_);
        EXPECT_EQ(SelectObject(dc_, GetStockObject(BLACK_PEN)), HGDIOBJ(pen_));
        DeleteObject(pen_);
    }

private:
    HDC dc_;
    HPEN pen_;
    std::size_t objects_ = 0;
};

TEST_F(DrawTest, SunkenFrameIsTwoPixelsJustOutsideTheRectangle) {
    makeSurface(10, 9);
    {
        PenKept kept(dc);
        DrawSunkenFrame(dc, 3, 3, 7, 6);
    }
    EXPECT_EQ(compareArt(surface,
                         {"..........",
                          ".DDDDDDDW.",
                          ".DBBBBBLW.",
                          ".DB....LW.",
                          ".DB....LW.",
                          ".DB....LW.",
                          ".DLLLLLLW.",
                          ".WWWWWWWW.",
                          ".........."},
                         grayKey(0x00FF00)),
              "");
}

TEST_F(DrawTest, BevelIsRaisedOrSunkenAroundOrOnTheRectangle) {
    struct Case {
        const char* name;
        RECT r;
        bool sunken, outside;
        std::vector<std::string> art;
    };
    const Case cases[] = {
        {"sunken, outside", {2, 2, 6, 5}, true, true,
         {"........", ".DDDDDW.", ".D....W.", ".D....W.", ".D....W.", ".DWWWWW.", "........"}},
        {"raised, outside", {2, 2, 6, 5}, false, true,
         {"........", ".WWWWWD.", ".W....D.", ".W....D.", ".W....D.", ".WDDDDD.", "........"}},
        // On the rectangle's own outermost pixels: nothing outside (1,1)-(7,6).
        {"raised, on", {1, 1, 7, 6}, false, false,
         {"........", ".WWWWWD.", ".W....D.", ".W....D.", ".W....D.", ".WDDDDD.", "........"}},
    };
    for (const Case& c : cases) {
        makeSurface(8, 7);
        {
            PenKept kept(dc);
            DrawBevel(dc, c.r.left, c.r.top, c.r.right, c.r.bottom, c.sunken, c.outside);
        }
        EXPECT_EQ(compareArt(surface, c.art, grayKey(0x00FF00)), "") << c.name;
    }
}

TEST_F(DrawTest, BevelNotOutsideTenByTenPaintsOnlyInside) {
    makeSurface(14, 14);
    DrawBevel(dc, 2, 2, 12, 12, true, false);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            const bool inside = x >= 2 && x < 12 && y >= 2 && y < 12;
            const bool edge = inside && (x == 2 || x == 11 || y == 2 || y == 11);
            EXPECT_EQ(surface.at(x, y) != 0x00FF00, edge) << x << ',' << y;
        }
}

TEST_F(DrawTest, EtchedLinesPutWhiteBelowOrRightOfTheDarkLine) {
    makeSurface(8, 7);
    {
        PenKept kept(dc);
        DrawEtchedLine(dc, 1, 1, 6, 1);
        DrawEtchedLine(dc, 1, 3, 1, 6);
    }
    EXPECT_EQ(compareArt(surface, {"........", ".DDDDD..", ".WWWWW..", ".DW.....", ".DW.....", ".DW.....", "........"},
                         grayKey(0x00FF00)),
              "");
}

TEST_F(DrawTest, DiagonalEtchedLineIsAnInternalError) {
    EXPECT_DEATH(
        {
            reportInternalErrorsPlainly();
            DrawEtchedLine(dc, 1, 1, 5, 5);
        },
        "Internal error: ...src.rect3d, line 70\\.");
}

TEST_F(DrawTest, LabelBoxIsSizedToItsTextAndSunken) {
    makeSurface(80, 30, kWhite);
    SetBkMode(dc, OPAQUE);
    const int textWidth = LOWORD(GetTextExtent(dc, "Ab", 2));
    RECT box{};
    const std::size_t objects = platform::gdi::gdiObjectCount();
    const DWORD size = DrawLabelBox(dc, 4, 5, "Ab", 0, 20, RGB(0, 255, 255), &box);
    EXPECT_EQ(platform::gdi::gdiObjectCount(), objects);
    const int w = textWidth + 10;
    EXPECT_EQ(LOWORD(size), w);
    EXPECT_EQ(HIWORD(size), 20);
    EXPECT_EQ(box, (RECT{4, 5, 4 + w, 25}));
    // The bevel lies just outside the box: dark above and left, white below
    // and right.
    EXPECT_EQ(surface.at(3, 4), kDark);
    EXPECT_EQ(surface.at(10, 4), kDark);
    EXPECT_EQ(surface.at(3, 24), kDark);
    EXPECT_EQ(surface.at(4 + w, 4), kWhite);
    EXPECT_EQ(surface.at(10, 25), kWhite);
    // Cyan inside, the text in the text colour from x + h/4, transparently.
    int left = 99, right = -1;
    for (int y = 5; y < 25; ++y)
        for (int x = 4; x < 4 + w; ++x) {
            const Pixel p = surface.at(x, y);
            ASSERT_TRUE(p == 0x00FFFF || p == kBlack) << x << ',' << y;
            if (p == kBlack) left = std::min(left, x), right = std::max(right, x);
        }
    EXPECT_GE(left, 9);
    EXPECT_LT(right, 9 + textWidth);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    // A length counts characters.
    makeSurface(80, 30, kWhite);
    EXPECT_EQ(LOWORD(DrawLabelBox(dc, 4, 5, "Abcdef", 2, 20, RGB(0, 255, 255), &box)), w);
}

}  // namespace
}  // namespace ui_draw_test
