// What the configuration dialogs (setup, colour preferences, help-file
// mappings) use of the program: its settings, its catalogue, its tips, its
// help, and the maker of the sample function window shown while colours
// are chosen.
#pragma once

#include "core/config.h"
#include "core/message_catalog.h"
#include "platform/win16.h"

#include <functional>
#include <string>

class Tutor;

struct ConfigServices {
    Config& config;
    MessageCatalog& messages;
    // The main window: hidden while colours are chosen.
    HWND mainWindow{};
    Tutor* tutor = nullptr;
    // A topic of the program's help file over the window; none: no help.
    std::function<void(HWND window, DWORD context)> showHelp;
    // The function window in recolour mode on the record, owned by the main
    // window; 0 when it cannot be made. Unset: openRecolourSample.
    std::function<HWND(HWND mainWindow, const std::string& recordText)> openSample;
};
