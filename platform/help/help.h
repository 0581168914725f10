// Help: WinHelp hands each request to our help viewer, the program
// quillhelp beside the running program. One viewer runs at a time: a request
// goes to the running one when there is one, else a viewer is started. The
// viewer outlives the program that asked.
#pragma once

#include "../win16_types.h"

#include <cstdint>

inline constexpr UINT HELP_CONTEXT = 0x0001;     // data: a topic number of the file
inline constexpr UINT HELP_QUIT = 0x0002;        // closes the viewer
inline constexpr UINT HELP_INDEX = 0x0003;       // the file's contents topic
inline constexpr UINT HELP_CONTENTS = 0x0003;    // the same
inline constexpr UINT HELP_HELPONHELP = 0x0004;  // the viewer's own help; the file is not used
inline constexpr UINT HELP_KEY = 0x0101;         // data: a keyword, matched whole
inline constexpr UINT HELP_PARTIALKEY = 0x0105;  // data: the beginning of a keyword

// data is a number or the address of a NUL-terminated keyword, so it is
// pointer-sized here. A help file "man:SECTION" (SECTION may be empty) stands
// for the system's manual pages: the keyword's last name is looked up there.
// FALSE when the request is not valid or no viewer could be reached or started.
BOOL WinHelp(HWND window, LPCSTR helpFile, UINT command, std::uintptr_t data);

namespace platform {
// The viewer's window class, and the message through which a running viewer
// is told that a request waits for it (lParam: the request's number, see
// HelpRequestDrop).
inline constexpr char kHelpViewerClass[] = "quillhelp";
inline constexpr UINT kHelpRequestMessage = 0x0520;
}  // namespace platform
