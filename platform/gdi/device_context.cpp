/*
 * Works out where a device context draws and how its logical units become pixels. The surface
 * comes from the window layer for a display context and from the selected bitmap for a memory
 * context, and deviceClip limits drawing to it. Points and lengths are mapped through the window
 * and viewport extents in attr_, which setMapMode and adjustIsotropic set. font() uses the same
 * mapping to turn a logical font height into pixels before it asks the font engine.
 */
#include "device_context.h"

#include "gdi_state.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platform::gdi {

// Computes value * mul / div in 64 bits, rounding halves away from zero: 7 * 1 / 2 gives 4 and -7
// * 1 / 2 gives -4. A zero divisor gives 0. The result is clamped to plus or minus INT32_MAX, so
// callers can take std::abs of it without overflow.
int mulDivRound(int value, int mul, int div) {
    if (div == 0) return 0;
    long long n = static_cast<long long>(value) * mul;
    long long d = div;
    if (d < 0) { n = -n; d = -d; }
    const long long q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
    return static_cast<int>(std::clamp<long long>(q, -INT32_MAX, INT32_MAX));
}

DeviceContext::DeviceContext(Kind kind, Surface* surface, POINT origin, std::vector<RECT> baseClip)
    : kind_(kind), display_(surface), origin_(origin), baseClip_(std::move(baseClip)) {}

// A memory context looks its bitmap up by handle on each call, so a bitmap that is gone gives null
// and not a dangling pointer. Callers must test for null.
Surface* DeviceContext::surface() const {
    switch (kind_) {
        case Kind::Display: return display_;
        case Kind::Memory: {
            auto* bm = gdiState().objectAs<BitmapObject>(bitmap_);
            return bm ? &bm->pixels : nullptr;
        }
        case Kind::Info: return nullptr;
    }
    return nullptr;
}

bool DeviceContext::monochrome() const {
    if (kind_ != Kind::Memory) return false;
    auto* bm = gdiState().objectAs<BitmapObject>(bitmap_);
    return bm && bm->monochrome;
}

// Leaves attr_ alone, so a clip already narrowed stays in force, in device coordinates relative to
// the new origin.
void DeviceContext::setBase(Surface* surface, POINT origin, std::vector<RECT> baseClip) {
    display_ = surface;
    origin_ = origin;
    baseClip_ = std::move(baseClip);
}

// An empty result means nothing can be drawn, either because there is no surface or because no
// rectangle reaches it.
std::vector<RECT> DeviceContext::deviceClip() const {
    std::vector<RECT> out;
    const Surface* s = surface();
    if (!s) return out;
    // The surface's bounds seen from the device origin: with the origin at (10, 20) on a 640 x 480
    // surface they run from (-10, -20) to (630, 460).
    const RECT onSurface{-origin_.x, -origin_.y, s->width() - origin_.x, s->height() - origin_.y};
    std::vector<RECT> base;
    if (kind_ == Kind::Memory)
        base.push_back(onSurface);
    else
        base = baseClip_;
    // The narrowed clip replaces the base and is not intersected with it here. An empty narrowed
    // clip therefore clips everything, which is why a flag and not an empty list marks it.
    const std::vector<RECT>& from = attr_.clipNarrowed ? attr_.clip : base;
    for (const RECT& r : from) {
        RECT c{std::max(r.left, onSurface.left), std::max(r.top, onSurface.top), std::min(r.right, onSurface.right),
               std::min(r.bottom, onSurface.bottom)};
        if (c.left < c.right && c.top < c.bottom) out.push_back(c);
    }
    return out;
}

namespace {

// Device coordinates stay far beyond any surface yet small enough that sizes
// and sums of them cannot overflow.
constexpr long long kDeviceLimit = 1 << 20;

// Scales one coordinate from window to viewport units, rounding to nearest. With 1440 units to 96
// pixels and both origins 0, 720 maps to 48. The sign is moved to the numerator first so that the
// rounding is symmetric, and a zero window extent puts every value on the viewport origin.
int mapAxis(int v, int windowOrg, int viewportExt, int windowExt, int viewportOrg) {
    if (windowExt == 0) return viewportOrg;
    long long n = (static_cast<long long>(v) - windowOrg) * viewportExt;
    long long d = windowExt;
    if (d < 0) { n = -n; d = -d; }
    const long long q = (n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d)) + viewportOrg;
    return static_cast<int>(std::clamp(q, -kDeviceLimit, kDeviceLimit));
}

}  // namespace

POINT DeviceContext::toDevice(POINT p) const {
    const DcAttributes& a = attr_;
    return POINT{mapAxis(p.x, a.windowOrg.x, a.viewportExt.cx, a.windowExt.cx, a.viewportOrg.x),
                 mapAxis(p.y, a.windowOrg.y, a.viewportExt.cy, a.windowExt.cy, a.viewportOrg.y)};
}

