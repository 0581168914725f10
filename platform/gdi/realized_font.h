// One font face at one pixel size, with its glyphs rendered one bit a pixel.
//
// Advances are whole pixels and kerning is never applied, so the width of a
// string is the sum of its characters' widths on every kind of DC.
#pragma once

#include "gdi_structs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::gdi {

struct Glyph {
    int advance = 0;
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> mask;  // width * height, 1 = ink
};

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

class RealizedFont {
public:
    // cellHeight > 0 asks for that cell height, < 0 for that em height.
    static std::unique_ptr<RealizedFont> open(FT_Library library, const std::string& file, int height,
                                              const LOGFONT& logical, bool fixedPitch);

    const Glyph& glyph(unsigned char c);
    int charWidth(unsigned char c) { return glyph(c).advance; }
    int textWidth(const char* text, int count);
    int height() const { return height_; }
    int ascent() const { return ascent_; }
    int descent() const { return height_ - ascent_; }
    const TEXTMETRIC& metrics() const { return metrics_; }
    const LOGFONT& logical() const { return logical_; }
    const std::string& familyName() const { return family_; }
    // Where an underline and a strike-out go, in rows below the cell's top.
    int underlineRow() const { return underlineRow_; }
    int strikeRow() const { return strikeRow_; }
    int lineThickness() const { return lineThickness_; }

    // On a desktop scaled by a whole factor: the cell, the metrics and every
    // advance become `grid`'s (this face at the 96-dpi desktop's size) times
    // `factor`, so that text lies on the grid of scale 1 enlarged, while the
    // glyphs stay this size's own sharp ones. `grid` outlives this font.
    void followGrid(RealizedFont& grid, int factor);

private:
    RealizedFont() = default;
    void measure(bool fixedPitch);

    FacePtr face_;
    LOGFONT logical_{};
    std::string family_;
    int height_ = 0;
    int ascent_ = 0;
    int underlineRow_ = 0;
    int strikeRow_ = 0;
    int lineThickness_ = 1;
    TEXTMETRIC metrics_{};
    RealizedFont* grid_ = nullptr;
    int factor_ = 1;
    std::array<std::optional<Glyph>, 256> glyphs_;
};

}  // namespace platform::gdi
