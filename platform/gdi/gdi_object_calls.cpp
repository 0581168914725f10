// Pens, brushes, fonts and bitmaps: making, selecting, reading and deleting.
#include "display_dc.h"
#include "gdi.h"
#include "gdi_state.h"

#include <algorithm>
#include <cstring>

using namespace platform::gdi;

namespace {

// Stores the record in the current context's object table and retypes the handle. A full table
// gives a null handle, which passes through to the caller as the failed creation.
template <class H>
H add(GdiObject o) {
    return H(gdiState().addObject(std::move(o)));
}

// Swaps the handle held in `slot` for `next`, keeping the selection counts.
HGDIOBJ swapSelected(HGDIOBJ& slot, HGDIOBJ next) {
    // Reselecting the object already in the slot leaves its count as it was: 1 goes to 2 and back
    // to 1. The test on the old count keeps it from dropping below zero.
    GdiState& g = gdiState();
    const HGDIOBJ previous = slot;
    if (GdiObject* o = g.object(next)) ++o->selections;
    if (GdiObject* o = g.object(previous); o && o->selections > 0) --o->selections;
    slot = next;
    return previous;
}

}  // namespace

HGDIOBJ GetStockObject(int index) { return gdiState().stock(index); }

HPEN CreatePen(int style, int width, COLORREF color) {
    // An unknown style yields a null handle, while a negative width is accepted and stored as 0.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return HPEN();
    return add<HPEN>(GdiObject{PenObject{LOGPEN{static_cast<UINT>(style), POINT{std::max(width, 0), 0}, color}}});
}

// Takes just the x part of the width and goes through CreatePen, so the same style check and width
// clamp apply.
HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return HPEN();
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) { return add<HBRUSH>(GdiObject{BrushObject{LOGBRUSH{BS_SOLID, color, 0}}}); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return HBRUSH();
    return add<HBRUSH>(GdiObject{BrushObject{LOGBRUSH{BS_HATCHED, color, hatch}}});
}

// Keeps only the fields the style uses: a solid brush loses its hatch, a null brush its colour as
// well. A style not listed here yields a null handle.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return HBRUSH();
    switch (brush->lbStyle) {
        case BS_SOLID: return CreateSolidBrush(brush->lbColor);
        case BS_NULL: return add<HBRUSH>(GdiObject{BrushObject{LOGBRUSH{BS_NULL, 0, 0}}});
        case BS_HATCHED: return CreateHatchBrush(brush->lbHatch, brush->lbColor);
        default: return HBRUSH();
    }
}

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) return HFONT();
    LOGFONT lf = *font;
    // The caller's array may be filled to its last byte, so the copy is terminated here and later
    // string reads of the name stop inside the field.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return add<HFONT>(GdiObject{FontObject{lf}});
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, LPCSTR face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // Copies at most LF_FACESIZE - 1 characters into the zeroed array, so a long name is cut but
    // still ends in a zero. A null face leaves the name empty.
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    DeviceContext* d = gdiState().dc(dc);
    // The product is taken in 64 bits because two large int sizes would overflow. The limit is
    // 67108864 pixels: 8192 x 8192 just passes and 8193 x 8192 fails.
    if (!d || width < 0 || height < 0 || static_cast<long long>(width) * height > (1LL << 26)) return HBITMAP();
    // As on the platform: compatible with a memory DC means with the bitmap
    // it holds, so a fresh memory DC gives a monochrome bitmap.
    const bool mono = d->monochrome();
    // A zero size is raised to 1 here, so 0 x 5 becomes a 1 x 5 bitmap.
    return add<HBITMAP>(GdiObject{BitmapObject{Surface(std::max(width, 1), std::max(height, 1)), mono, HDC()}});
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // Zero sizes are refused here, unlike in CreateCompatibleBitmap.
    if (width <= 0 || height <= 0 || planes != 1 || static_cast<long long>(width) * height > (1LL << 26))
        return HBITMAP();
    if (bitsPerPixel != 1 && bitsPerPixel != 32) return HBITMAP();
    Surface s(width, height);
    if (bits && bitsPerPixel == 1) {
        const auto* b = static_cast<const BYTE*>(bits);
        // One-bit rows are padded to 16 bits: a width of 17 gives (32 / 16) * 2 = 4 bytes per row.
        const int stride = ((width + 15) / 16) * 2;
        // The leftmost pixel sits in the highest bit of its byte. For x = 10 that is byte 1,
        // shifted right by 5; a set bit becomes white and a clear one black.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                s.set(x, y, (b[y * stride + x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0x000000);
    } else if (bits) {
        // The 32-bit input is read as rows of exactly `width` pixels with no padding between them.
        const auto* p = static_cast<const Pixel*>(bits);
        for (int y = 0; y < height; ++y) std::copy(p + y * width, p + (y + 1) * width, s.row(y));
    }
    return add<HBITMAP>(GdiObject{BitmapObject{std::move(s), bitsPerPixel == 1, HDC()}});
}

