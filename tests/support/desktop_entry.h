// Reading the desktop entries our programs write, as a desktop reads them.
#pragma once

#include <string>
#include <vector>

// The value of a key in a desktop entry file, string escapes undone;
// "<missing>" when the key is not there.
std::string desktopValue(const std::string& file, const std::string& key);
// Exec's arguments as a launcher reads them: quoting undone, "%%" as '%'.
std::vector<std::string> execArguments(const std::string& exec);
