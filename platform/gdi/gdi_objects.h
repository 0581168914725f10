// The records behind GDI object handles.
#pragma once

#include "gdi_structs.h"
#include "surface.h"

#include <memory>
#include <variant>

namespace platform::gdi {

struct PenObject {
    LOGPEN pen;
};
struct BrushObject {
    LOGBRUSH brush;
};
struct FontObject {
    LOGFONT font;
};
struct BitmapObject {
    Surface pixels;
    bool monochrome = false;
    HDC selectedInto;  // a bitmap lives in at most one memory DC
};

struct GdiObject {
    std::variant<PenObject, BrushObject, FontObject, BitmapObject> data;
    bool stock = false;
    int selections = 0;  // DCs (and their saved states) holding it
};

}  // namespace platform::gdi
