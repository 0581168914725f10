// Global memory blocks: a handle names the block; GlobalLock gives its address
// and counts the locks, GlobalUnlock counts them down. Blocks never move here
// while they are locked.
#pragma once

#include "../win16_types.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_NOCOMPACT = 0x0010;
inline constexpr UINT GMEM_NODISCARD = 0x0020;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_MODIFY = 0x0080;
inline constexpr UINT GMEM_DISCARDABLE = 0x0100;
inline constexpr UINT GMEM_NOT_BANKED = 0x1000;
inline constexpr UINT GMEM_SHARE = 0x2000;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GMEM_NOTIFY = 0x4000;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// The largest block, as on the platform (16 MB less 64 KB).
inline constexpr DWORD kGlobalBlockLimit = 0x00FF0000;

// 0 when the size is over the limit or memory is short. A block of 0 bytes
// is allowed; locking it gives a null pointer.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// The block's address, or nullptr for an unknown handle.
void* GlobalLock(HGLOBAL block);
// TRUE while the block stays locked, FALSE once it is unlocked (or unknown).
BOOL GlobalUnlock(HGLOBAL block);
// 0 on success, the handle itself when it is unknown.
HGLOBAL GlobalFree(HGLOBAL block);
// The block's size in bytes, 0 for an unknown handle.
DWORD GlobalSize(HGLOBAL block);
// A new size (contents kept, growth zero-filled with GMEM_ZEROINIT); 0 when it
// cannot be done, leaving the block as it was. A locked block keeps its
// address, so it can only shrink.
HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD bytes, UINT flags);
// The handle of the block at this address (as GlobalLock gave it), or 0.
HGLOBAL GlobalHandle(const void* address);
