/*
 * Forwards each global memory call to the one heap in the kernel state, so a handle from
 * GlobalAlloc is known to the other calls made under the same context. Nothing is kept or checked
 * here.
 */
#include "memory.h"

#include "kernel_state.h"

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) { return platform::kernelState().heap.alloc(flags, bytes); }
void* GlobalLock(HGLOBAL block) { return platform::kernelState().heap.lock(block); }
BOOL GlobalUnlock(HGLOBAL block) { return platform::kernelState().heap.unlock(block); }
HGLOBAL GlobalFree(HGLOBAL block) { return platform::kernelState().heap.free(block); }
DWORD GlobalSize(HGLOBAL block) { return platform::kernelState().heap.size(block); }
HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD bytes, UINT flags) {
    return platform::kernelState().heap.reAlloc(block, bytes, flags);
}
HGLOBAL GlobalHandle(const void* address) { return platform::kernelState().heap.handleOf(address); }
