// Device contexts: creation, the display DCs the window layer makes, saved
// states and device capabilities.
#include "display_dc.h"
#include "gdi.h"
#include "gdi_state.h"

#include <strings.h>

#include <algorithm>

namespace platform::gdi {
namespace {

// Keeps device contexts in the shared GdiState, with a selection count on each pen, brush and font
// they refer to. makeDC builds all three kinds from stock objects and freeDC undoes it. The
// current attributes and the states SaveDC pushes hold counts of their own, so saving, restoring
// and freeing must take and drop them in step with the stack. Display DCs are destroyed through
// destroyDisplayDC, as DeleteDC refuses them. The screen size and scale live in the same state,
// where GetDeviceCaps and lineWidth read them.
void retain(HGDIOBJ h) {
    if (GdiObject* o = gdiState().object(h)) ++o->selections;
}
void release(HGDIOBJ h) {
    // A count already at zero stays there, and a handle that names no object is skipped.
    if (GdiObject* o = gdiState().object(h); o && o->selections > 0) --o->selections;
}
void retainAll(const DcAttributes& a) {
    retain(a.pen);
    retain(a.brush);
    retain(a.font);
}
void releaseAll(const DcAttributes& a) {
    release(a.pen);
    release(a.brush);
    release(a.font);
}

HDC makeDC(DeviceContext::Kind kind, Surface* surface, POINT origin, std::vector<RECT> clip) {
    GdiState& g = gdiState();
    auto dc = std::make_unique<DeviceContext>(kind, surface, origin, std::move(clip));
    DcAttributes& a = dc->attr();
    a.pen = HPEN(g.stock(BLACK_PEN));
    a.brush = HBRUSH(g.stock(WHITE_BRUSH));
    a.font = HFONT(g.stock(SYSTEM_FONT));
    if (kind == DeviceContext::Kind::Memory) dc->setBitmap(HBITMAP(g.defaultBitmap()));
    // Copied before the move, which leaves `dc` empty. The counts are taken only once addDC has
    // given a handle, so a failed add leaves none behind.
    const DcAttributes held = a;
    const HDC handle = g.addDC(std::move(dc));
    if (handle) retainAll(held);
    return handle;
}

bool freeDC(HDC handle) {
    GdiState& g = gdiState();
    DeviceContext* dc = g.dc(handle);
    if (!dc) return false;
    releaseAll(dc->attr());
    for (const DcAttributes& s : dc->saved()) releaseAll(s);
    // The bitmap's mark is cleared only when it names this DC, so a bitmap marked for another DC
    // keeps its owner.
    if (auto* bm = g.objectAs<BitmapObject>(dc->bitmap()); bm && bm->selectedInto == handle) bm->selectedInto = HDC();
    return g.removeDC(handle);
}

bool isDisplayDriver(LPCSTR driver) { return driver && strcasecmp(driver, "DISPLAY") == 0; }

}  // namespace

HDC createDisplayDC(Surface& surface, POINT origin, const std::vector<RECT>& clip) {
    return makeDC(DeviceContext::Kind::Display, &surface, origin, clip);
}

HDC createDisplayDC(Surface& surface, POINT origin, const RECT& clip) {
    return createDisplayDC(surface, origin, std::vector<RECT>{clip});
}

bool destroyDisplayDC(HDC dc) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || d->kind() != DeviceContext::Kind::Display) return false;
    return freeDC(dc);
}

bool setDisplayDCClip(HDC dc, POINT origin, const std::vector<RECT>& clip) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || d->kind() != DeviceContext::Kind::Display) return false;
    d->setBase(d->surface(), origin, clip);
    return true;
}

bool isDisplayDC(HDC dc) {
    DeviceContext* d = gdiState().dc(dc);
    return d && d->kind() == DeviceContext::Kind::Display;
}

Surface* displayDCSurface(HDC dc) {
    DeviceContext* d = gdiState().dc(dc);
    return d && d->kind() == DeviceContext::Kind::Display ? d->surface() : nullptr;
}

void setScreenSize(int width, int height) {
    GdiState& g = gdiState();
    g.screenWidth = width > 0 ? width : 640;
    g.screenHeight = height > 0 ? height : 480;
}

