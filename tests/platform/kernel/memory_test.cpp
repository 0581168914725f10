/*
 * Follows global memory blocks through allocation, nested locks, resizing and freeing, and checks
 * the answers for blocks that are empty, locked or already freed. GlobalLock turns a handle into
 * an address and GlobalHandle turns the address back. Locks are counted, and a block can grow only
 * once they are undone. The context is reset after each test, since a test may leave blocks
 * allocated.
 */
#include "platform/context.h"
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class GlobalMemory : public ::testing::Test {
protected:
    void TearDown() override { platform::resetContext(); }
};

TEST_F(GlobalMemory, AllocLockUnlockFree) {
    HGLOBAL block = GlobalAlloc(GHND, 6);
    ASSERT_TRUE(block);
    EXPECT_EQ(GlobalSize(block), 6u);
    auto* bytes = static_cast<char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, "\0\0\0\0\0\0", 6), 0);  // zero-filled
    std::memcpy(bytes, "hello", 6);
    EXPECT_EQ(GlobalLock(block), bytes);  // locked twice, same place
    EXPECT_EQ(GlobalHandle(bytes), block);
    EXPECT_TRUE(GlobalUnlock(block));   // still locked once
    // The result says whether locks remain, so false is the normal answer to the last unlock and
    // not a failure.
    EXPECT_FALSE(GlobalUnlock(block));  // now unlocked
    EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "hello");
    EXPECT_EQ(GlobalFree(block), HGLOBAL(nullptr));
    // A freed handle is unknown to every call, and is not given out again soon.
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    // GlobalFree returns null on success and the handle itself on failure, so a second free gives
    // block back.
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_FALSE(GlobalUnlock(block));
    for (int i = 0; i < 100; ++i) {
        HGLOBAL other = GlobalAlloc(GMEM_MOVEABLE, 1);
        EXPECT_NE(other, block);
        GlobalFree(other);
    }
}

TEST_F(GlobalMemory, RefusesWhatCannotBeAndReallocatesKeepingContents) {
    EXPECT_FALSE(GlobalAlloc(GMEM_MOVEABLE, kGlobalBlockLimit + 1));
    EXPECT_EQ(GlobalLock(HGLOBAL(nullptr)), nullptr);
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(GlobalLock(empty), nullptr);

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), "abcd", 4);
    // The refused call leaves the block and its contents alone; after the unlock the same size is
    // granted under the same handle.
    EXPECT_FALSE(GlobalReAlloc(block, 100, GMEM_MOVEABLE));  // locked blocks cannot grow
    GlobalUnlock(block);
    ASSERT_EQ(GlobalReAlloc(block, 100, GMEM_MOVEABLE | GMEM_ZEROINIT), block);
    auto* bytes = static_cast<char*>(GlobalLock(block));
    // GMEM_ZEROINIT clears only what was added: bytes 0 to 3 keep abcd, and the next two are
    // checked to be zero.
    EXPECT_EQ(std::memcmp(bytes, "abcd\0\0", 6), 0);
    EXPECT_EQ(GlobalSize(block), 100u);
}

}  // namespace
