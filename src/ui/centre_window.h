// Centring a window on the screen.
#pragma once

#include "platform/win16.h"

// Moves the window, keeping its size and without repainting, so that it is
// centred on the screen, then right and down by offset lines (CharHeight).
void CentreWindow(HWND window, int offsetLines);
