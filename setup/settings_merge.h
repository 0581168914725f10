// A reinstallation keeps the user's quilldex.ini: every line of it stays as it
// is, and only the sections and keys of the shipped file that it lacks are
// added (a missing key at the end of its section, a missing section at the
// end of the file). Sections and keys compare ignoring case; lines end as the
// user's file ends them.
#pragma once

#include <string>

std::string mergeSettings(const std::string& user, const std::string& shipped);
