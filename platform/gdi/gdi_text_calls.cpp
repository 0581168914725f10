// Text: drawing, measuring and the metrics of the selected font.
#include "gdi.h"
#include "gdi_state.h"
#include "painter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace platform::gdi;

namespace {

// One character to draw, with its own underline flag. DrawText sets the flag for mnemonics;
// plainCells leaves it off.
struct Cell {
    unsigned char c = 0;
    bool underline = false;
};

// Draws the cells in the text colour with the top of the line at `top`;
// `dx` (device advances) overrides the font's own when given.
void drawCells(Painter& painter, RealizedFont& font, int x, int top, const Cell* cells, int n, const int* dx,
               Pixel color) {
    // Glyph rows are placed from the baseline. With top 100, ascent 12 and a glyph top of 9, the
    // first row lands on 100 + 12 - 9 = 103.
    const int baseline = top + font.ascent();
    const bool underlineAll = font.logical().lfUnderline != 0, strike = font.logical().lfStrikeOut != 0;
    const int startX = x;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = font.glyph(cells[i].c);
        const int advance = dx ? dx[i] : g.advance;
        // A tab leaves no ink but still takes its advance, and its underline if it has one.
        if (cells[i].c != '\t') {
            for (int row = 0; row < g.height; ++row) {
                const std::uint8_t* ink = g.mask.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(g.width);
                const int y = baseline - g.top + row;
                int col = 0;
                // Neighbouring inked columns are joined into one span with an exclusive end: a row
                // of 0 1 1 0 1 draws columns 1 to 3 and 4 to 5.
                while (col < g.width) {
                    if (!ink[col]) {
                        ++col;
                        continue;
                    }
                    int end = col + 1;
                    while (end < g.width && ink[end]) ++end;
                    painter.span(y, x + g.left + col, x + g.left + end, color, R2_COPYPEN);
                    col = end;
                }
            }
        }
        // Skipped when the whole font is underlined, because the loop after the cells draws that
        // line in one piece.
        if (cells[i].underline && !underlineAll)
            for (int t = 0; t < font.lineThickness(); ++t)
                painter.span(top + font.underlineRow() + t, x, x + advance, color, R2_COPYPEN);
        x += advance;
    }
    // By now x has reached the end of the text, so these lines run unbroken from the first cell to
    // the last.
    for (int t = 0; t < font.lineThickness(); ++t) {
        if (underlineAll) painter.span(top + font.underlineRow() + t, startX, x, color, R2_COPYPEN);
        if (strike) painter.span(top + font.strikeRow() + t, startX, x, color, R2_COPYPEN);
    }
}

std::vector<Cell> plainCells(const char* text, int n) {
    std::vector<Cell> cells(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) cells[static_cast<std::size_t>(i)].c = static_cast<unsigned char>(text[i]);
    return cells;
}

int cellsWidth(RealizedFont& font, const Cell* cells, int n) {
    int w = 0;
    for (int i = 0; i < n; ++i) w += font.charWidth(cells[i].c);
    return w;
}

