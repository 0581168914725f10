// The installer's two questions, as dialogs on a cyan background centred on
// the screen: READCHANCE (install now, not now, or read the documentation
// first) and GETTARGET (the folder to install into).
#pragma once

#include "platform/win16.h"

#include <string>

inline constexpr int kReadChanceView = 100;
inline constexpr int kTargetField = 102;

// Adds the two templates to the program's resources (once is enough).
void addSetupDialogs();

// IDYES, IDNO (also for closing it) or kReadChanceView.
int askReadChance(HWND owner);
// The folder typed, or false for "Exit Installation".
bool askTarget(HWND owner, const std::string& proposed, std::string& typed);
