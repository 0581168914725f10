/*
 * Measures the display once and answers scaling questions from the stored numbers. MeasureScreen
 * fills the ScreenMetrics held by the platform context; the accessors, ScaleX, ScaleY and the mils
 * conversions read it back, so they give defaults until it has run. PointsToPixels and ScalePixels
 * do not use the stored numbers.
 */
#include "screen_metrics.h"

#include "checked_calls.h"

#include "platform/context.h"

#include <algorithm>

namespace {

// Measured for the display of the platform context, so it goes with it.
struct MeasuredScreen : platform::AreaState {
    ScreenMetrics metrics;
};

}  // namespace

ScreenMetrics& screenMetrics() { return platform::context().programPart<MeasuredScreen>("ui.screen_metrics").metrics; }

void MeasureScreen() {
    ScreenMetrics& m = screenMetrics();
    const HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const DWORD h = GetTextExtent(ic, "h", 1);
    m.charWidth = static_cast<std::int16_t>(LOWORD(h));
    m.charHeight = static_cast<std::int16_t>(HIWORD(h));
    m.screenWidth = static_cast<std::int16_t>(GetSystemMetrics(SM_CXSCREEN));
    m.screenHeight = static_cast<std::int16_t>(GetSystemMetrics(SM_CYSCREEN));
    SetMapMode(ic, MM_HIENGLISH);
    // MM_HIENGLISH has y growing upwards, so the height goes in negative to come out as a positive
    // number of mils.
    POINT size{m.screenWidth, -m.screenHeight};
    DPtoLP(ic, &size, 1);
    m.screenSizeMils = size;
    CheckedDeleteDC(ic);
}

std::int16_t ScreenWidth() { return screenMetrics().screenWidth; }
std::int16_t ScreenHeight() { return screenMetrics().screenHeight; }
std::int16_t CharWidth() { return screenMetrics().charWidth; }
std::int16_t CharHeight() { return screenMetrics().charHeight; }
POINT ScreenSizeMils() { return screenMetrics().screenSizeMils; }

std::int16_t ScaleX(std::int16_t v) {
    const std::int32_t w = ScreenWidth();
    if (w == 640) return v;
    // Half the divisor is added to round to nearest: on an 800-pixel screen 10 gives (8000 + 320)
    // / 640 = 13.
    return static_cast<std::int16_t>((w * v + 320) / 640);
}

std::int16_t ScaleY(std::int16_t v) {
    const std::int32_t h = ScreenHeight();
    if (h == 480) return v;
    return static_cast<std::int16_t>((h * v + 240) / 480);
}

std::int16_t ScalePixels(std::int16_t v) {
    return static_cast<std::int16_t>(v * std::max(1, GetSystemMetrics(SM_CXBORDER)));
}

std::int32_t MilsToPixelsX(std::int32_t v) {
    const std::int32_t mils = ScreenSizeMils().x;
    // The stored size is zero before MeasureScreen has run; the test avoids dividing by it.
    return mils ? v * ScreenWidth() / mils : 0;
}

std::int32_t MilsToPixelsY(std::int32_t v) {
    const std::int32_t mils = ScreenSizeMils().y;
    return mils ? v * ScreenHeight() / mils : 0;
}

int PointsToPixels(HDC dc, int points) {
    const int previous = SetMapMode(dc, MM_TWIPS);
    // A point is 20 twips, so 12 points are 240 twips, or 16 pixels at 96 dpi. Twips grow upwards,
    // hence the negated result.
    POINT p{0, points * 20};
    LPtoDP(dc, &p, 1);
    SetMapMode(dc, previous);
    return -p.y;
}
