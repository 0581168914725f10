// Starting other programs: WinExec and LoadModule start a program file with
// posix_spawn and an argument vector, never through a shell. The program is
// found beside the running program (the system's folder), then in the
// current folder; a path with a folder is taken as it is; a name ending in
// ".exe" also finds the program without the extension. The command line goes
// to the program as one argument, leading blanks removed, or none when it is
// empty. The show command reaches it in QUILLERY_CMDSHOW, and the time of
// the user's hot key, when there was one, in DESKTOP_STARTUP_ID as
// "quillery_TIME<time>", so its first window may take the keyboard focus.
//
// The result is an instance handle of at least 32, or an error code of the
// platform: 2 file not found, 3 path not found, 5 access denied, 8 not enough
// memory, 11 not a program this system can run.
#pragma once

#include "../win16_types.h"

#include <string>
#include <vector>

// The parameter block of LoadModule. lpCmdLine is a NUL-terminated string;
// lpCmdShow points at two words, 2 and the show command.
struct LOADPARMS {
    WORD segEnv = 0;
    LPCSTR lpCmdLine = nullptr;
    const WORD* lpCmdShow = nullptr;
    DWORD dwReserved = 0;
};

// The program is the leading part of the command line that names a program
// file (a quoted first word is taken whole), the rest is its command line.
UINT WinExec(LPCSTR commandLine, UINT showCommand);
HINSTANCE LoadModule(LPCSTR moduleName, LPVOID parameterBlock);
// How many started instances of the module (or a library's uses) are live
// now; 0 once a started program has ended or for an unknown handle.
int GetModuleUsage(HINSTANCE module);

namespace platform {
// Readable while a started program has ended and is not yet reaped, so a
// message loop can wait on it with its other descriptors; -1 if this system
// cannot give one (then call reapChildren now and then).
int childExitFd();
// Collects ended programs, updating GetModuleUsage; returns how many ended.
int reapChildren();
// The show command this program was started with (QUILLERY_CMDSHOW), or the
// given default when it was not started by WinExec or LoadModule.
int startupShowCommand(int defaultCommand);
// The display's time of the user's last hot key (0: none), which programs
// started from now on are given; the display layer sets it as the key
// arrives, before the hook procedure runs, and the kernel needs no display.
void setStartupTimeForChildren(unsigned long time);
unsigned long startupTimeForChildren();
// The environment of a program started by this one: ours, with the show
// command in QUILLERY_CMDSHOW and the hot key's time (when there was one) as
// its startup id, never a startup id of our own. For programs started with
// posix_spawn directly, as WinExec and LoadModule start theirs.
std::vector<std::string> childEnvironment(int showCommand);
// The platform's start error code (2, 3, 5, 8 or 11) for posix_spawn's error.
WORD startErrorCode(int error);
}  // namespace platform
