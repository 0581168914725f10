// Replacing a file in one step: the bytes go to a temporary file in the same
// folder, which is then renamed over the target, so a reader never sees a
// half-written file and a failed write leaves the old one.
#pragma once

#include <string>

namespace platform {

// Makes the folder when missing. False when any step fails (nothing is then
// left behind but the old file, if there was one).
bool writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace platform
