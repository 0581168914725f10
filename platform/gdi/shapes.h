// Rasterising of lines and closed shapes into pixel lists and shape masks,
// all in device coordinates.
#pragma once

#include "painter.h"

#include <vector>

namespace platform::gdi {

// The pixels of a one-pixel line from a to b, b itself left out.
std::vector<POINT> linePoints(POINT a, POINT b);

// The ellipse inscribed in box (right column and bottom row excluded), its
// outline `penWidth` pixels wide (0: no outline, all inside).
void buildEllipse(ShapeMask& shape, const RECT& box, int penWidth);
// The sector of that ellipse counter-clockwise from the radial through
// `from` to the radial through `to`; equal radials give the whole ellipse.
void buildPie(ShapeMask& shape, const RECT& box, POINT from, POINT to, int penWidth);
// A closed polygon filled by the alternate or winding rule, its outline the
// lines between its points.
void buildPolygon(ShapeMask& shape, const std::vector<POINT>& points, int fillMode, int penWidth);

}  // namespace platform::gdi
