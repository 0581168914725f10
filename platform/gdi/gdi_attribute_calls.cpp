// DC attributes: colours, modes, mapping and clipping.
#include "gdi.h"
#include "gdi_state.h"

#include <algorithm>
#include <utility>

using namespace platform::gdi;

namespace {

// Keeps the state that later drawing on a DC depends on. Calls resolve the HDC to its
// DeviceContext, then read or replace a field of its attributes; an unknown handle gives a failure
// value and changes nothing. Origins and extents set here steer toDevice and toLogical, which the
// point conversions and the clip calls use. The clip is a list of device rectangles, so the clip
// calls convert logical input to device units first, and GetClipBox converts its answer back.
DeviceContext* dcOf(HDC dc) { return gdiState().dc(dc); }

// Keeps the low 16 bits of each value, x in the low word: (-1, 5) becomes 0x0005FFFF, and 70000
// wraps to 4464.
DWORD pack(int x, int y) { return static_cast<DWORD>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))); }

// Only these two modes let the caller choose extents; in the others the mapping mode dictates
// them.
bool extentsMutable(const DeviceContext& d) {
    return d.attr().mapMode == MM_ISOTROPIC || d.attr().mapMode == MM_ANISOTROPIC;
}

std::vector<RECT> currentClip(DeviceContext& d) { return d.deviceClip(); }

