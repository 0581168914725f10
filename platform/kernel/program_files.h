// How the platform-style names of the system's own files map to the files on
// this machine: "X.exe" is the program X in the same folder, "X.dll" the shared
// library the build makes for X (libX.so). The installer and the Program
// Manager service both go through here, so they always agree.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The name with its last component translated; the folder part is kept as it
// is. Extensions compare ignoring case; other names are unchanged.
std::string localFileName(std::string_view platformName);

}  // namespace platform
