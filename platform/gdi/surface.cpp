/*
 * Keeps a block of pixels whose size never goes below zero and clips each fill and copy to it
 * before touching memory. Resizing builds a second surface, copies the overlap across and moves it
 * into place.
 */
#include "surface.h"

#include <algorithm>

namespace platform::gdi {

Surface::Surface(int width, int height, Pixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void Surface::resize(int width, int height, Pixel fill) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An unchanged size returns here, so the fill is not applied.
    if (width == width_ && height == height_) return;
    Surface next(width, height, fill);
    next.copyFrom(*this, bounds(), 0, 0);
    *this = std::move(next);
}

void Surface::fill(const RECT& r, Pixel p) {
    const int l = std::max(r.left, 0), t = std::max(r.top, 0);
    const int rr = std::min(r.right, width_), b = std::min(r.bottom, height_);
    if (l >= rr || t >= b) return;
    for (int y = t; y < b; ++y) std::fill(row(y) + l, row(y) + rr, p);
}

void Surface::copyFrom(const Surface& from, const RECT& part, int x, int y) {
    int sl = std::max(part.left, 0), st = std::max(part.top, 0);
    int sr = std::min(part.right, from.width_), sb = std::min(part.bottom, from.height_);
    int dx = x + (sl - part.left), dy = y + (st - part.top);
    // A negative target shifts the source start instead: with x = -3 and part.left = 0, dx is -3,
    // so sl becomes 3 and dx 0.
    if (dx < 0) { sl -= dx; dx = 0; }
    if (dy < 0) { st -= dy; dy = 0; }
    sr = std::min(sr, sl + (width_ - dx));
    sb = std::min(sb, st + (height_ - dy));
    if (sl >= sr || st >= sb) return;
    for (int sy = st; sy < sb; ++sy)
        std::copy(from.row(sy) + sl, from.row(sy) + sr, row(dy + (sy - st)) + dx);
}

}  // namespace platform::gdi
