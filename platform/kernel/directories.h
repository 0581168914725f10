// Where the platform's own files live: the per-user Windows directory
// ($XDG_CONFIG_HOME/quillery, by default ~/.config/quillery) and the system's
// folder, which is the folder of the running program.
#pragma once

#include "../win16_types.h"

#include <string>

// Copies the Windows directory, without a trailing '/', into the buffer.
// Returns its length, or the size needed (with the NUL) when the buffer is too
// small.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
// The same for the system's folder: the folder of the running program.
UINT GetSystemDirectory(LPSTR buffer, UINT size);

namespace platform {
// The Windows directory as a string, not created.
std::string windowsDirectory();
// Creates the Windows directory (mode 0700) when it is missing; false if that fails.
bool ensureWindowsDirectory();
// The folder of the running program's file, without a trailing '/'.
std::string programDirectory();
// The path as the system takes it: every '\' becomes '/'.
std::string nativePath(const char* path);
// The last component of a path, after the last '/' or '\'.
std::string baseName(const std::string& path);
}  // namespace platform
