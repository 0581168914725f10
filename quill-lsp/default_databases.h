// The databases a user has without naming any: the default database of the
// settings (quilldex.ini's "adb"), then every .adb beside the programs, then
// every .adb in $XDG_DATA_HOME/quillery/ (by default ~/.local/share/quillery),
// each file once.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> defaultDatabases();
