// A 32-bit pixel surface: what every device context finally draws into.
//
// Pixels are 0x00RRGGBB (the order a display takes them), row by row from the
// top, with no padding. A window's frame, a memory bitmap and the virtual
// screen are all Surfaces.
#pragma once

#include "../win16_types.h"

#include <cstdint>
#include <vector>

namespace platform::gdi {

using Pixel = std::uint32_t;

constexpr Pixel pixelFromColor(COLORREF c) {
    return (static_cast<Pixel>(GetRValue(c)) << 16) | (static_cast<Pixel>(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF colorFromPixel(Pixel p) {
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, Pixel fill = 0x000000);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    RECT bounds() const { return RECT{0, 0, width_, height_}; }

    // Changes the size; the pixels that remain inside keep their values, new
    // ones take the fill.
    void resize(int width, int height, Pixel fill = 0x000000);

    Pixel* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    const Pixel* row(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    }
    Pixel at(int x, int y) const { return row(y)[x]; }
    void set(int x, int y, Pixel p) { row(y)[x] = p; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Fills the part of r that lies on the surface.
    void fill(const RECT& r, Pixel p);
    // Copies the part of `from` given by `part` with its top left corner at
    // (x, y), clipped to both surfaces.
    void copyFrom(const Surface& from, const RECT& part, int x, int y);

    const std::vector<Pixel>& pixels() const { return pixels_; }
    bool operator==(const Surface& other) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

}  // namespace platform::gdi
