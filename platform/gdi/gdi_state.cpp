/*
 * Keeps the tables that turn 16-bit object and DC handles into the records behind them, reached
 * through the current platform context. The constructor puts the stock objects into the same table
 * as later objects, so their handles are looked up like the others. Lookup answers null for an
 * unknown handle, and removal destroys the record at once.
 */
#include "gdi_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gdi {
namespace {

GdiObject makeBrush(UINT style, COLORREF color) { return GdiObject{BrushObject{LOGBRUSH{style, color, 0}}, true, 0}; }
GdiObject makePen(UINT style, COLORREF color) {
    return GdiObject{PenObject{LOGPEN{style, POINT{1, 0}, color}}, true, 0};
}
GdiObject makeFont(int height, int weight, BYTE pitchAndFamily, const char* face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return GdiObject{FontObject{lf}, true, 0};
}

// Handle values run from 0x100 to 0xFFFF; a little room is left so that the
// search for a free value always ends soon.
constexpr std::size_t kTableLimit = 0xF000;

}  // namespace

GdiState& gdiState() { return context().area<GdiState>(Area::Gdi); }

GdiState::GdiState() : fonts_(std::make_unique<FontEngine>()) {
    stock_[WHITE_BRUSH] = addObject(makeBrush(BS_SOLID, RGB(255, 255, 255)));
    stock_[LTGRAY_BRUSH] = addObject(makeBrush(BS_SOLID, RGB(192, 192, 192)));
    stock_[GRAY_BRUSH] = addObject(makeBrush(BS_SOLID, RGB(128, 128, 128)));
    stock_[DKGRAY_BRUSH] = addObject(makeBrush(BS_SOLID, RGB(64, 64, 64)));
    stock_[BLACK_BRUSH] = addObject(makeBrush(BS_SOLID, RGB(0, 0, 0)));
    stock_[NULL_BRUSH] = addObject(makeBrush(BS_NULL, 0));
    stock_[WHITE_PEN] = addObject(makePen(PS_SOLID, RGB(255, 255, 255)));
    stock_[BLACK_PEN] = addObject(makePen(PS_SOLID, RGB(0, 0, 0)));
    stock_[NULL_PEN] = addObject(makePen(PS_NULL, 0));
    // Height 0 follows the screen's system font size when realised.
    stock_[OEM_FIXED_FONT] = addObject(makeFont(0, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal"));
    stock_[ANSI_FIXED_FONT] = addObject(makeFont(13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier"));
    stock_[ANSI_VAR_FONT] = addObject(makeFont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "Helv"));
    stock_[SYSTEM_FONT] = addObject(makeFont(0, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
    // Both indices share one handle, so a single object stands behind them.
    stock_[DEVICE_DEFAULT_FONT] = stock_[SYSTEM_FONT];
    stock_[SYSTEM_FIXED_FONT] = addObject(makeFont(0, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys"));
    // This slot lies past the last index stock() accepts, so the bitmap is reached through
    // defaultBitmap() instead.
    stock_[kDefaultBitmap] = addObject(GdiObject{BitmapObject{Surface(1, 1, 0x000000), true, HDC()}, true, 0});
}

// A length other than 0 keeps its sign and at least one pixel: at scale 0.4 a length of 1 rounds
// to 0 and comes back as 1, and -1 stays -1.
int GdiState::scaled(int length) const {
    if (scale == 1.0 || length == 0) return length;
    const long r = std::lround(length * scale);
    return length > 0 ? static_cast<int>(std::max(1L, r)) : static_cast<int>(std::min(-1L, r));
}

int GdiState::wholeFactor() const {
    const long whole = std::lround(scale);
    // Rounding alone is not enough: 1.5 rounds to 2 but is not equal to it, so the factor is 1,
    // while 2.0 gives 2.
    return whole >= 2 && static_cast<double>(whole) == scale ? static_cast<int>(whole) : 1;
}

GdiState::~GdiState() {
    // The DCs go first, while the objects they may still have selected are in the table.
    dcs_.clear();
    objects_.clear();
}

HGDIOBJ GdiState::addObject(GdiObject object) {
    if (objects_.size() >= kTableLimit) return HGDIOBJ();  // the table is full: the call fails
    while (nextObject_ < 0x100 || objects_.count(nextObject_)) ++nextObject_;
    // The counter is a WORD: after 0xFFFF it wraps to 0, and the next search skips on to 0x100,
    // past values still in use.
    const WORD value = nextObject_++;
    objects_[value] = std::make_unique<GdiObject>(std::move(object));
    return HGDIOBJ(value);
}

// The pointer stays valid while other objects are added, but not once this handle is removed.
GdiObject* GdiState::object(HGDIOBJ handle) {
    auto it = objects_.find(handle.value);
    return it == objects_.end() ? nullptr : it->second.get();
}

bool GdiState::removeObject(HGDIOBJ handle) { return objects_.erase(handle.value) != 0; }

HGDIOBJ GdiState::stock(int index) const {
    if (index < 0 || index > SYSTEM_FIXED_FONT) return HGDIOBJ();
    return stock_[static_cast<std::size_t>(index)];
}

HDC GdiState::addDC(std::unique_ptr<DeviceContext> dc) {
    if (dcs_.size() >= kTableLimit) return HDC();
    while (nextDC_ < 0x100 || dcs_.count(nextDC_)) ++nextDC_;
    const WORD value = nextDC_++;
    dcs_[value] = std::move(dc);
    return HDC(value);
}

DeviceContext* GdiState::dc(HDC handle) {
    auto it = dcs_.find(handle.value);
    return it == dcs_.end() ? nullptr : it->second.get();
}

bool GdiState::removeDC(HDC handle) { return dcs_.erase(handle.value) != 0; }

}  // namespace platform::gdi
