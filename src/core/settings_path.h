// Settings named by paths: "/main/fkey" is key "fkey" of section "main".
//
// The first character of a path is its separator; the section runs from
// after it to the next separator and the key is everything after that. The
// routines work on one settings file per process, set with SetSettingsFile;
// while none is set, the first component of a path names the file (beside
// the program) and the section and key follow: "/quilldex.ini/main/fkey".
//
// Values are read whole, however long. A path with no key reads as its
// default and cannot be written.
#pragma once

#include "platform/win16_types.h"

#include <cstdint>
#include <string>
#include <string_view>

// The settings file becomes programPath(name): beside the program unless the
// name is absolute.
void SetSettingsFile(std::string_view name);
// The settings file in use; empty while none is set.
const std::string& SettingsFile();
// Back to no settings file (tests).
void ClearSettingsFile();

// The value, or the default when the key is absent (an empty value is a value).
std::string ReadSetting(std::string_view path, std::string_view defaultValue);
// True when the file now holds the value; false when the path has no key,
// the value holds a line break, or the file cannot be written.
bool WriteSetting(std::string_view path, std::string_view value);

// The value's leading decimal integer: leading blanks and one sign allowed,
// reading stops at the first other character, no digits give 0, and the
// result stops at -32768 and 32767 instead of wrapping. An absent or empty
// value gives the default.
std::int16_t ReadIntSetting(std::string_view path, std::int16_t defaultValue);
// The same parse on a text (also used for the hot key's number).
std::int16_t LeadingInt16(std::string_view text);

// "RGB(r,g,b)": three decimal numbers taken in order, each found by skipping
// what is not a digit and cut to 8 bits. An empty value, or one with fewer
// than three numbers, gives the default.
COLORREF ReadColourSetting(std::string_view path, COLORREF defaultValue);
// The same parse on a text.
COLORREF ParseColour(std::string_view text, COLORREF defaultValue);
// The form the colours are written in: "RGB(0,128,255)".
std::string FormatColour(COLORREF colour);
