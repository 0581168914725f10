// Keys queued with PLAYKEY and played to the window with the focus.
#include "hook_fixture.h"

#include "play_queue.h"
#include "shared_state.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Keys = std::vector<std::pair<UINT, WPARAM>>;

class PlayKey : public HookFixture {
protected:
    // The library's shared state, opened a second time as another process would.
    bool openShared(hotclaw::SharedState& state) {
        std::string why;
        // This has to lead to the very file the library opened; with another path the tests would
        // change a file of their own and the library would not notice.
        const std::string folder = hotclaw::SharedState::runtimeFolder(why);
        return state.open(folder + "/" + hotclaw::SharedState::fileNameFor(""), why);
    }
};

TEST_F(PlayKey, CtrlVIsPlayedInOrderIntoTheFocusedWindow) {
    HWND w = editor();
    EXPECT_EQ(PLAYKEY(WM_KEYDOWN, VK_CONTROL, 0), 1);
    EXPECT_EQ(PLAYKEY(WM_KEYDOWN, 'V', 0), 1);
    EXPECT_EQ(PLAYKEY(WM_KEYUP, 'V', 0), 1);
    EXPECT_EQ(PLAYKEY(WM_KEYUP, VK_CONTROL, 0), 1);
    settle();
    EXPECT_EQ(keysOf(w), (Keys{{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'V'}, {WM_KEYUP, 'V'}, {WM_KEYUP, VK_CONTROL}}));
    // The run is over: the next key starts a new one.
    driver.clearReceived(w);
    EXPECT_EQ(PLAYKEY(WM_KEYDOWN, 'A', 0), 1);
    EXPECT_EQ(PLAYKEY(WM_KEYUP, 'A', 0), 1);
    settle();
    EXPECT_EQ(keysOf(w), (Keys{{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}}));
    EXPECT_TRUE(beeps.empty());
}

TEST_F(PlayKey, FullQueueBeepsAndLosesTheEvent) {
    HWND w = editor();
    // One is being played and 39 wait; the 41st has no room.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // Even steps press and odd steps release the same letter: i = 0 and 1 give A down and A
        // up, i = 39 gives T up. Nothing is pumped inside the loop, because settle() would play
        // the waiting events and the 41st would find room.
        EXPECT_EQ(PLAYKEY(i % 2 ? WM_KEYUP : WM_KEYDOWN, 'A' + (i / 2) % 26, 0), 1);
    }
    EXPECT_TRUE(beeps.empty());
    EXPECT_EQ(PLAYKEY(WM_KEYDOWN, 'Z', 0), 0);
    EXPECT_EQ(beeps, std::vector<UINT>{0});
    settle();
    const Keys played = keysOf(w);
    // Exactly 40: Z was not kept, and no releases were added at the end because the run let go of
    // each letter it pressed.
    ASSERT_EQ(played.size(), 40u);
    for (std::size_t i = 0; i < played.size(); ++i)
        EXPECT_EQ(played[i], (std::pair<UINT, WPARAM>(i % 2 ? WM_KEYUP : WM_KEYDOWN, 'A' + (i / 2) % 26))) << i;
}

TEST_F(PlayKey, KeysLeftDownAreReleasedWhenTheRunEnds) {
    HWND w = editor();
    PLAYKEY(WM_KEYDOWN, VK_CONTROL, 0);
    PLAYKEY(WM_KEYDOWN, VK_SHIFT, 0);
    PLAYKEY(WM_KEYDOWN, 'V', 0);
    PLAYKEY(WM_KEYUP, 'V', 0);
    settle();
    Keys played = keysOf(w);
    // Four queued events plus the two releases added for Shift (key 16) and Ctrl (key 17). V went
    // up within the run and gets no second release.
    ASSERT_EQ(played.size(), 6u);
    EXPECT_EQ(Keys(played.begin(), played.begin() + 4),
              (Keys{{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'V'}, {WM_KEYUP, 'V'}}));
    // Both modifiers let go at the end, in key order.
    EXPECT_EQ(Keys(played.begin() + 4, played.end()), (Keys{{WM_KEYUP, VK_SHIFT}, {WM_KEYUP, VK_CONTROL}}));
}

