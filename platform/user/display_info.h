// Which display the windows go to, so a program that needs a person can say
// so instead of waiting on windows nobody sees.
#pragma once

#include <functional>

namespace platform {

// True when people can see and use the windows.
bool displayIsSeen();
// Why the display is not the one asked for (empty when it is).
const char* displayNote();
// Runs `handler` once when the display is lost for good (its server went
// away). Message boxes go to the terminal from then on, and nothing of the
// display may be used; the program ends when the handler returns. An empty
// handler takes it away.
void setDisplayLostHandler(std::function<void()> handler);

}  // namespace platform
