// One device context: where it draws, what is selected into it, its
// attributes and mapping, and the states SaveDC keeps.
#pragma once

#include "gdi_structs.h"
#include "surface.h"

#include <vector>

namespace platform::gdi {

class RealizedFont;

struct DcAttributes {
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
    POINT windowOrg{};
    POINT viewportOrg{};
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    POINT position{};
    // Narrowed by IntersectClipRect/ExcludeClipRect, device coordinates.
    bool clipNarrowed = false;
    std::vector<RECT> clip;
};

class DeviceContext {
public:
    enum class Kind { Display, Memory, Info };

    DeviceContext(Kind kind, Surface* surface, POINT origin, std::vector<RECT> baseClip);

    Kind kind() const { return kind_; }
    bool canDraw() const { return kind_ != Kind::Info; }
    // The surface drawn into (null for an information context or a memory
    // DC whose bitmap went away).
    Surface* surface() const;
    POINT origin() const { return origin_; }
    void setBase(Surface* surface, POINT origin, std::vector<RECT> baseClip);

    HBITMAP bitmap() const { return bitmap_; }
    void setBitmap(HBITMAP bitmap) { bitmap_ = bitmap; }
    bool monochrome() const;

    DcAttributes& attr() { return attr_; }
    const DcAttributes& attr() const { return attr_; }
    std::vector<DcAttributes>& saved() { return saved_; }

    // The clip in device coordinates: the base clip (or the narrowed one),
    // limited to what lies on the surface.
    std::vector<RECT> deviceClip() const;

    // Mapping between logical and device coordinates, rounding to nearest.
    POINT toDevice(POINT p) const;
    POINT toLogical(POINT p) const;
    RECT toDevice(const RECT& r) const;  // normalised so left <= right
    int lengthToDeviceX(int v) const;
    int lengthToDeviceY(int v) const;
    int lengthToLogicalX(int v) const;
    int lengthToLogicalY(int v) const;
    void setMapMode(int mode, int logPixels);
    void adjustIsotropic();

    RealizedFont* font();

private:
    Kind kind_;
    Surface* display_ = nullptr;
    POINT origin_{};
    std::vector<RECT> baseClip_;
    HBITMAP bitmap_;
    DcAttributes attr_;
    std::vector<DcAttributes> saved_;
};

int mulDivRound(int value, int mul, int div);

}  // namespace platform::gdi
