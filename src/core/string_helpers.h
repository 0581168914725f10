// Small helpers on NUL-terminated 8-bit strings, with std::string forms
// where callers hold their text that way.
//
// Helpers that allocate give a HeapString: the caller owns it and it frees
// itself. Only ASCII letters are folded or upper-cased; other bytes are left
// as they are, so the key order and the stored files never depend on a locale.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

using HeapString = std::unique_ptr<char[]>;

// Deletes every occurrence of c, in place.
void RemoveChar(char* s, char c);
void RemoveChar(std::string& s, char c);

// True when s holds only spaces, tabs, CR and LF; an empty (or null) string is blank.
bool IsBlank(const char* s);
bool IsBlank(std::string_view s);

// True when text begins with prefix: an equal string starts with itself and
// an empty prefix matches everything.
bool StartsWith(const char* prefix, const char* text);
bool StartsWith(std::string_view prefix, std::string_view text);
// The same with ASCII letters matched in either case.
bool StartsWithNoCase(std::string_view prefix, std::string_view text);

// a-z become A-Z, in place.
void UpperCase(char* s);
void UpperCase(std::string& s);

// Copies src with its NUL; returns the NUL in dst, for chaining appends.
char* CopyEnd(char* dst, const char* src);
// Copies src up to, not including, the first c or the end; terminates dst;
// returns dst's NUL.
char* CopyUntil(char* dst, const char* src, char c);
// Moves s right by the prefix's length and writes the prefix in front; s must
// have room for both. Returns s.
char* Prepend(const char* prefix, char* s);

// A heap copy of s; null for a null s.
HeapString DupString(const char* s);
// A heap string of n characters copied from p (all NUL when p is null) and a NUL.
HeapString DupChars(const char* p, std::size_t n);
// A heap string holding a followed by b (a null counts as empty).
HeapString ConcatNew(const char* a, const char* b);

// ASCII letter case, whatever the locale: 'A' to 'Z' become 'a' to 'z',
// every other byte stays as it is. The one fold of the tree, so keys, file
// names and settings compare the same everywhere.
char FoldCase(char c);
std::string FoldedCase(std::string_view s);
// Equal but for ASCII letter case.
bool EqualNoCase(std::string_view a, std::string_view b);

// Case-blind three-way comparison, bytes as signed 8-bit values: strings that
// differ only in letter case order by their first differing byte, upper case
// first; a prefix orders before the longer string (-1). This is also the last
// step of the database's key order.
int CompareNoCase(const char* a, const char* b);
int CompareNoCase(std::string_view a, std::string_view b);

// Replaces every c by NUL, so "a=b" split at '=' leaves "a" and "b" in place. Returns s.
char* SplitAtChar(char* s, char c);

// Removes leading and trailing spaces (spaces only, not tabs), in place.
void TrimSpaces(char* s);
void TrimSpaces(std::string& s);

// ASCII white space, whatever the locale: blank, tab, line feed, carriage
// return, form feed and vertical tab.
inline constexpr std::string_view kAsciiBlanks = " \t\n\r\f\v";
// The text without the given characters at either end: the one trim of the tree.
std::string_view Trimmed(std::string_view s, std::string_view blanks = kAsciiBlanks);