// Common path of TextOut and ExtTextOut. Position, rectangle and dx arrive in logical units and
// are converted, and the layout is then done in device units. Backgrounds must be painted before
// the glyphs, or they would cover them.
BOOL textOut(DeviceContext& d, int x, int y, UINT options, const RECT* rect, const char* text, int n, const int* dx) {
    RealizedFont* font = d.font();
    if (!font || !d.canDraw()) return FALSE;
    Painter painter(d);
    const DcAttributes& a = d.attr();
    if ((options & (ETO_OPAQUE | ETO_CLIPPED)) && rect) {
        const RECT box = d.toDevice(*rect);
        if (options & ETO_OPAQUE)
            painter.fillRect(box, BrushPaint{BrushPaint::Kind::Solid, painter.pixelFor(a.bkColor), 0, false, 0},
                             R2_COPYPEN);
        if (options & ETO_CLIPPED) painter.restrictTo(box);
    }
    const std::vector<Cell> cells = plainCells(text, n);
    std::vector<int> advances;
    if (dx) {
        advances.resize(static_cast<std::size_t>(n));
        // Each advance is converted on its own, so the width summed below is exactly the distance
        // drawCells will step.
        for (int i = 0; i < n; ++i) advances[static_cast<std::size_t>(i)] = d.lengthToDeviceX(dx[i]);
    }
    const int width = dx ? [&] {
        int w = 0;
        for (int v : advances) w += v;
        return w;
    }()
                         : cellsWidth(*font, cells.data(), n);
    // With TA_UPDATECP the DC's current position replaces the x and y arguments.
    const bool updateCP = (a.textAlign & TA_UPDATECP) != 0;
    const POINT ref = d.toDevice(updateCP ? a.position : POINT{x, y});
    int left = ref.x;
    // TA_CENTER contains the bit of TA_RIGHT, so it serves as the mask for all horizontal choices.
    // For a reference of 100 and a width of 50, right alignment starts at 50 and centring at 75.
    switch (a.textAlign & TA_CENTER) {
        case TA_RIGHT: left = ref.x - width; break;
        case TA_CENTER: left = ref.x - width / 2; break;
        default: break;
    }
    int top = ref.y;
    // TA_BASELINE is the vertical mask in the same way. With a reference of 100, ascent 12 and
    // height 16, the top is 88 for the baseline and 84 for the bottom.
    switch (a.textAlign & TA_BASELINE) {
        case TA_BASELINE: top = ref.y - font->ascent(); break;
        case TA_BOTTOM: top = ref.y - font->height(); break;
        default: break;
    }
    // With ETO_OPAQUE the background belongs to the caller's rectangle, so the text's own box is
    // filled only without it.
    if (a.bkMode == OPAQUE && !(options & ETO_OPAQUE))
        painter.fillRect(RECT{left, top, left + width, top + font->height()},
                         BrushPaint{BrushPaint::Kind::Solid, painter.pixelFor(a.bkColor), 0, false, 0}, R2_COPYPEN);
    drawCells(painter, *font, left, top, cells.data(), n, dx ? advances.data() : nullptr,
              painter.pixelFor(a.textColor));
    if (updateCP) {
        // The position moves to where the next piece of text should join: right for left-aligned
        // text, left for right-aligned, and not at all for centred. Its y is kept.
        const int logicalWidth = d.lengthToLogicalX(width);
        switch (a.textAlign & TA_CENTER) {
            case TA_RIGHT: d.attr().position.x -= logicalWidth; break;
            case TA_CENTER: break;
            default: d.attr().position.x += logicalWidth; break;
        }
    }
    return TRUE;
}

}  // namespace

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || count < 0 || (!text && count > 0)) return FALSE;
    return textOut(*d, x, y, 0, nullptr, text, count, nullptr);
}

// A null rect skips both filling and clipping, and a null dx selects the font's own advances.
// Otherwise dx must hold `count` entries.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || (!text && count > 0)) return FALSE;
    return textOut(*d, x, y, options, rect, text, static_cast<int>(count), dx);
}

// Measures in device units and converts the result to logical ones. On failure *size is left
// untouched.
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !size || count < 0 || (!text && count > 0)) return FALSE;
    RealizedFont* font = d->font();
    if (!font) return FALSE;
    *size = SIZE{d->lengthToLogicalX(font->textWidth(text, count)), d->lengthToLogicalY(font->height())};
    return TRUE;
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
    SIZE s{};
    if (!GetTextExtentPoint(dc, text, count, &s)) return 0;
    // The width goes in the low word and the height in the high word. Each is cut to 16 bits, so a
    // width of 70000 comes back as 4464.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy)));
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !metrics) return FALSE;
    RealizedFont* font = d->font();
    if (!font) return FALSE;
    TEXTMETRIC tm = font->metrics();
    // Only the lengths are converted, vertical and horizontal ones by their own scale; weight,
    // pitch and character codes are not measures.
    if (d->attr().mapMode != MM_TEXT) {
        for (int* v : {&tm.tmHeight, &tm.tmAscent, &tm.tmDescent, &tm.tmInternalLeading, &tm.tmExternalLeading})
            *v = d->lengthToLogicalY(*v);
        for (int* v : {&tm.tmAveCharWidth, &tm.tmMaxCharWidth, &tm.tmOverhang}) *v = d->lengthToLogicalX(*v);
    }
    *metrics = tm;
    return TRUE;
}

