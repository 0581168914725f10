// Which display the windows go to, so a program that needs a person can say
// so instead of waiting on windows nobody sees.
#pragma once

namespace platform {

// "headless" or "x11"; opens the display on first use.
const char* displayName();
// True when people can see and use the windows.
bool displayIsSeen();
// Why the display is not the one asked for (empty when it is).
const char* displayNote();

}  // namespace platform
