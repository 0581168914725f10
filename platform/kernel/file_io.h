// The platform's file calls on file descriptors. A handle is the descriptor
// itself; every failure gives HFILE_ERROR (-1). Descriptors are not passed on
// to started programs. '\' is accepted as a folder separator.
#pragma once

#include "../win16_types.h"

inline constexpr int OF_READ = 0x0000;
inline constexpr int OF_WRITE = 0x0001;
inline constexpr int OF_READWRITE = 0x0002;
inline constexpr int OF_SHARE_COMPAT = 0x0000;
inline constexpr int OF_SHARE_EXCLUSIVE = 0x0010;
inline constexpr int OF_SHARE_DENY_WRITE = 0x0020;
inline constexpr int OF_SHARE_DENY_READ = 0x0030;
inline constexpr int OF_SHARE_DENY_NONE = 0x0040;
inline constexpr int OF_PARSE = 0x0100;
inline constexpr int OF_DELETE = 0x0200;
inline constexpr int OF_VERIFY = 0x0400;
inline constexpr int OF_CANCEL = 0x0800;
inline constexpr int OF_CREATE = 0x1000;
inline constexpr int OF_PROMPT = 0x2000;
inline constexpr int OF_EXIST = 0x4000;
inline constexpr int OF_REOPEN = 0x8000;


// OpenFile's record of the file it opened. The path field is longer than the
// platform's 128 bytes, since paths here are.
inline constexpr int OFS_MAXPATHNAME = 260;
struct OFSTRUCT {
    BYTE cBytes = sizeof(OFSTRUCT) > 255 ? 255 : static_cast<BYTE>(sizeof(OFSTRUCT));
    BYTE fFixedDisk = 1;
    WORD nErrCode = 0;  // on failure: 2 file not found, 3 path not found, 5 access denied
    BYTE reserved[4] = {};
    char szPathName[OFS_MAXPATHNAME] = {};
};
using LPOFSTRUCT = OFSTRUCT*;

// Opens, creates (OF_CREATE), tests (OF_EXIST: opened and closed again),
// deletes (OF_DELETE) or only names (OF_PARSE) a file, recording its full path
// in the record; OF_REOPEN takes the path from the record. Returns the handle
// (for OF_EXIST, OF_DELETE and OF_PARSE a positive value) or HFILE_ERROR with
// nErrCode set.
HFILE OpenFile(LPCSTR path, LPOFSTRUCT record, UINT style);

// Opens an existing file for reading, writing or both (the share bits have no
// meaning here and are ignored).
HFILE _lopen(LPCSTR path, int mode);
// Creates the file, or empties an existing one, for reading and writing.
HFILE _lcreat(LPCSTR path, int attribute);
// The bytes moved (fewer at the end of the file), or -1.
int _lread(HFILE file, void* buffer, UINT count);
// The bytes written, or -1. A count of 0 cuts the file at the current position.
int _lwrite(HFILE file, const void* buffer, UINT count);
// The new position from the start, or -1 (also when it does not fit 31 bits).
LONG _llseek(HFILE file, LONG offset, int origin);
// 0, or HFILE_ERROR.
HFILE _lclose(HFILE file);
