// Private profile files (name=value lines under [section] headers) and the
// platform profile win.ini, kept in the per-user folder GetWindowsDirectory
// gives.
//
// Sections and keys compare ignoring case. A null key lists the keys of a
// section, a null section lists the sections: each name ends with a NUL and
// the list with one more. Writing a null value deletes the key, a null key the
// whole section. A section, key or value holding CR or LF is refused, as is a
// key holding '=' or a section holding ']', so a value can never add lines to
// the file. A write re-reads the file under an exclusive lock, changes only
// the line concerned and replaces the file atomically, keeping its other
// lines, its permissions and any symbolic link leading to it.
//
// A file name without a folder is looked up in the Windows directory; '\' is
// accepted as a folder separator.
#pragma once

#include "../win16_types.h"

// Copies the value (or the default when the key is absent) into the buffer,
// cut to size - 1 characters; returns the characters copied. For a list that
// does not fit, the result is size - 2 and the buffer ends with two NULs.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName);
// The value's leading decimal integer (blanks and one sign allowed, kept in the
// 16-bit range); an absent or empty value gives the default, no digits 0.
int GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
// TRUE when the file now holds what was asked (also for deleting what was not
// there), FALSE when the arguments are refused or the file cannot be written.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The same on win.ini in the Windows directory.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
int GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