// Goes by the number of rectangles alone, so two that together form one larger rectangle still
// count as COMPLEXREGION.
int regionKind(const std::vector<RECT>& rects) {
    if (rects.empty()) return NULLREGION;
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

COLORREF SetBkColor(HDC dc, COLORREF color) {
    DeviceContext* d = dcOf(dc);
    if (!d) return CLR_INVALID_WIN16;
    // The mask drops the top byte, so 0x01123456 is stored as 0x00123456. A stored colour
    // therefore has a clear top bit and cannot be mistaken for CLR_INVALID_WIN16.
    return std::exchange(d->attr().bkColor, color & 0x00FFFFFF);
}
COLORREF GetBkColor(HDC dc) {
    DeviceContext* d = dcOf(dc);
    return d ? d->attr().bkColor : 0;
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* d = dcOf(dc);
    if (!d) return CLR_INVALID_WIN16;
    return std::exchange(d->attr().textColor, color & 0x00FFFFFF);
}
COLORREF GetTextColor(HDC dc) {
    DeviceContext* d = dcOf(dc);
    return d ? d->attr().textColor : 0;
}
int SetBkMode(HDC dc, int mode) {
    DeviceContext* d = dcOf(dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(d->attr().bkMode, mode);
}
int GetBkMode(HDC dc) {
    DeviceContext* d = dcOf(dc);
    return d ? d->attr().bkMode : 0;
}
UINT SetTextAlign(HDC dc, UINT align) {
    DeviceContext* d = dcOf(dc);
    if (!d) return 0;
    // Any value is accepted. The old alignment may itself be 0 (left, top, no position update),
    // the same as the result for an unknown DC.
    return std::exchange(d->attr().textAlign, align);
}
UINT GetTextAlign(HDC dc) {
    DeviceContext* d = dcOf(dc);
    return d ? d->attr().textAlign : 0;
}
int SetROP2(HDC dc, int rop) {
    DeviceContext* d = dcOf(dc);
    // A range test is enough because the sixteen codes run without gaps from R2_BLACK to R2_WHITE.
    if (!d || rop < R2_BLACK || rop > R2_WHITE) return 0;
    return std::exchange(d->attr().rop2, rop);
}
int GetROP2(HDC dc) {
    DeviceContext* d = dcOf(dc);
    return d ? d->attr().rop2 : 0;
}
int SetPolyFillMode(HDC dc, int mode) {
    DeviceContext* d = dcOf(dc);
    if (!d || (mode != ALTERNATE && mode != WINDING)) return 0;
    return std::exchange(d->attr().polyFillMode, mode);
}
int GetPolyFillMode(HDC dc) {
    DeviceContext* d = dcOf(dc);
    return d ? d->attr().polyFillMode : 0;
}

int SetMapMode(HDC dc, int mode) {
    DeviceContext* d = dcOf(dc);
    if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    // Read before setMapMode replaces it.
    const int previous = d->attr().mapMode;
    d->setMapMode(mode, gdiState().logPixels());
    return previous;
}
int GetMapMode(HDC dc) {
    DeviceContext* d = dcOf(dc);
    return d ? d->attr().mapMode : 0;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
    DeviceContext* d = dcOf(dc);
    if (!d) return FALSE;
    // The old origin is handed out before the new one overwrites it.
    if (previous) *previous = d->attr().windowOrg;
    d->attr().windowOrg = POINT{x, y};
    return TRUE;
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    DeviceContext* d = dcOf(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->attr().viewportOrg;
    d->attr().viewportOrg = POINT{x, y};
    return TRUE;
}
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
    DeviceContext* d = dcOf(dc);
    if (!d) return FALSE;
    // Written ahead of the checks below, so the caller gets the current extent even when the call
    // then changes nothing or fails.
    if (previous) *previous = d->attr().windowExt;
    if (!extentsMutable(*d)) return TRUE;  // fixed by the mapping mode
    // An extent is a divisor when coordinates are scaled, so zero is refused. Negative values pass
    // and reverse the axis.
    if (x == 0 || y == 0) return FALSE;
    d->attr().windowExt = SIZE{x, y};
    d->adjustIsotropic();
    return TRUE;
}
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) {
    DeviceContext* d = dcOf(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->attr().viewportExt;
    if (!extentsMutable(*d)) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    d->attr().viewportExt = SIZE{x, y};
    // Must follow the assignment, since the adjustment has to see the new extent; SetWindowExtEx
    // does the same from its side.
    d->adjustIsotropic();
    return TRUE;
}

DWORD SetWindowOrg(HDC dc, int x, int y) {
    POINT p{};
    // The old origin comes back packed, so 0 can mean either a failed call or a previous origin of
    // (0, 0).
    return SetWindowOrgEx(dc, x, y, &p) ? pack(p.x, p.y) : 0;
}
DWORD SetViewportOrg(HDC dc, int x, int y) {
    POINT p{};
    return SetViewportOrgEx(dc, x, y, &p) ? pack(p.x, p.y) : 0;
}
DWORD SetWindowExt(HDC dc, int x, int y) {
    SIZE s{};
    return SetWindowExtEx(dc, x, y, &s) ? pack(s.cx, s.cy) : 0;
}
DWORD SetViewportExt(HDC dc, int x, int y) {
    SIZE s{};
    return SetViewportExtEx(dc, x, y, &s) ? pack(s.cx, s.cy) : 0;
}
DWORD GetWindowOrg(HDC dc) {
    DeviceContext* d = dcOf(dc);
    return d ? pack(d->attr().windowOrg.x, d->attr().windowOrg.y) : 0;
}
DWORD GetViewportOrg(HDC dc) {
    DeviceContext* d = dcOf(dc);
    return d ? pack(d->attr().viewportOrg.x, d->attr().viewportOrg.y) : 0;
}
DWORD GetWindowExt(HDC dc) {
    DeviceContext* d = dcOf(dc);
    return d ? pack(d->attr().windowExt.cx, d->attr().windowExt.cy) : 0;
}
DWORD GetViewportExt(HDC dc) {
    DeviceContext* d = dcOf(dc);
    return d ? pack(d->attr().viewportExt.cx, d->attr().viewportExt.cy) : 0;
}

BOOL LPtoDP(HDC dc, POINT* points, int count) {
    DeviceContext* d = dcOf(dc);
    // A null array is accepted only with a count of 0, which succeeds without converting anything.
    if (!d || (!points && count > 0) || count < 0) return FALSE;
    for (int i = 0; i < count; ++i) points[i] = d->toDevice(points[i]);
    return TRUE;
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
    DeviceContext* d = dcOf(dc);
    if (!d || (!points && count > 0) || count < 0) return FALSE;
    for (int i = 0; i < count; ++i) points[i] = d->toLogical(points[i]);
    return TRUE;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* d = dcOf(dc);
    if (!d) return ERROR;
    const RECT r = d->toDevice(RECT{left, top, right, bottom});
    std::vector<RECT> next;
    for (const RECT& c : currentClip(*d)) {
        RECT n{std::max(c.left, r.left), std::max(c.top, r.top), std::min(c.right, r.right), std::min(c.bottom, r.bottom)};
        // Edges are half-open, so rectangles that merely touch share no pixel and are dropped.
        // Clip {0,0,100,100} cut with {50,50,200,80} leaves {50,50,100,80}, a SIMPLEREGION.
        if (n.left < n.right && n.top < n.bottom) next.push_back(n);
    }
    d->attr().clip = next;
    // Set even when nothing survived, so an empty list stands recorded as the result of narrowing.
    d->attr().clipNarrowed = true;
    return regionKind(next);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* d = dcOf(dc);
    if (!d) return ERROR;
    const RECT r = d->toDevice(RECT{left, top, right, bottom});
    std::vector<RECT> next;
    for (const RECT& c : currentClip(*d)) {
        const RECT i{std::max(c.left, r.left), std::max(c.top, r.top), std::min(c.right, r.right), std::min(c.bottom, r.bottom)};
        // No overlap: the rectangle stays whole.
        if (i.left >= i.right || i.top >= i.bottom) {
            next.push_back(c);
            continue;
        }
        // What is left of c: the bands above and below, the pieces beside.
        if (c.top < i.top) next.push_back(RECT{c.left, c.top, c.right, i.top});
        if (i.bottom < c.bottom) next.push_back(RECT{c.left, i.bottom, c.right, c.bottom});
        // The side pieces span only the height of the overlap, as the bands already hold the full
        // width above and below. Taking {20,30,60,70} out of {0,0,100,100} gives {0,0,100,30},
        // {0,70,100,100}, {0,30,20,70} and {60,30,100,70}, none overlapping.
        if (c.left < i.left) next.push_back(RECT{c.left, i.top, i.left, i.bottom});
        if (i.right < c.right) next.push_back(RECT{i.right, i.top, c.right, i.bottom});
    }
    d->attr().clip = next;
    d->attr().clipNarrowed = true;
    return regionKind(next);
}

int GetClipBox(HDC dc, RECT* box) {
    DeviceContext* d = dcOf(dc);
    if (!d || !box) return ERROR;
    const std::vector<RECT> clip = currentClip(*d);
    if (clip.empty()) {
        *box = RECT{};
        return NULLREGION;
    }
    RECT b = clip[0];
    for (const RECT& c : clip) {
        b.left = std::min(b.left, c.left);
        b.top = std::min(b.top, c.top);
        b.right = std::max(b.right, c.right);
        b.bottom = std::max(b.bottom, c.bottom);
    }
    // A mapping with a reversed axis swaps the corners, so both are converted and the minimum and
    // maximum of each axis picked afterwards.
    const POINT a = d->toLogical(POINT{b.left, b.top}), z = d->toLogical(POINT{b.right, b.bottom});
    *box = RECT{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
    return regionKind(clip);
}

BOOL PtVisible(HDC dc, int x, int y) {
    DeviceContext* d = dcOf(dc);
    if (!d) return FALSE;
    // Compared in device units, where the right and bottom edges lie outside the clip rectangle.
    const POINT p = d->toDevice(POINT{x, y});
    for (const RECT& c : currentClip(*d))
        if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom) return TRUE;
    return FALSE;
}
