// The table of global memory blocks behind GlobalAlloc and its kin.
#pragma once

#include "../win16_types.h"

#include <map>
#include <memory>

namespace platform {

// Keeps each block as an owned byte array with its size, flags and lock count, in a map keyed by a
// 16-bit handle. Callers hold handles; lock turns one into an address, and handleOf goes from an
// address back to the handle.
class GlobalHeap {
public:
    HGLOBAL alloc(UINT flags, DWORD bytes);
    void* lock(HGLOBAL block);
    BOOL unlock(HGLOBAL block);
    HGLOBAL free(HGLOBAL block);
    DWORD size(HGLOBAL block) const;
    HGLOBAL reAlloc(HGLOBAL block, DWORD bytes, UINT flags);
    HGLOBAL handleOf(const void* address) const;
    std::size_t blockCount() const { return blocks_.size(); }

private:
    struct Block {
        std::unique_ptr<std::byte[]> data;
        DWORD size = 0;
        UINT flags = 0;
        int locks = 0;
    };
    Block* find(HGLOBAL block);
    WORD nextHandle();

    std::map<WORD, Block> blocks_;
    WORD next_ = 0;
};

}  // namespace platform
