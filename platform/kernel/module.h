// Modules: the running program and shared libraries. A module is named by
// its file's base name, ignoring case, an extension and the "lib" prefix of
// a shared library, so "hotclaw", "hotclaw.dll" and libhotclaw.so agree.
#pragma once

#include "../win16_types.h"

// The module in use under this name, or 0; a null name is the running program.
HMODULE GetModuleHandle(LPCSTR moduleName);
// The full path of the module's file (a null handle is the running program),
// cut to size - 1 characters; returns the characters copied, 0 on failure.
int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size);

// Loads a shared library. A name without a folder is looked up beside the
// running program, then in the current folder; "x.dll" also finds x.so and
// libx.so. Loading the same file again counts one use more. Returns a handle
// of at least 32, or an error code below 32: 2 when no file is found, 20 when
// the file is not a library this system can load.
HINSTANCE LoadLibrary(LPCSTR libraryName);
// One use fewer; the library goes when its last use ends.
void FreeLibrary(HINSTANCE library);
// The address of an exported function, or nullptr; a null handle looks in
// the running program. Exports are found by name only.
FARPROC GetProcAddress(HINSTANCE module, LPCSTR procName);

// Procedure instances need no thunks here: the procedure is its own instance.
template <class Procedure>
Procedure MakeProcInstance(Procedure procedure, HINSTANCE) {
    return procedure;
}
template <class Procedure>
void FreeProcInstance(Procedure) {}

namespace platform {
// The module whose code holds this address: how a library finds its own
// file, and so the files beside it. 0 when the address is in no module.
HINSTANCE moduleFromAddress(const void* address);
}  // namespace platform