// The record's type picks the slot. Pens, brushes and fonts are counted through swapSelected,
// while a bitmap records its one owner in selectedInto. Returns the previous object so that the
// caller can put it back; a null result means that nothing was changed.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    GdiState& g = gdiState();
    DeviceContext* d = g.dc(dc);
    GdiObject* o = g.object(object);
    if (!d || !o) return HGDIOBJ();
    DcAttributes& a = d->attr();
    if (std::holds_alternative<PenObject>(o->data)) {
        // swapSelected needs a reference to a generic handle, so the typed attribute is copied out
        // and written back afterwards.
        HGDIOBJ slot = a.pen;
        const HGDIOBJ previous = swapSelected(slot, object);
        a.pen = HPEN(slot);
        return previous;
    }
    if (std::holds_alternative<BrushObject>(o->data)) {
        HGDIOBJ slot = a.brush;
        const HGDIOBJ previous = swapSelected(slot, object);
        a.brush = HBRUSH(slot);
        return previous;
    }
    if (std::holds_alternative<FontObject>(o->data)) {
        HGDIOBJ slot = a.font;
        const HGDIOBJ previous = swapSelected(slot, object);
        a.font = HFONT(slot);
        return previous;
    }
    auto& bitmap = std::get<BitmapObject>(o->data);
    if (d->kind() != DeviceContext::Kind::Memory) return HGDIOBJ();
    // A bitmap held by another DC is refused, but selecting it again into the same DC is allowed.
    // Stock bitmaps have no owner and can be shared.
    if (!o->stock && bitmap.selectedInto && bitmap.selectedInto != dc) return HGDIOBJ();
    const HBITMAP previous = d->bitmap();
    // The old bitmap is released before the new one is claimed. When both are the same, the
    // opposite order would leave it unowned while still selected, and DeleteObject would then
    // accept it.
    if (auto* old = g.objectAs<BitmapObject>(previous); old && old->selectedInto == dc) old->selectedInto = HDC();
    if (!o->stock) bitmap.selectedInto = dc;
    d->setBitmap(HBITMAP(object));
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiState& g = gdiState();
    GdiObject* o = g.object(object);
    if (!o) return FALSE;
    if (o->stock) return TRUE;  // harmless, as on the platform
    // An object still selected into a DC is refused rather than left dangling.
    if (o->selections > 0) return FALSE;
    // SelectObject does not count bitmaps, so their use has to be read from selectedInto.
    if (auto* bm = std::get_if<BitmapObject>(&o->data); bm && bm->selectedInto) return FALSE;
    return g.removeObject(object) ? TRUE : FALSE;
}

// With a null buffer the result is the full record size; otherwise it is the number of bytes
// copied, cut to `size` when the buffer is smaller than the record.
int GetObject(HGDIOBJ object, int size, void* buffer) {
    GdiObject* o = gdiState().object(object);
    if (!o || size < 0) return 0;
    const auto copy = [&](const auto& record) {
        const int full = static_cast<int>(sizeof(record));
        if (!buffer) return full;
        const int n = std::min(size, full);
        std::memcpy(buffer, &record, static_cast<std::size_t>(n));
        return n;
    };
    if (auto* p = std::get_if<PenObject>(&o->data)) return copy(p->pen);
    if (auto* b = std::get_if<BrushObject>(&o->data)) return copy(b->brush);
    if (auto* f = std::get_if<FontObject>(&o->data)) return copy(f->font);
    auto& bm = std::get<BitmapObject>(o->data);
    BITMAP record;
    record.bmWidth = bm.pixels.width();
    record.bmHeight = bm.pixels.height();
    record.bmBitsPixel = bm.monochrome ? 1 : 32;
    // A width of 17 reports 4 bytes per row for a monochrome bitmap and 68 for a 32-bit one.
    record.bmWidthBytes = bm.monochrome ? ((record.bmWidth + 15) / 16) * 2 : record.bmWidth * 4;
    return copy(record);
}

// Only reports whether the handle exists; the object is left unchanged.
BOOL UnrealizeObject(HGDIOBJ object) { return gdiState().object(object) ? TRUE : FALSE; }
