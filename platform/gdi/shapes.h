// Rasterising of lines and closed shapes into pixel lists and shape masks,
// all in device coordinates.
//
// A mask covers only the part of the shape inside `limit` (what can be seen,
// with a margin), so a hostile or huge shape costs no more than the screen.
#pragma once

#include "painter.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform::gdi {

// Calls each(x, y) for the pixels of a one-pixel line from a to b, b itself
// left out.
template <class Each>
void forEachLinePoint(POINT a, POINT b, Each&& each) {
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    const int steps = std::max(dx, dy);
    int x = a.x, y = a.y;
    const bool flat = dx >= dy;
    int err = flat ? dx / 2 : dy / 2;
    for (int i = 0; i < steps; ++i) {
        each(x, y);
        if (flat) {
            x += sx;
            err -= dy;
            if (err < 0) {
                y += sy;
                err += dx;
            }
        } else {
            y += sy;
            err -= dx;
            if (err < 0) {
                x += sx;
                err += dy;
            }
        }
    }
}

// The ellipse inscribed in box (right column and bottom row excluded), its
// outline `penWidth` pixels wide (0: no outline, all inside).
void buildEllipse(ShapeMask& shape, const RECT& box, int penWidth, const RECT& limit);
// The sector of that ellipse counter-clockwise from the radial through
// `from` to the radial through `to`; equal radials give the whole ellipse.
void buildPie(ShapeMask& shape, const RECT& box, POINT from, POINT to, int penWidth, const RECT& limit);
// A closed polygon filled by the alternate or winding rule, its outline the
// lines between its points.
void buildPolygon(ShapeMask& shape, const std::vector<POINT>& points, int fillMode, int penWidth, const RECT& limit);

}  // namespace platform::gdi
