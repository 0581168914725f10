// The configuration dialogs' templates: the setup dialog "DLGCONFIG", the
// help-file mapping list "DLGEDITAPI" and its one-entry dialog "DLGAPIADD",
// with the identifiers of their controls.
#pragma once

#include "platform/win16.h"

namespace config_ids {

// DLGCONFIG
inline constexpr int kShift = 1016;
inline constexpr int kAlt = 1017;
inline constexpr int kCtrl = 1018;
inline constexpr int kFunctionKey = 1019;
inline constexpr int kDatabase = 1012;
inline constexpr int kEditorTitles = 1013;
inline constexpr int kPost = 1023;
inline constexpr int kSend = 1024;
inline constexpr int kClipboard = 1025;
inline constexpr int kColours = 1015;
inline constexpr int kHelpMappings = 1022;
inline constexpr int kSetupHelp = 1020;

// DLGEDITAPI
inline constexpr int kMappingList = 1025;
inline constexpr int kMappingHelp = 1028;
inline constexpr int kMappingAdd = 1029;
inline constexpr int kMappingModify = 1026;
inline constexpr int kMappingDelete = 1027;

// DLGAPIADD
inline constexpr int kMappingKey = 1030;
inline constexpr int kMappingFile = 1031;

}  // namespace config_ids

// Adds the three templates once; safe to call again.
void addConfigResources();
