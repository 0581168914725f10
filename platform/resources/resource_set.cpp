#include "resource_set.h"

#include "../dialogs/dialog_state.h"

#include "../gdi/display_dc.h"
#include "../gdi/gdi.h"

#include <cstdint>
#include <strings.h>
#include <vector>

namespace platform::resources {

void addResourceSet(const ResourceSet& set) {
    auto& sets = dialogs::dialogState().resourceSets;
    for (const ResourceSet* known : sets)
        if (known == &set) return;
    sets.push_back(&set);
}

const DialogTemplate* findDialog(const char* name) {
    if (!name) return nullptr;
    for (const ResourceSet* set : dialogs::dialogState().resourceSets)
        for (const DialogTemplate* t : set->dialogs)
            if (t && t->name && strcasecmp(t->name, name) == 0) return t;
    return nullptr;
}

const BitmapResource* findBitmap(const char* name) {
    if (!name || reinterpret_cast<std::uintptr_t>(name) < 0x10000) return nullptr;
    for (const ResourceSet* set : dialogs::dialogState().resourceSets)
        for (const BitmapResource* b : set->bitmaps)
            if (b && b->name && strcasecmp(b->name, name) == 0) return b;
    return nullptr;
}

}  // namespace platform::resources

HBITMAP LoadBitmap(HINSTANCE, LPCSTR name) {
    const platform::resources::BitmapResource* b = platform::resources::findBitmap(name);
    if (!b || b->width <= 0 || b->height <= 0 || b->rows.size() != static_cast<std::size_t>(b->height))
        return HBITMAP();
    std::vector<DWORD> pixels(static_cast<std::size_t>(b->width) * static_cast<std::size_t>(b->height), 0xFFFFFF);
    for (int y = 0; y < b->height; ++y) {
        const char* row = b->rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < b->width && row && row[x]; ++x) {
            for (const auto& entry : b->palette) {
                if (entry.key != row[x]) continue;
                COLORREF c = entry.color;
                // 0x00RRGGBB words.
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(b->width) + static_cast<std::size_t>(x)] =
                    (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
                break;
            }
        }
    }
    // On a scaled desktop each pixel becomes a square of whole pixels, so the
    // pictures stay sharp and as large as the text around them.
    const int f = platform::gdi::lineWidth();
    if (f == 1) return CreateBitmap(b->width, b->height, 1, 32, pixels.data());
    std::vector<DWORD> large(pixels.size() * static_cast<std::size_t>(f) * static_cast<std::size_t>(f));
    const std::size_t largeWidth = static_cast<std::size_t>(b->width) * static_cast<std::size_t>(f);
    for (std::size_t y = 0; y < large.size() / largeWidth; ++y)
        for (std::size_t x = 0; x < largeWidth; ++x)
            large[y * largeWidth + x] =
                pixels[(y / static_cast<std::size_t>(f)) * static_cast<std::size_t>(b->width) + x / static_cast<std::size_t>(f)];
    return CreateBitmap(b->width * f, b->height * f, 1, 32, large.data());
}

namespace platform::resources {

}  // namespace platform::resources
