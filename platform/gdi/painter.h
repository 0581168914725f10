// Writes pixels for one drawing call of one DC: knows the surface, the clip
// and the raster operation, and works row by row.
//
// Coordinates are device coordinates of the DC; the painter adds the DC's
// origin on the surface.
#pragma once

#include "device_context.h"
#include "surface.h"

#include <cstdint>
#include <vector>

namespace platform::gdi {

// What a brush puts at a pixel: nothing, one colour, or a hatch whose gaps
// show the background colour when the background mode is opaque.
struct BrushPaint {
    enum class Kind { None, Solid, Hatch };
    Kind kind = Kind::None;
    Pixel color = 0;
    int hatch = 0;
    bool opaqueGaps = false;
    Pixel gap = 0;
    // False where the brush leaves the pixel alone; (x, y) on the surface.
    bool at(int x, int y, Pixel& out) const;
};

// A shape rasterised over its device bounding box: 0 outside, 1 inside, 2 on
// the outline.
struct ShapeMask {
    RECT box{};
    std::vector<std::uint8_t> cells;
    int width() const { return box.right - box.left; }
    int height() const { return box.bottom - box.top; }
    std::uint8_t& cell(int x, int y) {
        return cells[static_cast<std::size_t>(y - box.top) * static_cast<std::size_t>(width()) +
                     static_cast<std::size_t>(x - box.left)];
    }
    std::uint8_t get(int x, int y) const {
        if (x < box.left || y < box.top || x >= box.right || y >= box.bottom) return 0;
        return cells[static_cast<std::size_t>(y - box.top) * static_cast<std::size_t>(width()) +
                     static_cast<std::size_t>(x - box.left)];
    }
    void reset(const RECT& r) {
        box = r;
        cells.assign(static_cast<std::size_t>(std::max(0, width())) * static_cast<std::size_t>(std::max(0, height())), 0);
    }
};

Pixel applyRop2(int rop2, Pixel pen, Pixel dst);
Pixel applyRop3(DWORD rop, Pixel pattern, Pixel source, Pixel dest);
// True when the ternary operation reads the source or the pattern.
bool rop3UsesSource(DWORD rop);
bool rop3UsesPattern(DWORD rop);

class Painter {
public:
    explicit Painter(DeviceContext& dc);

    bool active() const { return surface_ != nullptr && !clip_.empty(); }
    bool monochrome() const { return mono_; }
    // The pixel a colour becomes on this DC (black or white on a mono one).
    Pixel pixelFor(COLORREF color) const;
    // Narrows the clip to a device rectangle.
    void restrictTo(const RECT& deviceRect);
    const std::vector<RECT>& clip() const { return clip_; }  // surface coordinates
    // The device rectangle around everything that can be painted.
    RECT visibleBounds() const;
    POINT origin() const { return origin_; }
    Surface* surface() const { return surface_; }

    void span(int y, int x0, int x1, Pixel color, int rop2);
    void plot(int x, int y, Pixel color, int rop2);
    bool visible(int x, int y) const;
    void fillRect(const RECT& deviceRect, const BrushPaint& brush, int rop2);
    void paintShape(const ShapeMask& shape, bool hasPen, Pixel pen, const BrushPaint& brush, int rop2);
    // Applies a ternary raster operation over a device rectangle; the source
    // pixel for (x, y) is read by `source` (surface coordinates of dest given).
    template <class Source>
    void rop3Rect(const RECT& deviceRect, DWORD rop, const BrushPaint& pattern, Source&& source);

private:
    Surface* surface_ = nullptr;
    POINT origin_{};
    std::vector<RECT> clip_;
    bool mono_ = false;
};

template <class Source>
void Painter::rop3Rect(const RECT& deviceRect, DWORD rop, const BrushPaint& pattern, Source&& source) {
    if (!surface_) return;
    const RECT r{deviceRect.left + origin_.x, deviceRect.top + origin_.y, deviceRect.right + origin_.x,
                 deviceRect.bottom + origin_.y};
    const bool usesSource = rop3UsesSource(rop), usesPattern = rop3UsesPattern(rop);
    const DWORD code = (rop >> 16) & 0xFF;
    for (const RECT& c : clip_) {
        const int l = std::max(r.left, c.left), t = std::max(r.top, c.top);
        const int rr = std::min(r.right, c.right), b = std::min(r.bottom, c.bottom);
        for (int y = t; y < b; ++y) {
            Pixel* row = surface_->row(y);
            for (int x = l; x < rr; ++x) {
                Pixel p = 0, s = 0;
                if (usesPattern && !pattern.at(x, y, p)) p = row[x];
                if (usesSource && !source(x, y, s)) continue;
                switch (code) {
                    case 0xCC: row[x] = s; break;
                    case 0xF0: row[x] = p; break;
                    default: row[x] = applyRop3(rop, p, s, row[x]) & 0xFFFFFF; break;
                }
            }
        }
    }
}

}  // namespace platform::gdi
