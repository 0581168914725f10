// USER: system metrics of the 3.1 look and the screen, and system colours.
#pragma once

#include "../win16_types.h"

int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
void SetSysColors(int count, const int* indices, const COLORREF* colors);
