// The resources one program carries, found by name ignoring case as the
// platform finds them. A program (or a library of shared windows) adds its
// set once; the sets live in the platform context.
#pragma once

#include "dialog_template.h"

#include <span>

namespace platform::resources {

// A bitmap as pixel art: one string per row, one character per pixel, each
// character's colour given by the palette ("k" black, "w" white ...).
struct BitmapPaletteEntry {
    char key;
    COLORREF color;
};
struct BitmapResource {
    const char* name = nullptr;
    int width = 0;
    int height = 0;
    std::span<const char* const> rows;
    std::span<const BitmapPaletteEntry> palette;
};

struct ResourceSet {
    std::span<const DialogTemplate* const> dialogs;
    std::span<const BitmapResource* const> bitmaps = {};
};

// The set is kept by address, so it is a constant of the program; adding
// the same set twice keeps one.
void addResourceSet(const ResourceSet& set);
const DialogTemplate* findDialog(const char* name);
const BitmapResource* findBitmap(const char* name);

}  // namespace platform::resources

// A new bitmap of the named resource, or 0 when no set has it. A name may
// also be a small number in a name's place.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

namespace platform::resources {

}  // namespace platform::resources
