// The checked calls that carry the database file.
//
// Each makes the run-time library's call with exactly its arguments and gives
// its result back unchanged. A result of -1 means the call failed where it
// must not, which is an internal error of source "..\src\winerr" with the
// line of that call alone, and the program ends. Fewer bytes transferred than
// asked is success.
#pragma once

#include <cstddef>
#include <sys/types.h>

int CheckedClose(int fd);                           // line 310
off_t CheckedLseek(int fd, off_t offset, int whence);  // line 322
ssize_t CheckedRead(int fd, void* buffer, std::size_t count);         // line 340
ssize_t CheckedWrite(int fd, const void* buffer, std::size_t count);  // line 352

// Whole transfers made of checked calls, in pieces of at most 32000 bytes.
// They give the bytes moved: fewer than asked only at the end of the file
// (read) or when the system takes no more (write).
std::size_t readInPieces(int fd, void* buffer, std::size_t count);
std::size_t writeInPieces(int fd, const void* buffer, std::size_t count);

// Not checked: for writes whose failure (a full disk, a file size limit) is
// the user's to hear about, not an internal error. False with error set to
// the errno when not every byte was written; at is the file offset.
bool writeAllAt(int fd, const void* buffer, std::size_t count, off_t at, int& error);
// The same for reads: false when fewer than count bytes could be read.
bool readAllAt(int fd, void* buffer, std::size_t count, off_t at);
