/*
 * Rasterises ellipses, pies and polygons into a ShapeMask, where cells are outside, inside or
 * outline. Each builder first sizes the mask to the part of the shape near the limit, then fills
 * the inside by testing pixel centres, and marks the outline last so that it overwrites fill.
 * Geometry comes from the full box or points, not from the cut mask, so clipping does not change
 * the curve. An empty mask ends the work early.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace platform::gdi {
namespace {

// The inside pixels of row y of the ellipse in box: [x0, x1], false if none.
bool ellipseRow(const RECT& box, int y, int& x0, int& x1) {
    const double w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0 || y < box.top || y >= box.bottom) return false;
    const double a = w / 2.0, b = h / 2.0;
    const double cx = box.left + a, cy = box.top + b;
    // Rows and columns are sampled at pixel centres, hence the 0.5. In a 4 by 4 box at the origin,
    // row 0 has dy -0.75 and half about 1.32, which gives columns 1 to 2; row 1 gives 0 to 3.
    const double dy = (y + 0.5 - cy) / b;
    const double q = 1.0 - dy * dy;
    if (q < 0) return false;
    const double half = a * std::sqrt(q);
    x0 = static_cast<int>(std::ceil(cx - half - 0.5));
    x1 = static_cast<int>(std::floor(cx + half - 0.5));
    x0 = std::max(x0, box.left);
    x1 = std::min(x1, box.right - 1);
    return x0 <= x1;
}

void fillEllipse(ShapeMask& shape, const RECT& box, std::uint8_t value) {
    for (int y = shape.box.top; y < shape.box.bottom; ++y) {
        int x0 = 0, x1 = 0;
        if (!ellipseRow(box, y, x0, x1)) continue;
        for (int x = std::max(x0, shape.box.left); x <= std::min(x1, shape.box.right - 1); ++x) shape.cell(x, y) = value;
    }
}

// The part of `box` the mask needs: inside the limit widened by the margin an
// outline of that width needs to be drawn right at the limit's edge.
RECT maskBox(const RECT& box, const RECT& limit, int penWidth) {
    // Cells beyond the mask read as 0, so markOutline also marks a band along an edge where the
    // mask was cut. That band is penWidth deep, and one cell more keeps it clear of the limit:
    // width 3 gives a margin of 4.
    const int m = std::max(penWidth, 0) + 1;
    return RECT{std::max(box.left, limit.left - m), std::max(box.top, limit.top - m),
                std::min(box.right, limit.right + m), std::min(box.bottom, limit.bottom + m)};
}

bool inMask(const ShapeMask& shape, int x, int y) {
    return x >= shape.box.left && y >= shape.box.top && x < shape.box.right && y < shape.box.bottom;
}

// Marks as outline the inside cells that touch the outside, `width` deep.
void markOutline(ShapeMask& shape, int width) {
    for (int pass = 0; pass < width; ++pass) {
        // Marks go into a copy so that a pass sees only the state before it. In place, a new 2
        // would make its neighbour an edge in the same pass and the outline would run through the
        // whole shape.
        std::vector<std::uint8_t> next = shape.cells;
        for (int y = shape.box.top; y < shape.box.bottom; ++y)
            for (int x = shape.box.left; x < shape.box.right; ++x) {
                if (shape.get(x, y) != 1) continue;
                const auto edge = [&](int nx, int ny) {
                    const std::uint8_t v = shape.get(nx, ny);
                    // The first pass looks for the outside; later ones also grow inward from cells
                    // already marked. Only the four direct neighbours count, not diagonals.
                    return v == 0 || (pass > 0 && v == 2);
                };
                if (edge(x - 1, y) || edge(x + 1, y) || edge(x, y - 1) || edge(x, y + 1))
                    next[static_cast<std::size_t>(y - shape.box.top) * static_cast<std::size_t>(shape.width()) +
                         static_cast<std::size_t>(x - shape.box.left)] = 2;
            }
        shape.cells = std::move(next);
    }
}

void markLine(ShapeMask& shape, POINT a, POINT b, bool includeEnd) {
    forEachLinePoint(a, b, [&](int x, int y) {
        // cell() does no range check, and the points of a line may lie far outside a cut mask.
        if (inMask(shape, x, y)) shape.cell(x, y) = 2;
    });
    if (includeEnd && inMask(shape, b.x, b.y)) shape.cell(b.x, b.y) = 2;
}

double angleOf(double x, double y) {
    // y grows downward on the surface, so it is negated to make angles run counter-clockwise. The
    // point straight above the centre gives pi / 2, the one below 3 * pi / 2.
    const double a = std::atan2(-y, x);
    return a < 0 ? a + 2 * std::numbers::pi : a;
}

}  // namespace

void buildEllipse(ShapeMask& shape, const RECT& box, int penWidth, const RECT& limit) {
    shape.reset(maskBox(box, limit, penWidth));
    if (shape.width() <= 0 || shape.height() <= 0) return;
    fillEllipse(shape, box, 1);
    markOutline(shape, penWidth);
}

void buildPie(ShapeMask& shape, const RECT& box, POINT from, POINT to, int penWidth, const RECT& limit) {
    shape.reset(maskBox(box, limit, penWidth));
    if (shape.width() <= 0 || shape.height() <= 0) return;
    fillEllipse(shape, box, 1);
    const double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
    const double cx = box.left + a, cy = box.top + b;
    const double start = angleOf(from.x - cx, from.y - cy), end = angleOf(to.x - cx, to.y - cy);
    // The pie runs counter-clockwise from start to end. From 270 to 90 degrees the difference is
    // -180, and a full turn makes it 180. Equal angles mean the whole ellipse, which is left
    // without radials.
    double sweep = end - start;
    if (sweep <= 1e-9) sweep += 2 * std::numbers::pi;
    const bool whole = std::abs(end - start) < 1e-9;
    // The ellipse's own outline first, so that cells cut by a radial do not
    // count as outline of the curve.
    markOutline(shape, penWidth);
    if (whole) return;
    for (int y = shape.box.top; y < shape.box.bottom; ++y)
        for (int x = shape.box.left; x < shape.box.right; ++x) {
            std::uint8_t& c = shape.cell(x, y);
            if (c == 0) continue;
            // Measured from start, so the pie may cross angle 0. With start 270 and sweep 180
            // degrees, a cell at 0 has rel 90 and stays, while one at 180 has rel 270 and is
            // cleared.
            double rel = angleOf(x + 0.5 - cx, y + 0.5 - cy) - start;
            if (rel < 0) rel += 2 * std::numbers::pi;
            if (rel > sweep) c = 0;
        }
    if (penWidth <= 0) return;
    // The two radials from the centre to where they meet the curve.
    const POINT centre{static_cast<int>(std::floor(cx)), static_cast<int>(std::floor(cy))};
    for (double angle : {start, end}) {
        // Half a pixel less than the radius ends the line on the last pixel inside the box. For a
        // box from 0 to 10 at angle 0, ex is 9.5 and gives column 9; the full radius would give
        // 10, one too far. Drawing after the clearing loop keeps it from erasing the radials.
        const double ex = cx + (a - 0.5) * std::cos(angle), ey = cy - (b - 0.5) * std::sin(angle);
        const POINT edge{static_cast<int>(std::floor(ex)), static_cast<int>(std::floor(ey))};
        markLine(shape, centre, edge, true);
    }
}

void buildPolygon(ShapeMask& shape, const std::vector<POINT>& points, int fillMode, int penWidth, const RECT& limit) {
    if (points.empty()) {
        shape.reset(RECT{});
        return;
    }
    RECT box{points[0].x, points[0].y, points[0].x + 1, points[0].y + 1};
    for (const POINT& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x + 1);
        box.bottom = std::max(box.bottom, p.y + 1);
    }
    shape.reset(maskBox(box, limit, penWidth));
    if (shape.width() <= 0 || shape.height() <= 0) return;
    box = shape.box;
    const std::size_t n = points.size();
    std::vector<std::pair<double, int>> crossings;
    for (int y = box.top; y < box.bottom; ++y) {
        // Vertices are whole numbers, so a row sampled at its middle never passes through one and
        // each crossing is a clear one. Horizontal edges cannot cross it and would divide by zero
        // below.
        const double sy = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const POINT p = points[i], q = points[(i + 1) % n];
            if (p.y == q.y) continue;
            const bool down = q.y > p.y;
            const double y0 = down ? p.y : q.y, y1 = down ? q.y : p.y;
            if (sy < y0 || sy >= y1) continue;
            const double t = (sy - p.y) / static_cast<double>(q.y - p.y);
            crossings.emplace_back(p.x + t * (q.x - p.x), down ? 1 : -1);
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].second;
            // For two nested squares drawn in the same direction, the winding after the first
            // three crossings is 1, 2, 1. WINDING fills all three stretches; the alternate rule
            // fills only the even ones and leaves the inner square open.
            const bool inside = fillMode == WINDING ? winding != 0 : (i % 2) == 0;
            if (!inside) continue;
            // Takes the pixels whose centre lies from the first crossing up to, but not including,
            // the second. Crossings at 2.0 and 5.0 fill 2, 3 and 4, so polygons sharing an edge
            // neither overlap nor leave a gap.
            const int x0 = static_cast<int>(std::ceil(crossings[i].first - 0.5));
            const int x1 = static_cast<int>(std::ceil(crossings[i + 1].first - 0.5));
            for (int x = std::max(x0, box.left); x < std::min(x1, box.right); ++x) shape.cell(x, y) = 1;
        }
    }
    if (penWidth <= 0) return;
    // The modulo closes the figure back to the first point. Each edge leaves its end to the next
    // edge, which starts there.
    for (std::size_t i = 0; i < n; ++i) markLine(shape, points[i], points[(i + 1) % n], false);
}

}  // namespace platform::gdi
