// Lines, shapes, fills, pixels and blits.
#include "display_dc.h"
#include "gdi.h"
#include "gdi_state.h"
#include "painter.h"
#include "shapes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <utility>

using namespace platform::gdi;

namespace {

// Turns drawing calls into pixel work on a Painter built for the DC. A drawing call looks up the
// DC, refuses one that cannot draw, and converts logical coordinates with toDevice; penOf and
// brushPaint translate the GDI objects into a PenInfo and a BrushPaint. Lines go through drawLine,
// ellipses, pies and polygons through a ShapeMask, rectangles and frames through plain fills, and
// both source blits through blit. The current position is kept in the DC's attributes in logical
// units, where MoveToEx and LineTo change it.
struct PenInfo {
    // Stays true when the selected handle yields no pen object, so a missing pen draws as PS_NULL
    // does.
    bool null = true;
    Pixel color = 0;
    int width = 1;
    UINT style = PS_SOLID;
    // A one-pixel pen widened by the desktop's scale: its lines thicken to the
    // right and downwards, so they stay inside what they frame.
    bool hairline = false;
};

PenInfo penOf(DeviceContext& d, const Painter& painter) {
    PenInfo info;
    auto* pen = gdiState().objectAs<PenObject>(d.attr().pen);
    if (!pen || pen->pen.lopnStyle == PS_NULL) return info;
    info.null = false;
    info.color = painter.pixelFor(pen->pen.lopnColor);
    // Wider pens than this are no pens a window draws with; the cap keeps a
    // wild width from costing more than the screen.
    info.width = std::clamp(d.lengthToDeviceX(pen->pen.lopnWidth.x), 1, 64);
    // With lineWidth() at 2, a one-pixel pen becomes 2 wide and is flagged; a pen that already
    // maps to 2 or more keeps its width and is drawn centred on its line.
    if (info.width == 1 && lineWidth() > 1) {
        info.width = lineWidth();
        info.hairline = true;
    }
    // Dashes exist only for one-pixel lines. This comes after the widening, so a dashed hairline
    // turns solid on a scaled desktop too.
    info.style = info.width > 1 ? PS_SOLID : pen->pen.lopnStyle;
    return info;
}

// A handle that is no brush, or a style other than solid and hatched, returns the default
// BrushPaint. The caller decides on `opaqueGaps`: shapes follow the background mode, while
// FillRect, FrameRect and the blits pass true.
BrushPaint brushPaint(DeviceContext& d, const Painter& painter, HBRUSH handle, bool opaqueGaps) {
    BrushPaint paint;
    auto* brush = gdiState().objectAs<BrushObject>(handle);
    if (!brush) return paint;
    switch (brush->brush.lbStyle) {
        case BS_SOLID:
            paint.kind = BrushPaint::Kind::Solid;
            paint.color = painter.pixelFor(brush->brush.lbColor);
            break;
        case BS_HATCHED:
            paint.kind = BrushPaint::Kind::Hatch;
            paint.color = painter.pixelFor(brush->brush.lbColor);
            paint.hatch = brush->brush.lbHatch;
            paint.opaqueGaps = opaqueGaps;
            paint.gap = painter.pixelFor(d.attr().bkColor);
            break;
        default: break;
    }
    return paint;
}

BrushPaint currentBrush(DeviceContext& d, const Painter& painter) {
    return brushPaint(d, painter, d.attr().brush, d.attr().bkMode == OPAQUE);
}

// On and off runs of the styled pens, in pixels.
const std::vector<int>& dashPattern(UINT style) {
    // Indexed by pen style; entry 0 is empty and means an unbroken line, which is also what a
    // style past the table gets. The other entries hold an even number of runs, so wrapping around
    // lands on an "on" run again.
    static const std::array<std::vector<int>, 5> patterns = {
        std::vector<int>{}, std::vector<int>{18, 6}, std::vector<int>{3, 3}, std::vector<int>{9, 6, 3, 6},
        std::vector<int>{9, 3, 3, 3, 3, 3}};
    return patterns[style < patterns.size() ? style : 0];
}

void drawLine(DeviceContext& d, Painter& painter, const PenInfo& pen, POINT from, POINT to) {
    if (pen.null) return;
    const int rop = d.attr().rop2;
    if (pen.hairline && (from.x == to.x || from.y == to.y)) {
        // Start and end coincide and the end point is not painted, so nothing is left. Without
        // this test the rectangle below would still be a pixel long.
        if (from.x == to.x && from.y == to.y) return;
        // As the one-pixel line, the end point left out, pen.width wide.
        const BrushPaint ink{BrushPaint::Kind::Solid, pen.color, 0, false, 0};
        // The min and max drop the end point in either direction: from x 10 to 14 covers 10 to 13,
        // and from 14 to 10 covers 11 to 14.
        if (from.y == to.y)
            painter.fillRect(RECT{std::min(from.x, to.x + 1), from.y, std::max(from.x + 1, to.x), from.y + pen.width},
                             ink, rop);
        else
            painter.fillRect(RECT{from.x, std::min(from.y, to.y + 1), from.x + pen.width, std::max(from.y + 1, to.y)},
                             ink, rop);
        return;
    }
    if (pen.width > 1) {
        // Each pixel once, however the pen's squares overlap.
        const RECT seen = painter.visibleBounds();
        // Plotting a pixel twice would undo operations such as R2_NOT or R2_XORPEN. Cells are
        // keyed (y, x), so the set also plots them row by row.
        std::set<std::pair<int, int>> cells;
        // A width of 3 covers x-1 to x+1 and a width of 4 covers x-2 to x+1; a hairline starts at
        // x itself.
        const int half = pen.hairline ? 0 : pen.width / 2;
        forEachLinePoint(from, to, [&](int x, int y) {
            // Squares wholly outside the visible bounds are dropped early, and the test in the
            // inner loop trims the rest, so the set cannot outgrow the visible area.
            if (x - half >= seen.right || y - half >= seen.bottom || x - half + pen.width <= seen.left ||
                y - half + pen.width <= seen.top)
                return;
            for (int dy = 0; dy < pen.width; ++dy)
                for (int dx = 0; dx < pen.width; ++dx) {
                    const int px = x + dx - half, py = y + dy - half;
                    if (px >= seen.left && px < seen.right && py >= seen.top && py < seen.bottom) cells.emplace(py, px);
                }
        });
        for (const auto& [y, x] : cells) painter.plot(x, y, pen.color, rop);
        return;
    }
    const std::vector<int>& pattern = dashPattern(pen.style);
    if (pattern.empty()) {
        forEachLinePoint(from, to, [&](int x, int y) { painter.plot(x, y, pen.color, rop); });
        return;
    }
    const bool opaque = d.attr().bkMode == OPAQUE;
    const Pixel gap = painter.pixelFor(d.attr().bkColor);
    // The pattern starts afresh with each call, so each segment of a Polyline begins with a dash.
    // The lambda holds both counters by reference, which carries them from point to point.
    std::size_t run = 0;
    int left = pattern[0];
    forEachLinePoint(from, to, [&](int x, int y) {
        if (run % 2 == 0)
            painter.plot(x, y, pen.color, rop);
        else if (opaque)
            painter.plot(x, y, gap, rop);
        // For the runs 18 and 6, the first 18 pixels take the pen colour, the next 6 take the
        // background colour or stay untouched, and then `run` wraps to 0.
        if (--left == 0) {
            run = (run + 1) % pattern.size();
            left = pattern[run];
        }
    });
}

bool paintShape(DeviceContext& d, Painter& painter, const ShapeMask& shape, const PenInfo& pen) {
    painter.paintShape(shape, !pen.null, pen.color, currentBrush(d, painter), d.attr().rop2);
    return true;
}

// The device box of a shape; without a pen the shape loses its right column
// and bottom row, as the outline it lacks would have covered them.
RECT shapeBox(DeviceContext& d, int left, int top, int right, int bottom, const PenInfo& pen) {
    RECT box = d.toDevice(RECT{left, top, right, bottom});
    if (pen.null) {
        box.right -= 1;
        box.bottom -= 1;
    }
    return box;
}

// x goes in the low word and y in the high word, each cut to 16 bits: (-1, 2) packs as 0x0002FFFF.
DWORD packPoint(POINT p) { return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y))); }

}  // namespace

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d) return FALSE;
    // The old position is handed out before it is overwritten; `previous` may be null.
    if (previous) *previous = d->attr().position;
    d->attr().position = POINT{x, y};
    return TRUE;
}

