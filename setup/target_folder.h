// The folder the system is installed into: what the user typed made into an
// absolute path, the characters a menu entry can carry, the space free there,
// and whether it is safe to hold programs that run at every login.
#pragma once

#include <cstdint>
#include <string>

// Blanks trimmed, a leading "~" or "~/" taken as the home folder, made
// absolute against the current folder, "." and ".." resolved by the text and
// the trailing '/' dropped; the case is kept. Empty when nothing was typed.
std::string normaliseTarget(const std::string& typed, const std::string& home);

// False for a name holding a '"', a control character or bytes that are not
// UTF-8: the menu entries name the folder, and such a name cannot be carried
// into them unchanged.
bool targetNameIsCarried(const std::string& path);

enum class TargetState {
    Usable,    // a folder the user owns that no one else can write
    Missing,   // nothing there yet
    NotOurs,   // not a folder, another user's, or writable by others
};
TargetState inspectTarget(const std::string& path);

// Makes every missing level (mode 0755 less the umask); false when one
// cannot be made.
bool makeTarget(const std::string& path);

// Bytes free to this user on the file system that holds the path, or would
// hold it: measured on its nearest existing ancestor.
std::uint64_t freeBytesFor(const std::string& path);
