// Links in the user's ~/.local/bin to the programs a user runs from a shell,
// so they are found on the usual PATH while they run from the folder that
// holds their files.
#pragma once

#include <string>
#include <vector>

// Links each installed program of the table marked for a shell; a link an
// earlier installation made is replaced in one step. Any other file of that
// name, the user's own links among them, is left alone and given back, so
// the caller can say so. `failed` gets the links that could
// not be made.
std::vector<std::string> linkShellPrograms(const std::string& target, const std::string& binFolder,
                                           std::vector<std::string>& failed);