// Returns the number of characters without the terminator. A size of 5 turns "Courier" into "Cour"
// and gives 4.
int GetTextFace(HDC dc, int size, LPSTR face) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || size <= 0 || !face) return 0;
    auto* f = gdiState().objectAs<FontObject>(d->attr().font);
    if (!f) return 0;
    std::string name(f->font.lfFaceName, strnlen(f->font.lfFaceName, LF_FACESIZE));
    // A font made without a face name reports the family of the realised font instead.
    if (name.empty())
        if (RealizedFont* font = d->font()) name = font->familyName();
    const std::size_t n = std::min(name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(face, name.data(), n);
    face[n] = '\0';
    return static_cast<int>(n);
}

BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths) {
    DeviceContext* d = gdiState().dc(dc);
    // The limit of 0xFF keeps every code within one byte, and `widths` needs last - first + 1
    // entries.
    if (!d || !widths || first > last || last > 0xFF) return FALSE;
    RealizedFont* font = d->font();
    if (!font) return FALSE;
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = d->lengthToLogicalX(font->charWidth(static_cast<unsigned char>(c)));
    return TRUE;
}

namespace {

// A range of cell indexes, with `end` one past the last cell; equal values make an empty line.
struct Line {
    int begin = 0;
    int end = 0;
};

// The advance of each cell of a line, tabs taken to the next stop.
std::vector<int> lineAdvances(RealizedFont& font, const std::vector<Cell>& cells, const Line& line, int tabWidth) {
    std::vector<int> adv;
    int x = 0;
    for (int i = line.begin; i < line.end; ++i) {
        const unsigned char c = cells[static_cast<std::size_t>(i)].c;
        int w = font.charWidth(c);
        // Stops are counted from the start of the line. With stops every 40, a tab at 50 advances
        // 30 to reach 80, and one exactly at 40 advances a full 40. A tabWidth of 0 keeps the
        // font's own width.
        if (c == '\t' && tabWidth > 0) w = (x / tabWidth + 1) * tabWidth - x;
        adv.push_back(w);
        x += w;
    }
    return adv;
}

// Sums the same advances that drawing uses, so wrapping, alignment and output agree.
int lineWidth(RealizedFont& font, const std::vector<Cell>& cells, const Line& line, int tabWidth) {
    int w = 0;
    for (int v : lineAdvances(font, cells, line, tabWidth)) w += v;
    return w;
}

}  // namespace

