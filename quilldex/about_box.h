// The About box "DLGABOUT": the program's picture in a sunken frame on the
// program's cyan.
#pragma once

#include "platform/win16.h"

void runAboutBox(HWND owner);
