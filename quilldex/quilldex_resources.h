// The main program's resources: the menu "quilldex", the accelerators
// "ACCELS", the About box "DLGABOUT" and the pictures "VTL" and "ROCK".
#pragma once

#include "platform/win16.h"

// Menu commands.
enum QuilldexCommand : WORD {
    kCmdExit = 1,
    kCmdRock = 2,
    kCmdAdbToTxt = 5,
    kCmdTxtToAdb = 6,
    kCmdOpenDatabase = 7,
    kCmdDeleteDatabase = 8,
    kCmdSetup = 9,
    kCmdHelpContents = 10,
    kCmdAbout = 12,
    kCmdHelpOnHelp = 13,
    kCmdHelpMainWindow = 14,
    kCmdNewFromManPages = 15,
    kCmdHelpKey = 2000,
};

// Adds the resources once; safe to call again.
void addQuilldexResources();
