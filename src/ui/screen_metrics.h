// Screen metrics and the scaling of layout constants.
//
// Layouts are written for a 640 x 480 screen and scaled to the real one;
// gaps and text margins are counted in the width and height of the letter
// "h" in the display's default font. MeasureScreen takes the measurements
// once, before any window is made; everything else only reads them.
#pragma once

#include "platform/win16.h"

#include <cstdint>

struct ScreenMetrics {
    std::int16_t screenWidth = 640;
    std::int16_t screenHeight = 480;
    std::int16_t charWidth = 0;
    std::int16_t charHeight = 0;
    POINT screenSizeMils{};  // thousandths of an inch, as the display maps them
};

// The program's measurements, filled by MeasureScreen.
ScreenMetrics& screenMetrics();

void MeasureScreen();

std::int16_t ScreenWidth();
std::int16_t ScreenHeight();
std::int16_t CharWidth();
std::int16_t CharHeight();
POINT ScreenSizeMils();

std::int16_t ScaleX(std::int16_t v);
std::int16_t ScaleY(std::int16_t v);
// A length the layout gives in pixels of the 96-dpi desktop (a 2-pixel gap,
// an arrow's head, a 16-pixel bitmap) times the width of a hairline
// (SM_CXBORDER): the same at scale 1, and growing on a scaled desktop with
// the pens and the bitmaps it sits among.
std::int16_t ScalePixels(std::int16_t v);
std::int32_t MilsToPixelsX(std::int32_t v);
std::int32_t MilsToPixelsY(std::int32_t v);
// The pixel height of a point size on the device, through the twips mapping.
int PointsToPixels(HDC dc, int points);