// The inverse of toDevice with the extents swapped. Rounding loses detail: at 1440 units to 96
// pixels, 721 maps to 48 and comes back as 720. The difference is clamped because mulDivRound
// takes an int, and a zero viewport extent gives the window origin.
POINT DeviceContext::toLogical(POINT p) const {
    const DcAttributes& a = attr_;
    const auto axis = [](int v, int viewportOrg, int windowExt, int viewportExt, int windowOrg) {
        if (viewportExt == 0) return windowOrg;
        const long long q = static_cast<long long>(mulDivRound(static_cast<int>(std::clamp<long long>(
                                                                   static_cast<long long>(v) - viewportOrg, INT32_MIN,
                                                                   INT32_MAX)),
                                                               windowExt, viewportExt)) +
                            windowOrg;
        return static_cast<int>(std::clamp<long long>(q, INT32_MIN, INT32_MAX));
    };
    return POINT{axis(p.x, a.viewportOrg.x, a.windowExt.cx, a.viewportExt.cx, a.windowOrg.x),
                 axis(p.y, a.viewportOrg.y, a.windowExt.cy, a.viewportExt.cy, a.windowOrg.y)};
}

// The corners are sorted after mapping because a negative extent, as in the metric modes, turns
// top and bottom around.
RECT DeviceContext::toDevice(const RECT& r) const {
    const POINT a = toDevice(POINT{r.left, r.top});
    const POINT b = toDevice(POINT{r.right, r.bottom});
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Lengths ignore the origins and lose their sign, so an upward axis still gives a positive size. A
// zero divisor extent gives 0.
int DeviceContext::lengthToDeviceX(int v) const { return std::abs(mulDivRound(v, attr_.viewportExt.cx, attr_.windowExt.cx)); }
int DeviceContext::lengthToDeviceY(int v) const { return std::abs(mulDivRound(v, attr_.viewportExt.cy, attr_.windowExt.cy)); }
int DeviceContext::lengthToLogicalX(int v) const { return std::abs(mulDivRound(v, attr_.windowExt.cx, attr_.viewportExt.cx)); }
int DeviceContext::lengthToLogicalY(int v) const { return std::abs(mulDivRound(v, attr_.windowExt.cy, attr_.viewportExt.cy)); }

// units is the number of logical units in an inch and logPixels the number of pixels in one. In
// MM_LOENGLISH at 96 pixels, 50 units become 48. The negative vertical extent makes y grow
// upwards. An unknown mode returns before anything changes.
void DeviceContext::setMapMode(int mode, int logPixels) {
    DcAttributes& a = attr_;
    int units = 0;
    switch (mode) {
        case MM_TEXT:
            a.windowExt = {1, 1};
            a.viewportExt = {1, 1};
            break;
        case MM_LOMETRIC: units = 254; break;
        case MM_HIMETRIC: units = 2540; break;
        case MM_LOENGLISH: units = 100; break;
        case MM_HIENGLISH: units = 1000; break;
        case MM_TWIPS: units = 1440; break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC:
            break;  // keep the extents of the mode before
        default: return;
    }
    if (units) {
        a.windowExt = {units, units};
        a.viewportExt = {logPixels, -logPixels};
    }
    a.mapMode = mode;
    // The mode must be stored first, since adjustIsotropic does nothing in other modes.
    if (mode == MM_ISOTROPIC) adjustIsotropic();
}

// Compares the two scales by cross multiplication, which avoids fractions. A window of 100 x 100
// on a viewport of 200 x 100 ends with a viewport of 100 x 100. The signs of the viewport extents
// survive, so the axes keep their direction.
void DeviceContext::adjustIsotropic() {
    DcAttributes& a = attr_;
    if (a.mapMode != MM_ISOTROPIC || a.windowExt.cx == 0 || a.windowExt.cy == 0) return;
    const long long wx = std::llabs(a.windowExt.cx), wy = std::llabs(a.windowExt.cy);
    const long long vx = std::llabs(a.viewportExt.cx), vy = std::llabs(a.viewportExt.cy);
    const int sx = a.viewportExt.cx < 0 ? -1 : 1, sy = a.viewportExt.cy < 0 ? -1 : 1;
    // Equal units on both axes: the larger scale shrinks to the smaller one.
    if (vx * wy < vy * wx)
        a.viewportExt.cy = sy * mulDivRound(static_cast<int>(vx), static_cast<int>(wy), static_cast<int>(wx));
    else
        a.viewportExt.cx = sx * mulDivRound(static_cast<int>(vy), static_cast<int>(wx), static_cast<int>(wy));
}

// Gives null when the selected font handle is stale or the engine finds no font.
RealizedFont* DeviceContext::font() {
    GdiState& g = gdiState();
    auto* f = g.objectAs<FontObject>(attr_.font);
    if (!f) return nullptr;
    const LOGFONT& lf = f->font;
    int h = lf.lfHeight;
    // The stock fonts' pixel sizes are the 96-dpi desktop's.
    if (g.object(attr_.font) && g.object(attr_.font)->stock) h = g.scaled(h);
    // The sign of a LOGFONT height tells cell height from character height, so it is put back
    // after the mapping: -240 in MM_TWIPS at 96 pixels to the inch gives -16. The minimum of 1
    // keeps a tiny font from becoming 0, which would ask for the default height below.
    if (h != 0 && attr_.mapMode != MM_TEXT) h = (h > 0 ? 1 : -1) * std::max(1, lengthToDeviceY(std::abs(h)));
    if (h == 0) h = g.systemFontHeight();
    return g.fonts().realize(lf, h, g.wholeFactor());
}

}  // namespace platform::gdi
