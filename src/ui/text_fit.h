// How much of a text fits a width.
#pragma once

#include "platform/win16.h"

// The number of leading characters of the text (length 0 = the whole string)
// that fit in `width` pixels: the whole length when the whole text is no
// wider, else the largest count whose extent is strictly less than the width
// (0 if none); -1 for a negative width.
int CharsThatFit(HDC dc, LPCSTR text, int length, int width);
