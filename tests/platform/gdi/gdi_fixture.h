// A fresh platform context and a white surface with a display DC on it.
#pragma once

#include "platform/context.h"
#include "platform/gdi/display_dc.h"
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

class GdiTest : public ::testing::Test {
protected:
    static constexpr platform::gdi::Pixel kWhite = 0xFFFFFF;
    static constexpr platform::gdi::Pixel kBlack = 0x000000;

    void SetUp() override;
    void TearDown() override;
    // Makes the surface w x h (white) and a display DC covering it.
    void makeSurface(int w, int h);

    platform::gdi::Pixel px(int x, int y) const { return surface.at(x, y); }
    // Every point whose pixel is not white, in row order.
    std::vector<POINT> inked() const;
    std::set<std::pair<int, int>> inkedSet() const;
    // The distinct pixel values inside r.
    std::set<platform::gdi::Pixel> colours(const RECT& r) const;

    platform::gdi::Surface surface;
    HDC dc;
};

std::string describe(const std::vector<POINT>& points);