DWORD MoveTo(HDC dc, int x, int y) {
    POINT p{};
    // A result of 0 means either a failed call or a previous position of (0, 0).
    return MoveToEx(dc, x, y, &p) ? packPoint(p) : 0;
}

DWORD GetCurrentPosition(HDC dc) {
    DeviceContext* d = gdiState().dc(dc);
    return d ? packPoint(d->attr().position) : 0;
}

BOOL LineTo(HDC dc, int x, int y) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !d->canDraw()) return FALSE;
    Painter painter(*d);
    drawLine(*d, painter, penOf(*d, painter), d->toDevice(d->attr().position), d->toDevice(POINT{x, y}));
    // Stored as given, not in device units, so a later change of mapping also moves the point
    // where the next line starts.
    d->attr().position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !d->canDraw() || !points || count < 2) return FALSE;
    Painter painter(*d);
    const PenInfo pen = penOf(*d, painter);
    // Each segment leaves out its end point, which the next one paints as its start; the last
    // point of all stays unpainted. The DC's current position is neither used nor moved.
    for (int i = 0; i + 1 < count; ++i) drawLine(*d, painter, pen, d->toDevice(points[i]), d->toDevice(points[i + 1]));
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !d->canDraw()) return FALSE;
    Painter painter(*d);
    const PenInfo pen = penOf(*d, painter);
    const RECT box = shapeBox(*d, left, top, right, bottom, pen);
    const int rop = d->attr().rop2;
    const BrushPaint brush = currentBrush(*d, painter);
    // shapeBox has already taken off the right column and bottom row, so the brush fills the whole
    // remaining box.
    if (pen.null) {
        painter.fillRect(box, brush, rop);
        return TRUE;
    }
    // The outline is held to half the box, rounded up: a box 5 pixels wide allows at most 3. An
    // empty or inverted box gives 0 or less and paints nothing, yet the call succeeds.
    const int w = std::min({pen.width, (box.right - box.left + 1) / 2, (box.bottom - box.top + 1) / 2});
    if (w <= 0) return TRUE;
    painter.fillRect(RECT{box.left + w, box.top + w, box.right - w, box.bottom - w}, brush, rop);
    const BrushPaint ink{BrushPaint::Kind::Solid, pen.color, 0, false, 0};
    // The top and bottom strips run the full width and the side strips only the rows between them,
    // so the sides do not paint the corners again, which would show under an inverting operation.
    painter.fillRect(RECT{box.left, box.top, box.right, box.top + w}, ink, rop);
    painter.fillRect(RECT{box.left, box.bottom - w, box.right, box.bottom}, ink, rop);
    painter.fillRect(RECT{box.left, box.top + w, box.left + w, box.bottom - w}, ink, rop);
    painter.fillRect(RECT{box.right - w, box.top + w, box.right, box.bottom - w}, ink, rop);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !d->canDraw()) return FALSE;
    Painter painter(*d);
    const PenInfo pen = penOf(*d, painter);
    ShapeMask shape;
    buildEllipse(shape, shapeBox(*d, left, top, right, bottom, pen), pen.null ? 0 : pen.width, painter.visibleBounds());
    return paintShape(*d, painter, shape, pen);
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !d->canDraw()) return FALSE;
    Painter painter(*d);
    const PenInfo pen = penOf(*d, painter);
    ShapeMask shape;
    buildPie(shape, shapeBox(*d, left, top, right, bottom, pen), d->toDevice(POINT{x1, y1}), d->toDevice(POINT{x2, y2}),
             pen.null ? 0 : pen.width, painter.visibleBounds());
    return paintShape(*d, painter, shape, pen);
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !d->canDraw() || !points || count < 2) return FALSE;
    Painter painter(*d);
    const PenInfo pen = penOf(*d, painter);
    std::vector<POINT> device(points, points + count);
    // The conversion works on a copy, so the caller's points stay in logical units.
    for (POINT& p : device) p = d->toDevice(p);
    ShapeMask shape;
    buildPolygon(shape, device, d->attr().polyFillMode, pen.null ? 0 : 1, painter.visibleBounds());
    paintShape(*d, painter, shape, pen);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !rect || !d->canDraw() || !gdiState().objectAs<BrushObject>(brush)) return 0;
    Painter painter(*d);
    // The DC's drawing mode and background mode play no part here: the fill always copies, and
    // hatch gaps always take the background colour.
    painter.fillRect(d->toDevice(*rect), brushPaint(*d, painter, brush, true), R2_COPYPEN);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !rect || !d->canDraw() || !gdiState().objectAs<BrushObject>(brush)) return 0;
    Painter painter(*d);
    const RECT r = d->toDevice(*rect);
    // An empty rectangle has no frame to paint but still counts as success.
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    const BrushPaint paint = brushPaint(*d, painter, brush, true);
    // A hairline frame: wider on a scaled desktop, inside the rectangle.
    const int w = std::min({lineWidth(), (r.right - r.left + 1) / 2, (r.bottom - r.top + 1) / 2});
    painter.fillRect(RECT{r.left, r.top, r.right, r.top + w}, paint, R2_COPYPEN);
    painter.fillRect(RECT{r.left, r.bottom - w, r.right, r.bottom}, paint, R2_COPYPEN);
    painter.fillRect(RECT{r.left, r.top + w, r.left + w, r.bottom - w}, paint, R2_COPYPEN);
    painter.fillRect(RECT{r.right - w, r.top + w, r.right, r.bottom - w}, paint, R2_COPYPEN);
    return 1;
}

