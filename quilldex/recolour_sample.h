// The sample function window of recolour mode: the function window in its
// recolour mode on a made-up description, beside the colour window.
#pragma once

#include "platform/win16.h"

#include <string>

// The window, owned by the main window; 0 when it cannot be made.
HWND openRecolourSample(HWND mainWindow, const std::string& recordText);
