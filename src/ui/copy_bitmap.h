// Drawing a bitmap.
#pragma once

#include "platform/win16.h"

// The whole bitmap, unscaled, with its top left corner at (x, y). A failed
// copy is an internal error.
void CopyBitmap(HDC dc, HBITMAP bitmap, int x, int y);
