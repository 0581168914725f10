/*
 * Turns fills, spans, single pixels and rasterised shapes into writes on a surface, cut to a list
 * of clip rectangles and mixed with what is already there by a raster operation. The constructor
 * takes surface, origin and clip from the DC; without a surface the drawing methods return at
 * once. Callers pass device coordinates, while the clip and the hatch phase are in surface
 * coordinates, so the origin must be added exactly once on the way down. Solid fills and shape
 * runs go through span; hatched pixels first ask BrushPaint::at for their colour.
 */
#include "painter.h"

#include <algorithm>

namespace platform::gdi {

bool BrushPaint::at(int x, int y, Pixel& out) const {
    switch (kind) {
        case Kind::None: return false;
        case Kind::Solid: out = color; return true;
        case Kind::Hatch: break;
    }
    // The low three bits give the phase, so a hatch repeats every 8 pixels and, being tied to the
    // surface, lines up between neighbouring fills. Negative values wrap too: -1 & 7 is 7.
    const int cx = x & 7, cy = y & 7;
    bool ink = false;
    switch (hatch) {
        case HS_HORIZONTAL: ink = cy == 0; break;
        case HS_VERTICAL: ink = cx == 0; break;
        case HS_FDIAGONAL: ink = cx == cy; break;
        case HS_BDIAGONAL: ink = cx == 7 - cy; break;
        case HS_CROSS: ink = cx == 0 || cy == 0; break;
        default: ink = cx == cy || cx == 7 - cy; break;
    }
    if (ink) {
        out = color;
        return true;
    }
    if (!opaqueGaps) return false;
    out = gap;
    return true;
}

Pixel applyRop2(int rop2, Pixel pen, Pixel dst) {
    switch (rop2) {
        case R2_COPYPEN: return pen;
        case R2_XORPEN: return pen ^ dst;
        case R2_NOT: return ~dst & 0xFFFFFF;
        case R2_NOP: return dst;
        default: break;
    }
    // rop2 - 1 is a truth table with one bit for each combination of pen and destination bit.
    // R2_MERGEPEN is 15, so code is 14 and the last three terms add up to pen | dst.
    const unsigned code = static_cast<unsigned>(rop2 - 1) & 0xF;
    Pixel r = 0;
    if (code & 1) r |= ~pen & ~dst;
    if (code & 2) r |= ~pen & dst;
    if (code & 4) r |= pen & ~dst;
    if (code & 8) r |= pen & dst;
    return r & 0xFFFFFF;
}

Pixel applyRop3(DWORD rop, Pixel p, Pixel s, Pixel d) {
    // The third byte is a truth table indexed by pattern * 4 + source * 2 + dest. PATINVERT has
    // 0x5A there, so terms 1, 3, 4 and 6 are joined, which is p ^ d. The inverted terms can set
    // the top byte, so the caller has to mask the result.
    const DWORD code = (rop >> 16) & 0xFF;
    Pixel r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

bool rop3UsesSource(DWORD rop) {
    const DWORD code = (rop >> 16) & 0xFF;
    // Compares the entries with the source bit set to those with it clear; if they agree, the
    // source cannot matter. 0xF0 gives 0x30 on both sides, 0xCC gives 0x33 against 0.
    return ((code >> 2) & 0x33) != (code & 0x33);
}

bool rop3UsesPattern(DWORD rop) {
    const DWORD code = (rop >> 16) & 0xFF;
    // The high four entries have the pattern bit set, the low four have it clear. 0xCC has equal
    // halves and so ignores the pattern.
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

Painter::Painter(DeviceContext& dc) : surface_(dc.canDraw() ? dc.surface() : nullptr), mono_(dc.monochrome()) {
    if (!surface_) return;
    origin_ = dc.origin();
    for (const RECT& r : dc.deviceClip())
        clip_.push_back(RECT{r.left + origin_.x, r.top + origin_.y, r.right + origin_.x, r.bottom + origin_.y});
}

Pixel Painter::pixelFor(COLORREF color) const {
    const Pixel p = pixelFromColor(color & 0x00FFFFFF);
    if (!mono_) return p;
    const int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
    // 384 is 3 * 128, so grey 128 turns white and grey 127 black. The channels count equally: pure
    // green sums to 255 and turns black.
    return sum >= 384 ? 0xFFFFFF : 0x000000;
}

RECT Painter::visibleBounds() const {
    if (clip_.empty()) return RECT{};
    RECT b = clip_[0];
    for (const RECT& c : clip_) {
        b.left = std::min(b.left, c.left);
        b.top = std::min(b.top, c.top);
        b.right = std::max(b.right, c.right);
        b.bottom = std::max(b.bottom, c.bottom);
    }
    return RECT{b.left - origin_.x, b.top - origin_.y, b.right - origin_.x, b.bottom - origin_.y};
}

void Painter::restrictTo(const RECT& d) {
    const RECT r{d.left + origin_.x, d.top + origin_.y, d.right + origin_.x, d.bottom + origin_.y};
    std::vector<RECT> next;
    for (const RECT& c : clip_) {
        RECT n{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right), std::min(r.bottom, c.bottom)};
        // Rectangles that merely touch are dropped. If none is left the clip is empty, active()
        // turns false and later drawing does nothing.
        if (n.left < n.right && n.top < n.bottom) next.push_back(n);
    }
    clip_ = std::move(next);
}

void Painter::span(int y, int x0, int x1, Pixel color, int rop2) {
    if (!surface_ || x0 >= x1) return;
    y += origin_.y;
    x0 += origin_.x;
    x1 += origin_.x;
    // Each clip rectangle paints its own piece of the half-open run [x0, x1). The rectangles must
    // not overlap, or an XOR would hit the shared pixels twice and cancel itself.
    for (const RECT& c : clip_) {
        if (y < c.top || y >= c.bottom) continue;
        const int l = std::max(x0, c.left), r = std::min(x1, c.right);
        if (l >= r) continue;
        Pixel* row = surface_->row(y);
        if (rop2 == R2_COPYPEN) {
            std::fill(row + l, row + r, color);
        } else if (rop2 == R2_XORPEN) {
            for (int x = l; x < r; ++x) row[x] ^= color;
        } else if (rop2 != R2_NOP) {
            for (int x = l; x < r; ++x) row[x] = applyRop2(rop2, color, row[x]);
        }
    }
}

bool Painter::visible(int x, int y) const {
    if (!surface_) return false;
    x += origin_.x;
    y += origin_.y;
    for (const RECT& c : clip_)
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
    return false;
}

void Painter::plot(int x, int y, Pixel color, int rop2) {
    if (!visible(x, y)) return;
    Pixel& p = surface_->row(y + origin_.y)[x + origin_.x];
    p = applyRop2(rop2, color, p);
}

void Painter::fillRect(const RECT& d, const BrushPaint& brush, int rop2) {
    if (!surface_ || brush.kind == BrushPaint::Kind::None) return;
    if (brush.kind == BrushPaint::Kind::Solid) {
        const RECT seen = visibleBounds();
        // Clamping the rows first keeps a huge rectangle from looping over rows that cannot show.
        // The bounds may cover gaps between clip rectangles; span still cuts each row exactly. An
        // empty clip gives empty bounds and no rows.
        for (int y = std::max(d.top, seen.top); y < std::min(d.bottom, seen.bottom); ++y)
            span(y, d.left, d.right, brush.color, rop2);
        return;
    }
    const RECT r{d.left + origin_.x, d.top + origin_.y, d.right + origin_.x, d.bottom + origin_.y};
    for (const RECT& c : clip_) {
        const int l = std::max(r.left, c.left), t = std::max(r.top, c.top);
        const int rr = std::min(r.right, c.right), b = std::min(r.bottom, c.bottom);
        for (int y = t; y < b; ++y) {
            Pixel* row = surface_->row(y);
            for (int x = l; x < rr; ++x) {
                Pixel p = 0;
                if (brush.at(x, y, p)) row[x] = applyRop2(rop2, p, row[x]);
            }
        }
    }
}

void Painter::paintShape(const ShapeMask& shape, bool hasPen, Pixel pen, const BrushPaint& brush, int rop2) {
    if (!surface_) return;
    for (int y = shape.box.top; y < shape.box.bottom; ++y) {
        int x = shape.box.left;
        while (x < shape.box.right) {
            const std::uint8_t v = shape.get(x, y);
            int end = x + 1;
            while (end < shape.box.right && shape.get(end, y) == v) ++end;
            // Without a pen, outline cells fall through to the brush, so the fill reaches the
            // shape's edge.
            if (v == 2 && hasPen) {
                span(y, x, end, pen, rop2);
            } else if (v != 0) {
                if (brush.kind == BrushPaint::Kind::Solid) {
                    span(y, x, end, brush.color, rop2);
                } else if (brush.kind == BrushPaint::Kind::Hatch) {
                    for (int px = x; px < end; ++px) {
                        Pixel p = 0;
                        if (brush.at(px + origin_.x, y + origin_.y, p)) plot(px, y, p, rop2);
                    }
                }
            }
            x = end;
        }
    }
}

}  // namespace platform::gdi
