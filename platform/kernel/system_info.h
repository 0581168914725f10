// Version, clock and keyboard tables of the platform.
#pragma once

#include "../win16_types.h"

#include <functional>

// Platform 3.10 on DOS 5.0: low word 0x0A03 (major in the low byte, minor in
// the high byte), high word 0x0500 (DOS major in the high byte).
DWORD GetVersion();
// Milliseconds since an arbitrary start, wrapping at 2^32.
DWORD GetTickCount();
// Type 0: virtual key to PC scan code (set 1); 1: scan code to virtual key;
// 2: virtual key to its unshifted character. 0 when there is none.
UINT MapVirtualKey(UINT code, UINT mapType);

namespace platform {
// Test seam: while set, GetTickCount returns what this gives.
void setTickCountSource(std::function<DWORD()> source);
}  // namespace platform