void InvertRect(HDC dc, const RECT* rect) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !rect || !d->canDraw()) return;
    Painter painter(*d);
    const RECT r = d->toDevice(*rect);
    const RECT seen = painter.visibleBounds();
    // Limiting the loop to the visible rows keeps a huge rectangle cheap. The colour passed to
    // span is 0 because R2_NOT depends on the destination alone.
    for (int y = std::max(r.top, seen.top); y < std::min(r.bottom, seen.bottom); ++y)
        painter.span(y, r.left, r.right, 0, R2_NOT);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !d->canDraw()) return 0xFFFFFFFF;
    Painter painter(*d);
    const POINT p = d->toDevice(POINT{x, y});
    if (!painter.visible(p.x, p.y)) return 0xFFFFFFFF;
    const Pixel px = painter.pixelFor(color);
    painter.plot(p.x, p.y, px, R2_COPYPEN);
    // Returns the colour the converted pixel stands for, which need not equal the argument.
    return colorFromPixel(px);
}

COLORREF GetPixel(HDC dc, int x, int y) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !d->canDraw()) return 0xFFFFFFFF;
    Painter painter(*d);
    const POINT p = d->toDevice(POINT{x, y});
    if (!painter.visible(p.x, p.y)) return 0xFFFFFFFF;
    // visible() takes coordinates relative to the DC, but the surface is indexed directly here, so
    // the painter's origin has to be added.
    return colorFromPixel(painter.surface()->at(p.x + painter.origin().x, p.y + painter.origin().y));
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    DeviceContext* d = gdiState().dc(dc);
    // There is no source DC to read, so operations that need one are refused. This is also why the
    // callback below can leave its pixel unset.
    if (!d || !d->canDraw() || rop3UsesSource(rop)) return FALSE;
    Painter painter(*d);
    const BrushPaint brush = brushPaint(*d, painter, d->attr().brush, true);
    painter.rop3Rect(d->toDevice(RECT{x, y, x + width, y + height}), rop, brush,
                     [](int, int, Pixel&) { return true; });
    return TRUE;
}

