/*
 * Measures and paints menus: a bar that wraps into rows, and a pop-up in one column. The painters
 * draw into the rectangles the layout functions return, one for each item in the same order,
 * separators included. barRowCount and barItemRects must break rows by the same rule, or the
 * height reserved for the bar would not match what is painted. Bar widths are kept in the menu
 * record until barMeasured is cleared; pop-ups are measured at each call.
 */
#include "menu_layout.h"

#include "../gdi/gdi.h"
#include "../user/system_metrics.h"
#include "menu_calls.h"

#include <algorithm>

namespace platform::menus {

namespace {

struct TextParts {
    std::string label;        // with its '&' marks
    std::string accelerator;  // after a tab, shown at the right of a pop-up
};

// Only the first tab divides: "&Open\tCtrl+O" gives "&Open" and "Ctrl+O". Without a tab the
// accelerator is empty.
TextParts splitText(const std::string& text) {
    std::size_t tab = text.find('\t');
    if (tab == std::string::npos) return {text, {}};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

// Width of a label as drawn, the '&' marks taken out.
int labelWidth(HDC dc, const std::string& label) {
    std::string shown;
    for (std::size_t i = 0; i < label.size(); ++i) {
        // Skips the mark and takes the character after it, so "&Save" measures as "Save" and
        // "A&&B" as "A&B". A lone '&' at the very end is measured as itself.
        if (label[i] == '&' && i + 1 < label.size()) ++i;
        shown += label[i];
    }
    SIZE size{};
    GetTextExtentPoint(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    return size.cx;
}

int charWidth(HDC dc) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The metrics start at zero, so if they cannot be read the width is 1, not 0.
    return std::max<int>(tm.tmAveCharWidth, 1);
}

int lineHeight(HDC dc) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    return std::max<int>(tm.tmHeight, 1);
}

void fill(HDC dc, const RECT& r, COLORREF color) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

bool isSeparator(const MenuItemRecord& item) { return (item.flags & MF_SEPARATOR) != 0; }
bool isGrayed(const MenuItemRecord& item) { return (item.flags & (MF_GRAYED | MF_DISABLED)) != 0; }

void drawLabel(HDC dc, const std::string& label, RECT r, UINT align, COLORREF color) {
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, color);
    // DrawText takes the '&' marks out itself and underlines the letter after each, so it gets the
    // label with them still in.
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &r, align | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

COLORREF textColor(const MenuItemRecord& item, bool selected) {
    if (isGrayed(item)) return GetSysColor(COLOR_GRAYTEXT);
    return GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
}

// The check mark: a short stroke down to the right and a long one up.
void drawCheck(HDC dc, int x, int y, COLORREF color) {
    // Each step is one pixel wide and two high. The tops go down through rows 3, 4, 5 and then up
    // from 4 to 0, a mark 8 pixels wide and 7 high.
    for (int i = 0; i < 3; ++i) fill(dc, RECT{x + i, y + 3 + i, x + i + 1, y + 5 + i}, color);
    for (int i = 0; i < 5; ++i) fill(dc, RECT{x + 3 + i, y + 4 - i, x + 4 + i, y + 6 - i}, color);
}

// The pop-up mark: a small triangle pointing right.
void drawArrow(HDC dc, int x, int midY, COLORREF color) {
    // The columns are 7, 5, 3 and 1 pixels high, centred on midY.
    for (int i = 0; i < 4; ++i) fill(dc, RECT{x + i, midY - 3 + i, x + i + 1, midY + 4 - i}, color);
}

}  // namespace

// Measured on a memory DC, whose font is the system font the frame draws with.
static const std::vector<int>& barWidths(const MenuRecord& bar) {
    // The count is compared too, so kept widths are never matched with a list of another length.
    if (bar.barMeasured && bar.barWidths.size() == bar.items.size()) return bar.barWidths;
    bar.barWidths.clear();
    HDC dc = CreateCompatibleDC(HDC());
    // A label gets one average character of room on each side: with 7 pixels, a 40-pixel label
    // takes 54. A separator takes one such width, and so does every item when no DC can be made.
    int pad = dc ? charWidth(dc) : 8;
    for (const MenuItemRecord& item : bar.items)
        bar.barWidths.push_back(isSeparator(item) || !dc ? pad : labelWidth(dc, splitText(item.text).label) + 2 * pad);
    if (dc) DeleteDC(dc);
    bar.barMeasured = true;
    return bar.barWidths;
}

static bool breaksBefore(const MenuItemRecord& item) { return (item.flags & (MF_MENUBREAK | MF_MENUBARBREAK)) != 0; }

// Each row is one pixel short of SM_CYMENU, and one pixel is added for the line under the bar. If
// SM_CYMENU is 20, one row takes 20 and two take 39.
int barHeightForRows(int rows) { return std::max(rows, 1) * (GetSystemMetrics(SM_CYMENU) - 1) + 1; }

int barRowCount(const MenuRecord& bar, int width) {
    const std::vector<int>& widths = barWidths(bar);
    int rows = 1, x = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // The first item of a row never wraps, however wide, so no row is empty. With width 100,
        // items of 60, 50 and 30 make two rows: 60, then 50 and 30.
        if (x > 0 && (x + widths[i] > width || breaksBefore(bar.items[i]))) {
            ++rows;
            x = 0;
        }
        x += widths[i];
    }
    return rows;
}