// Strips the mnemonic marks, splits the cells into lines, and then either measures them for
// DT_CALCRECT or draws them. The result is the text height in logical units, or 0 when the
// arguments or the font fail.
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
    DeviceContext* d = gdiState().dc(dc);
    if (!d || !rect || !text) return 0;
    RealizedFont* font = d->font();
    if (!font) return 0;
    if (count < 0) count = static_cast<int>(std::strlen(text));

    // The characters with the mnemonic marks taken out: "&x" underlines x,
    // "&&" is a plain "&".
    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // An '&' in last place has nothing to mark and is kept as an ordinary character.
        if (c == '&' && !(format & DT_NOPREFIX) && i + 1 < count) {
            ++i;
            const unsigned char next = static_cast<unsigned char>(text[i]);
            cells.push_back(Cell{next, next != '&'});
            continue;
        }
        cells.push_back(Cell{c, false});
    }

    const TEXTMETRIC& tm = font->metrics();
    int tabWidth = 0;
    // Stops default to eight average character widths; DT_TABSTOP takes the number from the second
    // byte of `format`. An average width of 7 gives stops every 56 pixels, or every 28 for a count
    // of 4.
    if (format & DT_EXPANDTABS) tabWidth = tm.tmAveCharWidth * ((format & DT_TABSTOP) ? ((format >> 8) & 0xFF) : 8);
    const int lineHeight = font->height() + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    const RECT box = d->toDevice(*rect);
    const int boxWidth = box.right - box.left;

    std::vector<Line> lines;
    const int total = static_cast<int>(cells.size());
    const auto isBreak = [&](int i) { return cells[static_cast<std::size_t>(i)].c == '\n'; };
    const auto isSpace = [&](int i) { return cells[static_cast<std::size_t>(i)].c == ' '; };
    int start = 0;
    // Using <= gives empty text one empty line, and text ending in a line feed a last empty line:
    // "a\n" makes two.
    while (start <= total) {
        int end = start;
        if (!(format & DT_SINGLELINE))
            while (end < total && !isBreak(end)) ++end;
        else
            end = total;
        // A carriage return before the break is left out of the line, while `end` still marks the
        // break from which the next paragraph starts.
        int paraEnd = end;
        if (paraEnd > start && !(format & DT_SINGLELINE) && cells[static_cast<std::size_t>(paraEnd - 1)].c == '\r')
            --paraEnd;
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            int lineStart = start;
            while (true) {
                // As many whole words as fit; the first word even if it does not.
                int fit = -1;
                // With room for seven equal characters, "one two three" sets fit to 3 and then 7;
                // reaching 13 is too wide, so the line is cells 0 to 7 and the next starts at 8.
                int i = lineStart;
                while (true) {
                    int wordEnd = i;
                    while (wordEnd < paraEnd && !isSpace(wordEnd)) ++wordEnd;
                    // The width is measured again from lineStart because tab advances depend on
                    // their place in the line. An exact fit still counts as fitting.
                    if (fit >= 0 && lineWidth(*font, cells, Line{lineStart, wordEnd}, tabWidth) > boxWidth) break;
                    fit = wordEnd;
                    i = wordEnd;
                    while (i < paraEnd && isSpace(i)) ++i;
                    if (i >= paraEnd) break;
                }
                lines.push_back(Line{lineStart, fit});
                // Spaces at the wrap point are dropped. The next line therefore begins with a
                // word, which is taken even if too wide, so each further pass moves forward and
                // the loop ends.
                int next = fit;
                while (next < paraEnd && isSpace(next)) ++next;
                if (next >= paraEnd) break;
                lineStart = next;
            }
        } else {
            lines.push_back(Line{start, paraEnd});
        }
        if (end >= total) break;
        start = end + 1;
    }

    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, lineWidth(*font, cells, line, tabWidth));
    const int height = lineHeight * static_cast<int>(lines.size());
    // Measuring changes only the right and bottom edges and returns before anything is drawn.
    if (format & DT_CALCRECT) {
        const POINT size{d->lengthToLogicalX(widest), d->lengthToLogicalY(height)};
        rect->right = rect->left + size.x;
        rect->bottom = rect->top + size.y;
        return size.y;
    }

    int y = box.top;
    // Vertical placement applies to single lines alone, and DT_VCENTER wins over DT_BOTTOM. In a
    // box from 100 to 140, a line of 16 is centred at 112.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = box.top + (box.bottom - box.top - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = box.bottom - lineHeight;
    }
    // A DC that cannot draw skips the output, but the height is still returned.
    if (d->canDraw()) {
        Painter painter(*d);
        if (!(format & DT_NOCLIP)) painter.restrictTo(box);
        const DcAttributes& a = d->attr();
        const Pixel color = painter.pixelFor(a.textColor);
        for (const Line& line : lines) {
            const std::vector<int> adv = lineAdvances(*font, cells, line, tabWidth);
            int w = 0;
            for (int v : adv) w += v;
            int x = box.left;
            // A line wider than the box gets a negative offset and sticks out on both sides; one
            // of 80 in a box of 200 starts 60 in.
            if (format & DT_CENTER) x = box.left + (boxWidth - w) / 2;
            else if (format & DT_RIGHT) x = box.right - w;
            if (a.bkMode == OPAQUE)
                painter.fillRect(RECT{x, y, x + w, y + font->height()},
                                 BrushPaint{BrushPaint::Kind::Solid, painter.pixelFor(a.bkColor), 0, false, 0},
                                 R2_COPYPEN);
            // The cells are offset to the line's first one, while `adv` already starts at that
            // cell. The advances are passed on because the font's own would ignore the tab stops.
            drawCells(painter, *font, x, y, cells.data() + line.begin, line.end - line.begin, adv.data(), color);
            y += lineHeight;
        }
    }
    return d->lengthToLogicalY(height);
}
