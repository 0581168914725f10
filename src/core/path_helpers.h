// File-name helpers: the system's own files beside the program, full paths,
// "the same file", and the database extension.
//
// '/' is the separator; '\' is accepted on input and turned into '/'. Names
// keep their case; extensions compare ignoring case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// File names longer than this are refused by the full-path conversion.
inline constexpr std::size_t kMaxPathLength = 256;

// The running program's own file, from /proc/self/exe; empty if unknown.
std::string programFile();

// The name joined to the folder of the running program. A name that is
// absolute (begins with '/' or '\') is returned unchanged but for its separators.
std::string programPath(std::string_view name);
// The same for a given program file (what programPath uses; tests use it directly).
std::string programPathFor(std::string_view programFile, std::string_view name);

// The full path of a name, made absolute against the current folder, with
// "." and ".." and repeated separators resolved by the text alone (the file
// need not exist). Empty when the result would exceed kMaxPathLength or the
// current folder is unknown.
std::string fullPath(std::string_view name);

// True for the same file: the same inode when both exist, else equal full
// paths ignoring letter case.
bool samePath(std::string_view a, std::string_view b);

// Trims spaces and replaces s by its full path. On failure gives false and
// leaves s trimmed.
bool NormalisePath(std::string& s);

// Trims spaces; a name whose last component has no '.' gets ".adb" appended
// and is accepted; one with an extension (from the last '.') is accepted
// when that is ".adb" in any letter case. An empty name is refused.
bool hasDatabaseExtension(std::string& name);
