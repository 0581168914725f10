// MessageBox as a modal window: an icon, the text wrapped to a readable
// width, a row of buttons, centred on the screen and driven by the keyboard
// (Enter, Escape, Tab, the buttons' mnemonics).
#pragma once

#include "../win16_types.h"

namespace platform::dialogs {

int windowMessageBox(HWND owner, const char* text, const char* caption, UINT type);
// Makes MessageBox use the window form from now on in this context.
void installWindowMessageBox();

}  // namespace platform::dialogs
