// USER: drawing the stock icons.
#pragma once

#include "../win16_types.h"

// Draws a 32 x 32 icon with its top left corner at (x, y); FALSE for a
// handle that is no icon known here.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