// A scale outside 0.5 to 8 falls back to 1, and so does NaN, since it fails both comparisons.
void setDisplayScale(double scale) { gdiState().scale = scale >= 0.5 && scale <= 8.0 ? scale : 1.0; }

double displayScale() { return gdiState().scale; }

int scaledLength(int length) { return gdiState().scaled(length); }

int wholeScale() { return gdiState().wholeFactor(); }

// Adding 0.25 before the cut delays rounding up: a scale of 1.5 still gives 1, 1.75 gives 2.
// Scales below 1 are held at one pixel.
int lineWidth() { return std::max(1, static_cast<int>(gdiState().scale + 0.25)); }

SIZE screenSize() {
    GdiState& g = gdiState();
    return SIZE{g.screenWidth, g.screenHeight};
}

HBITMAP createBitmapFromSurface(const Surface& pixels) {
    if (pixels.empty()) return HBITMAP();
    return HBITMAP(gdiState().addObject(GdiObject{BitmapObject{pixels, false, HDC()}, false, 0}));
}

std::size_t gdiObjectCount() { return gdiState().objectCount(); }

const Surface* bitmapSurface(HBITMAP bitmap) {
    auto* bm = gdiState().objectAs<BitmapObject>(bitmap);
    return bm ? &bm->pixels : nullptr;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
    // Drawing on the whole screen is the window layer's; a DC on "DISPLAY"
    // measures and reports capabilities.
    if (!isDisplayDriver(driver)) return HDC();
    return makeDC(DeviceContext::Kind::Info, nullptr, POINT{}, {});
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
    return CreateDC(driver, device, output, initData);
}

HDC CreateCompatibleDC(HDC dc) {
    // Null is accepted; any other handle must name a live DC, though nothing is taken from it.
    if (dc && !gdiState().dc(dc)) return HDC();
    return makeDC(DeviceContext::Kind::Memory, nullptr, POINT{}, {});
}

BOOL DeleteDC(HDC dc) {
    DeviceContext* d = gdiState().dc(dc);
    // A display DC belongs to its window and goes back with ReleaseDC/EndPaint.
    if (!d || d->kind() == DeviceContext::Kind::Display) return FALSE;
    return freeDC(dc) ? TRUE : FALSE;
}

int SaveDC(HDC dc) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d) return 0;
    d->saved().push_back(d->attr());
    retainAll(d->attr());
    return static_cast<int>(d->saved().size());
}

BOOL RestoreDC(HDC dc, int saved) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d) return FALSE;
    auto& stack = d->saved();
    const int depth = static_cast<int>(stack.size());
    // Negative values count back from the top: with three saved states, -1 gives 3 and -3 gives 1.
    // A `saved` of 0 fails the range check below.
    const int target = saved < 0 ? depth + saved + 1 : saved;  // the state to return to
    if (target < 1 || target > depth) return FALSE;
    // The restored state brings its counts along from the stack, so nothing is retained here. With
    // depth 3 and target 2, entry 1 becomes current, entry 2 is released, and one entry remains.
    releaseAll(d->attr());
    d->attr() = stack[static_cast<std::size_t>(target - 1)];
    for (int i = target; i < depth; ++i) releaseAll(stack[static_cast<std::size_t>(i)]);
    stack.resize(static_cast<std::size_t>(target - 1));
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    GdiState& g = gdiState();
    if (!g.dc(dc)) return 0;
    const int lp = g.logPixels();
    switch (index) {
        case DRIVERVERSION: return 0x030A;
        case TECHNOLOGY: return DT_RASDISPLAY;
        // Millimetres from pixels, with 25.4 to the inch held as 254 over 10: 640 pixels at 96 to
        // the inch are 640 * 254 / 960, about 169.
        case HORZSIZE: return mulDivRound(g.screenWidth, 254, lp * 10);
        case VERTSIZE: return mulDivRound(g.screenHeight, 254, lp * 10);
        case HORZRES: return g.screenWidth;
        case VERTRES: return g.screenHeight;
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case NUMBRUSHES: return -1;
        case NUMPENS: return -1;
        case NUMFONTS: return 0;
        case NUMCOLORS: return -1;
        case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
        case ASPECTX: return 36;
        case ASPECTY: return 36;
        case ASPECTXY: return 51;
        case LOGPIXELSX: return lp;
        case LOGPIXELSY: return lp;
        default: return 0;
    }
}
