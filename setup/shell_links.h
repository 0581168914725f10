// Links in the user's ~/.local/bin to the programs a user runs from a shell,
// so they are found on the usual PATH while they run from the folder that
// holds their files.
#pragma once

#include <string>
#include <vector>

// Links each installed program of the table marked for a shell; an old link
// is replaced in one step. A name there that is not a link is left alone and
// given back, so the caller can say so. `failed` gets the links that could
// not be made.
std::vector<std::string> linkShellPrograms(const std::string& target, const std::string& binFolder,
                                           std::vector<std::string>& failed);
