// GDI's share of the platform context: the object and DC tables, the stock
// objects, the screen's size and the fonts.
#pragma once

#include "../context.h"
#include "device_context.h"
#include "font_engine.h"
#include "gdi_objects.h"

#include <array>
#include <memory>
#include <unordered_map>

namespace platform::gdi {

class GdiState : public AreaState {
public:
    GdiState();
    ~GdiState() override;

    // Handles are never 0 and start above the small values that stand for
    // system colours in brush arguments; a freed value is not reused until
    // the counter comes round again.
    HGDIOBJ addObject(GdiObject object);
    GdiObject* object(HGDIOBJ handle);
    template <class T>
    T* objectAs(HGDIOBJ handle) {
        GdiObject* o = object(handle);
        return o ? std::get_if<T>(&o->data) : nullptr;
    }
    bool removeObject(HGDIOBJ handle);
    std::size_t objectCount() const { return objects_.size(); }
    HGDIOBJ stock(int index) const;
    // The one-pixel monochrome bitmap a new memory DC holds.
    HGDIOBJ defaultBitmap() const { return stock_[kDefaultBitmap]; }

    HDC addDC(std::unique_ptr<DeviceContext> dc);
    DeviceContext* dc(HDC handle);
    bool removeDC(HDC handle);

    int screenWidth = 640;
    int screenHeight = 480;
    // Logical inch and system font follow the screen: the small-font sizes up
    // to 800 x 600, the large ones above.
    // Both grow with the desktop's scale.
    int logPixels() const { return scaled(screenHeight > 600 ? 120 : 96); }
    int systemFontHeight() const { return scaled(screenHeight > 600 ? 20 : 16); }
    double scale = 1.0;
    int scaled(int length) const;
    // The scale when it is a whole number, else 1.
    int wholeFactor() const;

    FontEngine& fonts() { return *fonts_; }

private:
    WORD nextObject_ = 0x100;
    WORD nextDC_ = 0x100;
    std::unordered_map<WORD, std::unique_ptr<GdiObject>> objects_;
    std::unordered_map<WORD, std::unique_ptr<DeviceContext>> dcs_;
    static constexpr std::size_t kDefaultBitmap = 17;
    std::array<HGDIOBJ, 18> stock_{};
    std::unique_ptr<FontEngine> fonts_;
};

// The state of the current platform context.
GdiState& gdiState();

}  // namespace platform::gdi
