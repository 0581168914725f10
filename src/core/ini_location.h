// Where quilldex.ini is: the one lookup the main program, the tutor and the
// keyboard-hook library all use, so they always read the same file.
//
// The file lies beside the program. When the program's folder (or the file
// in it) cannot be written, as for a system-wide installation, it lies in the
// per-user folder ($XDG_CONFIG_HOME/quillery, by default ~/.config/quillery)
// instead; the first time, the file beside the program, if any, is copied
// there so the installed settings are kept.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kSettingsFileName = "quilldex.ini";

// The settings file for programs in the given folder.
std::string settingsFileIn(std::string_view folder);
// The settings file for the running program.
std::string settingsFileForProgram();
