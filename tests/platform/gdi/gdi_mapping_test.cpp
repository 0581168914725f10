// Mapping modes: logical to device and back.
#include "gdi_fixture.h"

using namespace platform::gdi;

TEST_F(GdiTest, MappingModesConvertAtTheLogicalInch) {
    struct Case {
        int mode;
        POINT logical, device;
    };
    // 96 pixels to the inch on a 640 x 480 screen; the metric and English
    // modes count y upwards.
    const Case cases[] = {
        {MM_TEXT, {17, 23}, {17, 23}},          {MM_HIENGLISH, {1000, -500}, {96, 48}},
        {MM_LOENGLISH, {100, -100}, {96, 96}},  {MM_TWIPS, {1440, -720}, {96, 48}},
        {MM_TWIPS, {0, 150}, {0, -10}},         {MM_LOMETRIC, {254, -254}, {96, 96}},
        {MM_HIMETRIC, {2540, 0}, {96, 0}},
    };
    for (const Case& c : cases) {
        SetMapMode(dc, c.mode);
        POINT p = c.logical;
        ASSERT_TRUE(LPtoDP(dc, &p, 1));
        EXPECT_EQ(p, c.device) << "mode " << c.mode;
        ASSERT_TRUE(DPtoLP(dc, &p, 1));
        EXPECT_EQ(p, c.logical) << "mode " << c.mode;
    }
    // The screen's size in thousandths of an inch.
    SetMapMode(dc, MM_HIENGLISH);
    POINT size{640, -480};
    DPtoLP(dc, &size, 1);
    EXPECT_EQ(size, (POINT{6667, 5000}));
}

TEST_F(GdiTest, OriginsAndExtentsMoveAndScale) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 200, -50);
    SetWindowOrg(dc, 10, 10);
    SetViewportOrg(dc, 5, 40);
    POINT p{60, 30};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p, (POINT{105, 30}));
    EXPECT_EQ(GetWindowOrg(dc), static_cast<DWORD>(MAKELONG(10, 10)));
    EXPECT_EQ(GetViewportExt(dc), static_cast<DWORD>(MAKELONG(200, static_cast<WORD>(-50))));
    // Extents are fixed in the other modes.
    SetMapMode(dc, MM_TEXT);
    SetWindowExt(dc, 5, 5);
    EXPECT_EQ(GetWindowExt(dc), static_cast<DWORD>(MAKELONG(1, 1)));
}

TEST_F(GdiTest, IsotropicModeKeepsUnitsEqualOnBothAxes) {
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 400, 200);  // the x scale shrinks to the y one
    EXPECT_EQ(GetViewportExt(dc), static_cast<DWORD>(MAKELONG(200, 200)));
    SetViewportExt(dc, 300, -600);  // now y shrinks, keeping its sign
    EXPECT_EQ(GetViewportExt(dc), static_cast<DWORD>(MAKELONG(300, static_cast<WORD>(-300))));
    POINT p{50, 50};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p, (POINT{150, -150}));
}

TEST_F(GdiTest, ShapesAndFillsUseLogicalCoordinates) {
    makeSurface(20, 20);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 1, 1);
    SetViewportExt(dc, 2, 2);
    SetViewportOrg(dc, 1, 1);
    const RECT r{1, 1, 3, 2};
    FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
    // Device (3, 3) to (7, 5).
    std::set<std::pair<int, int>> want;
    for (int y = 3; y < 5; ++y)
        for (int x = 3; x < 7; ++x) want.insert({x, y});
    EXPECT_EQ(inkedSet(), want);
}