namespace {

// The blit both calls share, in device coordinates: destination corners d0
// and d1, source corners s0 and s1 (a negative extent on one side mirrors).
BOOL blit(DeviceContext& d, POINT d0, POINT d1, DeviceContext* s, POINT s0, POINT s1, DWORD rop) {
    Painter painter(d);
    const BrushPaint brush = brushPaint(d, painter, d.attr().brush, true);
    const RECT destBox{std::min(d0.x, d1.x), std::min(d0.y, d1.y), std::max(d0.x, d1.x), std::max(d0.y, d1.y)};
    if (!s) {
        painter.rop3Rect(destBox, rop, brush, [](int, int, Pixel&) { return true; });
        return TRUE;
    }
    const int dw = d1.x - d0.x, dh = d1.y - d0.y, sw = s1.x - s0.x, sh = s1.y - s0.y;
    // Nothing to paint counts as success. The test must precede the scaling below, which divides
    // by dw and dh.
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return TRUE;
    const Surface& from = *s->surface();
    const POINT so = s->origin(), po = painter.origin();
    const bool fromMono = s->monochrome(), toMono = painter.monochrome();
    // From monochrome to colour, 0 bits take the destination's text colour and 1 bits its
    // background colour. The other way, pixels equal to the source DC's background colour turn
    // white and the rest black.
    const Pixel monoZero = painter.pixelFor(d.attr().textColor), monoOne = painter.pixelFor(d.attr().bkColor);
    const Pixel sourceBk = pixelFromColor(s->attr().bkColor);
    // Unscaled and unmirrored, the common case: the source is an offset away,
    // and a plain copy goes row by row.
    if (dw == sw && dh == sh && dw > 0 && dh > 0) {
        // Added to a destination surface coordinate, this gives the source one. With d0.x 10, po.x
        // 100, s0.x 5 and so.x 0 it is -105, so surface column 110 reads column 5.
        int offX = s0.x + so.x - (d0.x + po.x), offY = s0.y + so.y - (d0.y + po.y);
        // Within one surface the areas may overlap: read from a copy of the
        // source behind the part of the destination that can be painted.
        const Surface* src = &from;
        Surface copy;
        if (&from == painter.surface()) {
            const RECT seen = painter.visibleBounds();
            const RECT part{std::max(destBox.left, seen.left), std::max(destBox.top, seen.top),
                            std::min(destBox.right, seen.right), std::min(destBox.bottom, seen.bottom)};
            if (part.left >= part.right || part.top >= part.bottom) return TRUE;
            const int pw = part.right - part.left, ph = part.bottom - part.top;
            const int sx0 = part.left + po.x + offX, sy0 = part.top + po.y + offY;
            copy = Surface(pw, ph, 0xFF000000);  // parts of the source off the surface stay unread
            copy.copyFrom(from, RECT{sx0, sy0, sx0 + pw, sy0 + ph}, 0, 0);
            src = &copy;
            // The copy's corner (0, 0) stands for the corner of `part`, so the offsets are rebased
            // to it.
            offX = -(part.left + po.x);
            offY = -(part.top + po.y);
        }
        // Pixels have a zero top byte, so the fill value 0xFF000000 still standing in the copy
        // marks a spot the source could not supply.
        const auto readable = [&](int fx, int fy) {
            return src->contains(fx, fy) && (src != &copy || copy.at(fx, fy) != 0xFF000000);
        };
        // Needs equal formats, no overlap copy and no pattern, since it neither converts pixels
        // nor evaluates the brush. It writes to the surface directly and so has to do its own
        // clipping.
        if (fromMono == toMono && src == &from && !rop3UsesPattern(rop)) {
            // Row by row, the operation chosen once per blit.
            const DWORD code = (rop >> 16) & 0xFF;
            Surface* to = painter.surface();
            for (const RECT& c : painter.clip()) {
                // In surface coordinates, the overlap of clip, destination and readable source.
                // With offX -105 and a source 50 wide, columns 105 up to but not including 155
                // have a source pixel.
                const RECT r{std::max({c.left, destBox.left + po.x, -offX}), std::max({c.top, destBox.top + po.y, -offY}),
                             std::min({c.right, destBox.right + po.x, from.width() - offX}),
                             std::min({c.bottom, destBox.bottom + po.y, from.height() - offY})};
                if (r.left >= r.right || r.top >= r.bottom) continue;
                const int n = r.right - r.left;
                for (int y = r.top; y < r.bottom; ++y) {
                    const Pixel* in = from.row(y + offY) + r.left + offX;
                    Pixel* out = to->row(y) + r.left;
                    switch (code) {
                        case 0xCC: std::copy(in, in + n, out); break;
                        case 0x88: for (int i = 0; i < n; ++i) out[i] &= in[i]; break;
                        case 0xEE: for (int i = 0; i < n; ++i) out[i] |= in[i]; break;
                        case 0x66: for (int i = 0; i < n; ++i) out[i] ^= in[i]; break;
                        case 0x33: for (int i = 0; i < n; ++i) out[i] = ~in[i] & 0xFFFFFF; break;
                        default:
                            // The pattern operand can be 0 because operations that use one never
                            // get here. The mask keeps the top byte clear.
                            for (int i = 0; i < n; ++i) out[i] = applyRop3(rop, 0, in[i], out[i]) & 0xFFFFFF;
                            break;
                    }
                }
            }
            return TRUE;
        }
        painter.rop3Rect(destBox, rop, brush, [&](int px, int py, Pixel& out) {
            const int fx = px + offX, fy = py + offY;
            // Returning false leaves the destination pixel as it was.
            if (!readable(fx, fy)) return false;
            Pixel v = src->at(fx, fy);
            if (fromMono && !toMono)
                v = v ? monoOne : monoZero;
            else if (!fromMono && toMono)
                v = v == sourceBk ? 0xFFFFFF : 0x000000;
            out = v;
            return true;
        });
        return TRUE;
    }
    // Division in C++ rounds towards zero, which is off by one for negative quotients. With sw -4,
    // dw 4 and s0.x 4, the first pixel gives -4 / 8: floored to -1 it reads column 3, where
    // truncation would read column 4.
    const auto floorDiv = [](long long a, long long b) {
        long long q = a / b;
        if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
        return q;
    };
    // Each destination pixel takes the source pixel under its centre; with
    // equal extents that is a straight copy.
    painter.rop3Rect(destBox, rop, brush, [&](int px, int py, Pixel& out) {
        // Doubling keeps the half-pixel centre in whole numbers. Shrinking 8 columns to 4,
        // destination column 1 gives 3 * 8 / 8, source column 3; the 64-bit type keeps the
        // products from overflowing.
        const long long rx = static_cast<long long>(px - po.x - d0.x) * 2 + 1;
        const long long ry = static_cast<long long>(py - po.y - d0.y) * 2 + 1;
        const int fx = s0.x + static_cast<int>(floorDiv(rx * sw, 2LL * dw)) + so.x;
        const int fy = s0.y + static_cast<int>(floorDiv(ry * sh, 2LL * dh)) + so.y;
        if (!from.contains(fx, fy)) return false;
        Pixel v = from.at(fx, fy);
        if (fromMono && !toMono)
            v = v ? monoOne : monoZero;
        else if (!fromMono && toMono)
            v = v == sourceBk ? 0xFFFFFF : 0x000000;
        out = v;
        return true;
    });
    return TRUE;
}

// The source DC of a blit, null when the operation does not read one; false
// when it does and the handle is no drawable DC.
bool blitSource(HDC source, DWORD rop, DeviceContext*& out) {
    out = nullptr;
    // The handle is not looked at when the operation ignores the source, so it may be null there.
    if (!rop3UsesSource(rop)) return true;
    out = gdiState().dc(source);
    return out && out->canDraw() && out->surface();
}

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth, int sheight,
                DWORD rop) {
    DeviceContext* d = gdiState().dc(dest);
    DeviceContext* s = nullptr;
    if (!d || !d->canDraw() || !blitSource(source, rop, s)) return FALSE;
    // Both corners go through the source's own mapping, so its scale and any negative extents
    // reach blit, which stretches or mirrors accordingly.
    const POINT s0 = s ? s->toDevice(POINT{sx, sy}) : POINT{}, s1 = s ? s->toDevice(POINT{sx + swidth, sy + sheight}) : POINT{};
    return blit(*d, d->toDevice(POINT{x, y}), d->toDevice(POINT{x + width, y + height}), s, s0, s1, rop);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    DeviceContext* d = gdiState().dc(dest);
    DeviceContext* s = nullptr;
    if (!d || !d->canDraw() || !blitSource(source, rop, s)) return FALSE;
    const POINT d0 = d->toDevice(POINT{x, y}), d1 = d->toDevice(POINT{x + width, y + height});
    // The source covers as many device pixels as the destination, unmirrored.
    const POINT s0 = s ? s->toDevice(POINT{sx, sy}) : POINT{};
    const POINT s1{s0.x + std::abs(d1.x - d0.x), s0.y + std::abs(d1.y - d0.y)};
    // Ordered corners together with the absolute source extents make both sides equal, so blit
    // takes its unscaled path whenever the area is not empty. With y running upwards, device rows
    // 100 to 80 become 80 to 100, read from 20 source rows starting at s0.
    return blit(*d, POINT{std::min(d0.x, d1.x), std::min(d0.y, d1.y)}, POINT{std::max(d0.x, d1.x), std::max(d0.y, d1.y)},
                s, s0, s1, rop);
}
