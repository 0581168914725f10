/*
 * Opens a font file with FreeType at one pixel size and derives from it the cell, the line
 * positions and the text metrics. Glyphs are rendered on first use and cached by character code;
 * measuring during open already fills the cache for 0x20 to 0xFF. A font may then be tied to a
 * smaller grid font, which replaces its cell and advances and empties the cache, so that later
 * glyphs are placed by the grid. Text width is the sum of the cached advances.
 */
#include "realized_font.h"

#include <algorithm>
#include <cmath>

namespace platform::gdi {
namespace {

// The 8-bit text is the platform's ANSI code page: Latin-1 with these in the
// 0x80-0x9F gap.
constexpr std::array<std::uint16_t, 32> kAnsiHigh = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x0000, 0x017D, 0x0000, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2014, 0x2013, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178};

FT_ULong unicodeOf(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kAnsiHigh[c - 0x80];
    return c;
}

// Rounds to the nearest whole number, halves away from zero: 5/2 gives 3 and -5/2 gives -3. The
// divisor must not be 0.
int roundDiv(long num, long den) {
    if (den < 0) { num = -num; den = -den; }
    return static_cast<int>(num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den));
}

}  // namespace

std::unique_ptr<RealizedFont> RealizedFont::open(FT_Library library, const std::string& file, int height,
                                                 const LOGFONT& logical, bool fixedPitch) {
    FT_Face raw = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &raw) != 0) return nullptr;
    std::unique_ptr<RealizedFont> font(new RealizedFont());
    // The font owns the face from here on, so a later early return also closes it.
    font->face_.reset(raw);
    font->logical_ = logical;
    FT_Face face = raw;
    const long upem = face->units_per_EM ? face->units_per_EM : 2048;
    // FreeType's descender is negative below the baseline, so the difference is the full height in
    // font units.
    const long total = face->ascender - face->descender;
    int ppem = 0, cell = 0;
    if (height > 0) {
        cell = height;
        // With 2048 units per em and a total of 2400, a cell of 16 gives an em of 13.65, rounded
        // to 14; in the other branch a height of -14 gives a cell of 16. A height of 0 also goes
        // there and ends as a one-pixel em.
        ppem = std::max(1, roundDiv(static_cast<long>(height) * upem, total));
    } else {
        ppem = std::max(1, -height);
        cell = std::max(1, roundDiv(static_cast<long>(ppem) * total, upem));
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) return nullptr;
    font->height_ = cell;
    font->ascent_ = std::clamp(roundDiv(static_cast<long>(face->ascender) * cell, total), 1, cell);
    font->family_ = face->family_name ? face->family_name : "";
    const int thick = std::max(1, roundDiv(static_cast<long>(face->underline_thickness) * ppem, upem));
    font->lineThickness_ = thick;
    // The underline position is negative below the baseline, hence the sign change. The row is at
    // least one below the ascent, unless the cell's last row stops it.
    font->underlineRow_ =
        std::min(cell - 1, font->ascent_ + std::max(1, roundDiv(-static_cast<long>(face->underline_position) * ppem, upem)));
    // Three tenths of the em above the baseline: with an em of 14 and an ascent of 13 this is row
    // 9.
    font->strikeRow_ = std::max(0, font->ascent_ - roundDiv(static_cast<long>(ppem) * 3, 10));
    TEXTMETRIC& tm = font->metrics_;
    tm.tmHeight = cell;
    tm.tmAscent = font->ascent_;
    tm.tmDescent = cell - font->ascent_;
    tm.tmInternalLeading = std::max(0, cell - ppem);
    tm.tmExternalLeading = 0;
    tm.tmWeight = logical.lfWeight >= 600 ? FW_BOLD : FW_NORMAL;
    tm.tmItalic = logical.lfItalic ? 1 : 0;
    tm.tmUnderlined = logical.lfUnderline ? 1 : 0;
    tm.tmStruckOut = logical.lfStrikeOut ? 1 : 0;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    tm.tmCharSet = ANSI_CHARSET;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    // Measuring renders glyphs, which needs the pixel size, the height and the ascent set above.
    font->measure(fixedPitch);
    return font;
}

