// Where the items of a menu bar and of a pop-up lie, and drawing them in
// the 3.1 look. Internal to the menus.
#pragma once

#include "menu_state.h"

#include <vector>

namespace platform::menus {

// The bar's items in rows from (left, top), a row ending where the next item
// would pass `right` or at MF_MENUBREAK / MF_MENUBARBREAK; each item as high
// as a row. The rectangles are in the DC's coordinates.
std::vector<RECT> barItemRects(HDC dc, const MenuRecord& bar, int left, int top, int right);
// The rows the bar needs in that width (at least one), and their height with the bottom line.
int barRowCount(const MenuRecord& bar, int width);
int barHeightForRows(int rows);
void paintBar(HDC dc, const MenuRecord& bar, const RECT& barRect, int selected);

// A pop-up's items from the top of its client area, and its client size.
std::vector<RECT> popupItemRects(HDC dc, const MenuRecord& popup, SIZE* clientSize);
void paintPopup(HDC dc, const MenuRecord& popup, const RECT& client, int selected);

}  // namespace platform::menus