std::vector<RECT> barItemRects(HDC, const MenuRecord& bar, int left, int top, int right) {
    const std::vector<int>& widths = barWidths(bar);
    std::vector<RECT> rects;
    int height = GetSystemMetrics(SM_CYMENU) - 1;
    int x = left, y = top;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        int w = widths[i];
        if (x > left && (x + w > right || breaksBefore(bar.items[i]))) {
            x = left;
            y += height;
        }
        rects.push_back(RECT{x, y, x + w, y + height});
        x += w;
    }
    // From an MF_HELP item on, the items of the last row stand at its right end, where there is room.
    for (std::size_t i = 0; i < bar.items.size(); ++i) {
        if (!(bar.items[i].flags & MF_HELP)) continue;
        // A help item in an earlier row moves nothing.
        if (rects[i].top != rects.back().top) break;
        // If the last item ends at 220 and the bar at 300, the help item and all after it move
        // right by 80. Without free room they stay.
        int shift = right - rects.back().right;
        if (shift > 0)
            for (std::size_t k = i; k < rects.size(); ++k) OffsetRect(&rects[k], shift, 0);
        break;
    }
    // An item too wide for the bar is cut at its right edge; the inner max keeps a rectangle from
    // getting a negative width.
    for (RECT& r : rects) r.right = std::min(r.right, std::max(right, r.left));
    return rects;
}

void paintBar(HDC dc, const MenuRecord& bar, const RECT& barRect, int selected) {
    fill(dc, barRect, GetSysColor(COLOR_MENU));
    // This line is the extra pixel barHeightForRows adds.
    fill(dc, RECT{barRect.left, barRect.bottom - 1, barRect.right, barRect.bottom}, GetSysColor(COLOR_WINDOWFRAME));
    std::vector<RECT> rects = barItemRects(dc, bar, barRect.left, barRect.top, barRect.right);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const MenuItemRecord& item = bar.items[i];
        // A separator keeps its place in the row but is left blank.
        if (isSeparator(item)) continue;
        bool on = static_cast<int>(i) == selected || (item.flags & MF_HILITE);
        if (on) fill(dc, rects[i], GetSysColor(COLOR_HIGHLIGHT));
        drawLabel(dc, splitText(item.text).label, rects[i], DT_CENTER, textColor(item, on));
    }
}

std::vector<RECT> popupItemRects(HDC dc, const MenuRecord& popup, SIZE* clientSize) {
    int cw = charWidth(dc);
    int itemHeight = lineHeight(dc) + 2;
    // A text line of 16 pixels gives items of 18 and separators of 9.
    int separatorHeight = std::max(itemHeight / 2, 3);
    // The accelerator column and the gap before it exist only if some item has an accelerator.
    // With cw 7, a widest label of 60 and accelerator of 40, the width is 14 + 60 + 14 + 40 + 14 =
    // 142.
    int labelColumn = 0, acceleratorColumn = 0;
    for (const MenuItemRecord& item : popup.items) {
        if (isSeparator(item)) continue;
        TextParts parts = splitText(item.text);
        labelColumn = std::max(labelColumn, labelWidth(dc, parts.label));
        if (!parts.accelerator.empty())
            acceleratorColumn = std::max(acceleratorColumn, labelWidth(dc, parts.accelerator));
    }
    // Room for the check mark at the left and the pop-up mark at the right.
    int width = 2 * cw + labelColumn + (acceleratorColumn ? 2 * cw + acceleratorColumn : 0) + 2 * cw;
    std::vector<RECT> rects;
    int y = 0;
    for (const MenuItemRecord& item : popup.items) {
        int h = isSeparator(item) ? separatorHeight : itemHeight;
        rects.push_back(RECT{0, y, width, y + h});
        y += h;
    }
    // At least one pixel high, so an empty pop-up still has a usable size.
    if (clientSize) *clientSize = SIZE{width, std::max(y, 1)};
    return rects;
}

void paintPopup(HDC dc, const MenuRecord& popup, const RECT& client, int selected) {
    fill(dc, client, GetSysColor(COLOR_MENU));
    std::vector<RECT> rects = popupItemRects(dc, popup, nullptr);
    int cw = charWidth(dc);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const MenuItemRecord& item = popup.items[i];
        RECT r = rects[i];
        // The highlight and separator lines reach the client's edge even where the window is wider
        // than the measured items.
        r.right = client.right;
        if (isSeparator(item)) {
            int mid = (r.top + r.bottom) / 2;
            fill(dc, RECT{r.left, mid, r.right, mid + 1}, GetSysColor(COLOR_MENUTEXT));
            continue;
        }
        bool on = static_cast<int>(i) == selected || (item.flags & MF_HILITE);
        if (on) fill(dc, r, GetSysColor(COLOR_HIGHLIGHT));
        COLORREF color = textColor(item, on);
        TextParts parts = splitText(item.text);
        // Label and accelerator share this rectangle, one aligned left and the other right; the
        // measured width keeps them apart.
        RECT labelRect{r.left + 2 * cw, r.top, r.right - 2 * cw, r.bottom};
        drawLabel(dc, parts.label, labelRect, DT_LEFT, color);
        if (!parts.accelerator.empty()) drawLabel(dc, parts.accelerator, labelRect, DT_RIGHT, color);
        int midY = (r.top + r.bottom) / 2;
        // The mark is 8 pixels wide and centred in the left margin: with cw 7 it starts 3 pixels
        // in.
        if (item.flags & MF_CHECKED) drawCheck(dc, r.left + (2 * cw - 8) / 2, midY - 4, color);
        if (item.flags & MF_POPUP) drawArrow(dc, r.right - cw - 2, midY, color);
    }
}

}  // namespace platform::menus