void RealizedFont::measure(bool fixedPitch) {
    TEXTMETRIC& tm = metrics_;
    int widest = 0;
    for (int c = 0x20; c <= 0xFF; ++c) widest = std::max(widest, glyph(static_cast<unsigned char>(c)).advance);
    tm.tmMaxCharWidth = widest;
    // The average over the lower-case letters and the space, weighted as text.
    constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20,
                                  56, 56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2, 166};
    // The weights add up to 1000, the space alone counting 166.
    long sum = 0, weight = 0;
    for (int i = 0; i < 27; ++i) {
        const unsigned char c = i < 26 ? static_cast<unsigned char>('a' + i) : ' ';
        sum += static_cast<long>(glyph(c).advance) * kWeights[i];
        weight += kWeights[i];
    }
    tm.tmAveCharWidth = roundDiv(sum, weight);
    const BYTE family = fixedPitch ? FF_MODERN : (logical_.lfPitchAndFamily & 0xF0);
    // Despite its name, TMPF_FIXED_PITCH is set for a variable-pitch font and clear for a fixed
    // one.
    tm.tmPitchAndFamily = static_cast<BYTE>(family | (fixedPitch ? 0 : TMPF_FIXED_PITCH));
}

void RealizedFont::followGrid(RealizedFont& grid, int factor) {
    grid_ = &grid;
    factor_ = factor;
    height_ = grid.height_ * factor;
    ascent_ = grid.ascent_ * factor;
    underlineRow_ = grid.underlineRow_ * factor;
    strikeRow_ = grid.strikeRow_ * factor;
    lineThickness_ = grid.lineThickness_ * factor;
    const TEXTMETRIC& small = grid.metrics_;
    TEXTMETRIC& tm = metrics_;
    tm.tmHeight = small.tmHeight * factor;
    tm.tmAscent = small.tmAscent * factor;
    tm.tmDescent = small.tmDescent * factor;
    tm.tmInternalLeading = small.tmInternalLeading * factor;
    tm.tmExternalLeading = small.tmExternalLeading * factor;
    tm.tmAveCharWidth = small.tmAveCharWidth * factor;
    tm.tmMaxCharWidth = small.tmMaxCharWidth * factor;
    // The glyphs measured so far are made again on the grid.
    for (auto& slot : glyphs_) slot.reset();
}

// The reference stays valid until followGrid empties the cache. Control characters, 0x7F and
// glyphs that fail to load get an empty mask and no advance of their own.
const Glyph& RealizedFont::glyph(unsigned char c) {
    auto& slot = glyphs_[c];
    if (slot) return *slot;
    Glyph g;
    FT_Face face = face_.get();
    FT_UInt index = FT_Get_Char_Index(face, unicodeOf(c));
    if (index == 0 && c >= 0x20) index = FT_Get_Char_Index(face, '?');
    if (c >= 0x20 && c != 0x7F &&
        FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
        const FT_GlyphSlot slotData = face->glyph;
        // Advances come in 64ths of a pixel; adding 32 rounds to the nearest: 544 (8.5 pixels)
        // becomes 9.
        g.advance = static_cast<int>((slotData->advance.x + 32) >> 6);
        const FT_Bitmap& bm = slotData->bitmap;
        g.left = slotData->bitmap_left;
        g.top = slotData->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.mask.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
        for (int y = 0; y < g.height; ++y) {
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < g.width; ++x) {
                // One-bit rows hold the leftmost pixel in the highest bit: column 10 is bit 5 of
                // byte 1. Otherwise a pixel is a byte and counts as ink from 128 up.
                const bool ink = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[x >> 3] >> (7 - (x & 7))) & 1) != 0
                                                                      : src[x] >= 128;
                g.mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width) + static_cast<std::size_t>(x)] =
                    ink ? 1 : 0;
            }
        }
    }
    if (grid_) {
        // The glyph keeps the middle of its cell on the enlarged grid, so
        // what its own advance gains or loses there is shared by both sides.
        const int own = g.advance;
        g.advance = grid_->glyph(c).advance * factor_;
        // With an own advance of 13 and a grid advance of 8 times 2, the glyph moves right by 1 of
        // the 3 pixels gained.
        g.left += (g.advance - own) / 2;
    }
    // The cell's last hairline is the mnemonic's underline. A mark wholly
    // below the baseline (the underscore) that reaches it is lifted off it,
    // staying below the baseline: on the last row it ran into what lies under
    // the cell, and in a selected list row it was lost against the next row.
    const int below = g.height > 0 ? ascent_ - g.top + g.height - (height_ - std::max(1, factor_)) : 0;
    // In a cell of 16 with ascent 13, a one-row mark with top -2 lies on row 15, so below is 1 and
    // top becomes -1. The lift stops at top 0, the first row under the baseline.
    if (below > 0 && g.top <= 0) g.top += std::min(below, -g.top);
    slot = std::move(g);
    return *slot;
}

int RealizedFont::textWidth(const char* text, int count) {
    int w = 0;
    // Exactly count bytes are read, with no stop at a NUL. The cast keeps bytes from 0x80 up from
    // becoming negative indices.
    for (int i = 0; i < count; ++i) w += glyph(static_cast<unsigned char>(text[i])).advance;
    return w;
}

}  // namespace platform::gdi
