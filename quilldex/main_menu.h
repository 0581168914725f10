// The main window's menu "quilldex": what each of its commands does, and
// the file dialog several of them ask with.
#pragma once

#include "platform/win16.h"

#include <string>

class QuilldexApp;

void runMenuCommand(QuilldexApp& app, WORD id);
// Asks for a file over the main window: 1 chosen, 2 cancelled, 0 the dialog
// failed. The app's fileChooser, when set, answers instead of the dialog.
int askFileName(QuilldexApp& app, const char* title, const char* filter, std::string& result, bool open);
