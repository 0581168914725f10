// Screen measurement and the scaling of layout constants.
#include "ui/screen_metrics.h"

#include "ui_draw_support.h"

namespace ui_draw_test {
namespace {

TEST_F(DrawTest, MeasuresTheVgaScreen) {
    EXPECT_EQ(ScreenWidth(), 640);
    EXPECT_EQ(ScreenHeight(), 480);
    EXPECT_EQ(CharHeight(), 16);
    const HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(CharWidth(), LOWORD(GetTextExtent(ic, "h", 1)));
    DeleteDC(ic);
    // At 96 pixels to the inch, 640 pixels are 6666.7 mils, rounded to 6667. Going back, 1500 *
    // 640 / 6667 is just under 144, and the 143 expected below shows that the fraction is dropped.
    EXPECT_EQ(ScreenSizeMils(), (POINT{6667, 5000}));
    // A face 1.5 inches wide, as the installer's progress clock asks.
    EXPECT_EQ(MilsToPixelsX(1500), 143);
    EXPECT_EQ(MilsToPixelsY(1000), 96);
}

TEST_F(DrawTest, AFreshPlatformForgetsTheLastScreensMeasures) {
    start(SIZE{1024, 768});
    EXPECT_EQ(ScreenWidth(), 1024);
    // The next context (the next test's driver) starts unmeasured, not with the old screen.
    TearDown();
    // The old driver must be gone before this one is made. Calling TearDown by hand does no harm,
    // as it clears what it frees and can run again.
    platform::TestDriver fresh(SIZE{800, 600});
    // Until MeasureScreen runs, the width is a default of 640 and the character height is 0.
    EXPECT_EQ(ScreenWidth(), 640);
    EXPECT_EQ(CharHeight(), 0);
    MeasureScreen();
    EXPECT_EQ(ScreenWidth(), 800);
}

TEST_F(DrawTest, ScalesLayoutConstantsToTheScreen) {
    struct Case {
        SIZE screen;
        std::int16_t in, x, y;
    };
    // Both axes grow by the same ratio here. 7 * 800 / 640 = 8.75 gives 9, but -20 * 1024 / 640 =
    // -32 gives -31: the results fit adding a half and then cutting toward zero.
    const Case cases[] = {
        {{640, 480}, 20, 20, 20},   {{640, 480}, 280, 280, 280}, {{1024, 768}, 20, 32, 32},
        {{800, 600}, 7, 9, 9},      {{1024, 768}, -20, -31, -31},
    };
    for (const Case& c : cases) {
        start(c.screen);
        EXPECT_EQ(ScaleX(c.in), c.x) << c.screen.cx << 'x' << c.screen.cy << ' ' << c.in;
        EXPECT_EQ(ScaleY(c.in), c.y) << c.screen.cx << 'x' << c.screen.cy << ' ' << c.in;
    }
}

TEST_F(DrawTest, PointsToPixelsGoesThroughTwipsAndRestoresTheMode) {
    const HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    // A mode other than the default, so that a reset to MM_TEXT would not pass for a restore.
    SetMapMode(ic, MM_LOENGLISH);
    // 8 points are 160 twips, and 160 * 96 / 1440 = 10.67 rounds to 11.
    EXPECT_EQ(PointsToPixels(ic, 8), 11);
    EXPECT_EQ(PointsToPixels(ic, 12), 16);
    EXPECT_EQ(PointsToPixels(ic, 20), 27);
    EXPECT_EQ(GetMapMode(ic), MM_LOENGLISH);
    DeleteDC(ic);
}

}  // namespace
}  // namespace ui_draw_test
