// A headless screen, a white drawing surface with a DC on it, pixel art to
// compare drawings with, and internal errors that name their source plainly.
#pragma once

#include "platform/gdi/display_dc.h"
#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui_draw_test {

using platform::gdi::Pixel;
inline constexpr Pixel kWhite = 0xFFFFFF, kBlack = 0x000000, kDark = 0x808080, kLight = 0xC0C0C0;

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override { start(SIZE{640, 480}); }
    void TearDown() override;
    // A fresh platform on a screen of that size, measured, and a w x h
    // drawing surface filled with `background`.
    void start(SIZE screen);
    void makeSurface(int w, int h, Pixel background = 0x00FF00);

    std::unique_ptr<platform::TestDriver> driver;
    platform::gdi::Surface surface;
    HDC dc;
};

// Compares the surface with rows of letters; `key` gives each letter's pixel.
// Returns "" when they agree, else a picture of what was drawn.
std::string compareArt(const platform::gdi::Surface& s, const std::vector<std::string>& rows,
                       const std::map<char, Pixel>& key);
std::map<char, Pixel> grayKey(Pixel background);

// In the child of a death test: internal errors show "Internal error:
// <source>, line <n>." on standard error.
void reportInternalErrorsPlainly();

}  // namespace ui_draw_test
