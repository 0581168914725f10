// LZEXPAND: reading files in the classic compressed format ("SZDD"), and
// copying a file expanded. A handle from LZInit or LZOpenFile is the file's
// descriptor itself; a compressed one is also known to this layer, which
// decodes its data as it is read. Other files are read and copied unchanged.
// Data is streamed: no call holds a whole file in memory.
#pragma once

#include "../kernel/file_io.h"
#include "../win16_types.h"

// The platform's error values; every one is negative.
inline constexpr int LZERROR_BADINHANDLE = -1;
inline constexpr int LZERROR_BADOUTHANDLE = -2;
inline constexpr int LZERROR_READ = -3;  // also data that ends early or runs past its stated size
inline constexpr int LZERROR_WRITE = -4;
inline constexpr int LZERROR_GLOBALLOC = -5;
inline constexpr int LZERROR_GLOBLOCK = -6;
inline constexpr int LZERROR_BADVALUE = -7;
inline constexpr int LZERROR_UNKNOWNALG = -8;

// Opens a file as OpenFile does; opened for reading (no OF_CREATE, OF_EXIST,
// OF_DELETE or OF_PARSE) it is also given to LZInit. Returns the handle, or
// LZERROR_BADINHANDLE when the file cannot be opened (the record tells why),
// or LZInit's error (the file is then closed again).
HFILE LZOpenFile(LPSTR fileName, LPOFSTRUCT record, UINT style);
// Looks at the start of an open file. A compressed file becomes known to this
// layer; any other is rewound to its start. Returns the same handle, or
// LZERROR_BADINHANDLE (not a readable file), LZERROR_READ (a compressed header
// cut short) or LZERROR_UNKNOWNALG (a compression method other than 'A').
HFILE LZInit(HFILE source);
// Copies the rest of the source into the destination, expanded. Returns the
// bytes written, or LZERROR_BADINHANDLE, LZERROR_BADOUTHANDLE, LZERROR_READ
// (also for damaged data), LZERROR_WRITE.
LONG LZCopy(HFILE source, HFILE destination);
// Reads expanded bytes from the current position: the count read (fewer at
// the end), or LZERROR_BADINHANDLE, LZERROR_BADVALUE, LZERROR_READ.
int LZRead(HFILE file, void* buffer, int count);
// Moves in the expanded data (origin 0 start, 1 current, 2 end): the new
// position, or LZERROR_BADVALUE for a position outside the data.
LONG LZSeek(HFILE file, LONG offset, int origin);
// Closes any handle LZOpenFile, LZInit or OpenFile gave.
void LZClose(HFILE file);
