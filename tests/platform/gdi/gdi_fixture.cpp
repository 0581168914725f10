/*
 * Gives drawing tests a clean platform context and a white surface with a DC on it, then scans the
 * surface so results can be compared as points or colours. The context is reset before the DC is
 * created and again after it is destroyed.
 */
#include "gdi_fixture.h"

#include <sstream>

using namespace platform::gdi;

void GdiTest::SetUp() {
    platform::resetContext();
    makeSurface(32, 32);
}

void GdiTest::TearDown() {
    if (dc) destroyDisplayDC(dc);
    platform::resetContext();
}

void GdiTest::makeSurface(int w, int h) {
    // The old DC was created on the surface replaced below, so it goes first. Attributes set on it
    // are lost.
    if (dc) destroyDisplayDC(dc);
    surface = Surface(w, h, kWhite);
    dc = createDisplayDC(surface, POINT{0, 0}, RECT{0, 0, w, h});
}

std::vector<POINT> GdiTest::inked() const {
    std::vector<POINT> out;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.at(x, y) != kWhite) out.push_back(POINT{x, y});
    return out;
}

std::set<std::pair<int, int>> GdiTest::inkedSet() const {
    std::set<std::pair<int, int>> out;
    for (const POINT& p : inked()) out.emplace(p.x, p.y);
    return out;
}

std::set<Pixel> GdiTest::colours(const RECT& r) const {
    std::set<Pixel> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.insert(surface.at(x, y));
    return out;
}

std::string describe(const std::vector<POINT>& points) {
    std::ostringstream s;
    for (const POINT& p : points) s << p.x << ',' << p.y << ' ';
    return s.str();
}
