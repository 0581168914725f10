// The program's fonts.
#pragma once

#include "platform/win16.h"

// Style bits of CreateAppFont.
inline constexpr int kFontBold = 0x01;
inline constexpr int kFontItalic = 0x02;
inline constexpr int kFontUnderline = 0x04;
inline constexpr int kFontFixedPitch = 0x08;

// A font of that height and face; the program's windows ask for
// "MS Sans Serif" at a height from PointsToPixels. Failure is an internal
// error.
HFONT CreateAppFont(int height, LPCSTR face, int styleBits);