TEST_F(PlayKey, PlayerThatDiedHasItsKeysReleasedAndItsQueueDropped) {
    HWND w = editor();
    ASSERT_EQ(PLAYKEY(WM_KEYUP, 'Q', 0), 1);  // opens the shared state
    settle();
    driver.clearReceived(w);
    hotclaw::SharedState other;
    ASSERT_TRUE(openShared(other));
    // A player that pressed Ctrl and died with three events waiting.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    // Waiting reaps the child, so its pid no longer names a process; an unreaped child would still
    // count as existing.
    waitpid(gone, nullptr, 0);
    {
        // The block gives the lock back before PLAYKEY goes to work on the same state.
        hotclaw::SharedState::Lock s(other);
        s->playerPid = gone;
        // One bit per key in 32-bit words: VK_CONTROL is 17, so this sets bit 17 of word 0.
        s->pressed[VK_CONTROL / 32] |= 1u << (VK_CONTROL % 32);
        hotclaw::pushEvent(*s, hotclaw::makeKeyEvent(WM_KEYDOWN, 'X', 0, false));
        hotclaw::pushEvent(*s, hotclaw::makeKeyEvent(WM_KEYDOWN, 'Y', 0, false));
    }
    EXPECT_EQ(PLAYKEY(WM_KEYDOWN, 'B', 0), 1);
    EXPECT_EQ(PLAYKEY(WM_KEYUP, 'B', 0), 1);
    settle();
    // X and Y are gone, and Ctrl goes up before B goes down, so B does not arrive as Ctrl+B.
    EXPECT_EQ(keysOf(w), (Keys{{WM_KEYUP, VK_CONTROL}, {WM_KEYDOWN, 'B'}, {WM_KEYUP, 'B'}}));
    hotclaw::SharedState::Lock s(other);
    EXPECT_EQ(s->playerPid, 0);
}

TEST_F(PlayKey, QueueIndicesOutOfRangeEmptyTheQueue) {
    HWND w = editor();
    ASSERT_EQ(PLAYKEY(WM_KEYUP, 'Q', 0), 1);
    settle();
    driver.clearReceived(w);
    hotclaw::SharedState other;
    ASSERT_TRUE(openShared(other));
    // Pairs of write and read index. The first has the write index just past slot 39, the second a
    // bad read index, the third a write index at the top of the 32-bit range.
    for (const auto& [write, read] : {std::pair<std::uint32_t, std::uint32_t>{40, 0}, {0, 41}, {0xFFFFFFFF, 7}}) {
        {
            hotclaw::SharedState::Lock s(other);
            s->writeIndex = write;
            s->readIndex = read;
        }
        EXPECT_EQ(PLAYKEY(WM_KEYDOWN, 'C', 0), 1);
        EXPECT_EQ(PLAYKEY(WM_KEYUP, 'C', 0), 1);
        settle();
        EXPECT_EQ(keysOf(w), (Keys{{WM_KEYDOWN, 'C'}, {WM_KEYUP, 'C'}}));
        driver.clearReceived(w);
    }
}

TEST(KeyEvent, PacksMessageKeyScanCodeAndExtendedBit) {
    const std::uint32_t e = hotclaw::makeKeyEvent(WM_KEYUP, 0x56, 0x2F, true);
    // With WM_KEYUP as 0x101 the sum is 0xAF560101: scan code 0x2F in bits 24 to 30 and the
    // extended bit 31 together make the 0xAF.
    EXPECT_EQ(e, 0x80000000u | (0x2Fu << 24) | (0x56u << 16) | WM_KEYUP);
    EXPECT_EQ(hotclaw::eventMessage(e), WM_KEYUP);
    EXPECT_EQ(hotclaw::eventKey(e), 0x56);
    // A scan code above 7 bits cannot reach the extended bit.
    EXPECT_EQ(hotclaw::makeKeyEvent(WM_KEYDOWN, 1, 0xFF, false) & 0x80000000u, 0u);
}

}  // namespace
