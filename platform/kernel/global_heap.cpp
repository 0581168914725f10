/*
 * Hands out memory blocks under 16-bit handles, with a map that owns each block. lock() gives the
 * address and raises a count that unlock() lowers; reAlloc() refuses to move a block while that
 * count is above zero. free() and size() do not look at the count, so freeing ends the life of a
 * locked address too.
 */
#include "global_heap.h"

#include "memory.h"

#include <cstring>
#include <new>

namespace platform {

GlobalHeap::Block* GlobalHeap::find(HGLOBAL block) {
    auto it = blocks_.find(block.value);
    return it == blocks_.end() ? nullptr : &it->second;
}

// Handles count up and wrap, so a handle just freed is not given out again
// soon and a stale copy of it stays unknown for a long while.
WORD GlobalHeap::nextHandle() {
    for (;;) {
        // 0 is skipped because it is the null handle.
        if (++next_ == 0) next_ = 1;
        if (!blocks_.count(next_)) return next_;
    }
}

HGLOBAL GlobalHeap::alloc(UINT flags, DWORD bytes) {
    // The cap of 65520 blocks stays below the 65535 usable handles, so the search in nextHandle()
    // always finds a free one.
    if (bytes > kGlobalBlockLimit || blocks_.size() >= 0xFFF0) return nullptr;
    Block block;
    // At least one byte, so that each block has an address of its own.
    block.data.reset(new (std::nothrow) std::byte[bytes ? bytes : 1]);
    if (!block.data) return nullptr;
    if (flags & GMEM_ZEROINIT) std::memset(block.data.get(), 0, bytes ? bytes : 1);
    block.size = bytes;
    block.flags = flags;
    WORD handle = nextHandle();
    blocks_.emplace(handle, std::move(block));
    return HGLOBAL(handle);
}

void* GlobalHeap::lock(HGLOBAL handle) {
    Block* block = find(handle);
    // A block of size 0 has memory but gives no address, and its lock count stays as it was.
    if (!block || block->size == 0) return nullptr;
    ++block->locks;
    return block->data.get();
}

BOOL GlobalHeap::unlock(HGLOBAL handle) {
    Block* block = find(handle);
    if (!block) return FALSE;
    if (block->locks > 0) --block->locks;
    // TRUE means that the block is still locked, not that the call succeeded.
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalHeap::free(HGLOBAL handle) {
    // Success gives null; an unknown handle comes back unchanged.
    if (!blocks_.erase(handle.value)) return handle;
    return nullptr;
}

DWORD GlobalHeap::size(HGLOBAL handle) const {
    auto it = blocks_.find(handle.value);
    return it == blocks_.end() ? 0 : it->second.size;
}

HGLOBAL GlobalHeap::reAlloc(HGLOBAL handle, DWORD bytes, UINT flags) {
    Block* block = find(handle);
    if (!block || bytes > kGlobalBlockLimit) return nullptr;
    if (flags & GMEM_MODIFY) {
        // Only the moveable bit changes; the size and the other flags stay.
        block->flags = (block->flags & ~GMEM_MOVEABLE) | (flags & GMEM_MOVEABLE);
        return handle;
    }
    if (bytes <= block->size) {
        // Shrinking keeps the memory and its address, so it is allowed while locked. The spare
        // room is not remembered, and growing again allocates.
        block->size = bytes;
        return handle;
    }
    // Growing moves the data, which would leave addresses from lock() dangling.
    if (block->locks > 0) return nullptr;
    std::unique_ptr<std::byte[]> grown(new (std::nothrow) std::byte[bytes]);
    if (!grown) return nullptr;
    std::memcpy(grown.get(), block->data.get(), block->size);
    // Only the new part is cleared: from 10 to 30 bytes, the last 20.
    if (flags & GMEM_ZEROINIT) std::memset(grown.get() + block->size, 0, bytes - block->size);
    // The old memory is released only here, so a failed allocation leaves the block intact.
    block->data = std::move(grown);
    block->size = bytes;
    return handle;
}

HGLOBAL GlobalHeap::handleOf(const void* address) const {
    // Only the start address of a block matches; one inside it gives null.
    for (const auto& [handle, block] : blocks_)
        if (block.data.get() == address) return HGLOBAL(handle);
    return nullptr;
}

}  // namespace platform
