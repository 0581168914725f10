// How much larger than on a 96-dpi desktop everything is drawn.
#pragma once

namespace platform::user {

// QUILLERY_SCALE (a number such as 1.25, 1.5 or 2) wins when it is one;
// otherwise the desktop's resolution over 96, in quarter steps, so that a
// desktop at 100 dpi draws as one at 96. 1 when neither says anything.
double chooseDisplayScale(double desktopDpi, const char* override);

}  // namespace platform::user
