/*
 * Compares rectangles measured at scale 1 with the same ones at scale 2, and finds such rectangles
 * by scanning a picture's pixels. colourBox is inkBox with a test for one exact colour, and
 * expectTwiceAsLarge adds the top left corner to the size check of expectTwiceTheSize. The checks
 * use EXPECT, so one that fails is reported and the rest still run.
 */
#include "screen_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {
bool near(int got, int want, int slack) { return std::abs(got - want) <= slack; }
}  // namespace

void expectTwiceTheSize(const RECT& small, const RECT& large, const std::string& what, int slack) {
    // An empty box from inkBox has width 0, and twice 0 is 0, so without this check a thing drawn
    // at neither scale would pass.
    EXPECT_GT(small.right - small.left, 0) << what << " is not there at scale 1";
    EXPECT_TRUE(near(large.right - large.left, 2 * (small.right - small.left), slack))
        << what << " width " << large.right - large.left << " vs " << small.right - small.left;
    EXPECT_TRUE(near(large.bottom - large.top, 2 * (small.bottom - small.top), slack))
        << what << " height " << large.bottom - large.top << " vs " << small.bottom - small.top;
}

void expectTwiceAsLarge(const RECT& small, const RECT& large, const std::string& what, int slack) {
    expectTwiceTheSize(small, large, what, slack);
    EXPECT_TRUE(near(large.left, 2 * small.left, slack)) << what << " left " << large.left << " vs " << small.left;
    EXPECT_TRUE(near(large.top, 2 * small.top, slack)) << what << " top " << large.top << " vs " << small.top;
}

RECT inkBox(const platform::gdi::Surface& picture, const RECT& within,
            const std::function<bool(platform::gdi::Pixel)>& ink) {
    // Starts inside out, so the first hit sets all four sides: with `within` from 0 to 10, a hit
    // at x 4 gives left 4 and right 5, the right edge being exclusive.
    RECT box{within.right, within.bottom, within.left, within.top};
    const int top = std::max(0, static_cast<int>(within.top));
    const int bottom = std::min(picture.height(), static_cast<int>(within.bottom));
    const int left = std::max(0, static_cast<int>(within.left));
    const int right = std::min(picture.width(), static_cast<int>(within.right));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (ink(picture.at(x, y))) {
                box.left = std::min<int>(box.left, x);
                box.top = std::min<int>(box.top, y);
                box.right = std::max<int>(box.right, x + 1);
                box.bottom = std::max<int>(box.bottom, y + 1);
            }
    return box.right > box.left ? box : RECT{};
}

RECT colourBox(const platform::gdi::Surface& picture, const RECT& within, platform::gdi::Pixel colour) {
    return inkBox(picture, within, [colour](platform::gdi::Pixel p) { return p == colour; });
}
