// How a grabbed key is named to sway, and read back from its binding event.
#include "platform/backends/wayland/sway_key_grabs.h"

#include "platform/win16_keys.h"

#include <gtest/gtest.h>

namespace {

using platform::BackendKeyGrabs;
using platform::wayland::SwayKeyGrabs;

TEST(SwayKeyGrabs, NamesKeysAsSwayDoes) {
    struct Case {
        WORD vk;
        unsigned modifiers;
        const char* combo;
    };
    // VK_F1 + 23 is F24, the last function key. Modifiers keep a fixed order, Shift before Ctrl,
    // and the letter Q is named by its small form.
    const Case cases[] = {
        {VK_F12, 0, "F12"},
        {VK_F1, BackendKeyGrabs::Alt, "Mod1+F1"},
        {VK_F9, BackendKeyGrabs::Shift | BackendKeyGrabs::Control, "Shift+Ctrl+F9"},
        {static_cast<WORD>(VK_F1 + 23), 0, "F24"},
        {'Q', BackendKeyGrabs::Control, "Ctrl+q"},
        {'7', 0, "7"},
        {VK_NUMLOCK, 0, ""},  // no name: refused, never bound to something else
    };
    for (const Case& c : cases) EXPECT_EQ(SwayKeyGrabs::comboOf(c.vk, c.modifiers), c.combo) << c.vk;
}

TEST(SwayKeyGrabs, ReadsBackOnlyItsOwnMarks) {
    for (bool release : {false, true}) {
        // The mark goes behind "nop ", a command that does nothing in sway, and readMark expects
        // that word in front.
        const std::string mark = "nop " + SwayKeyGrabs::markOf(VK_F12, BackendKeyGrabs::Shift, release);
        WORD vk = 0;
        unsigned modifiers = 0;
        // Starts as the opposite of the expected answer, so the check passes only if readMark
        // really writes it.
        bool up = !release;
        ASSERT_TRUE(SwayKeyGrabs::readMark(mark, vk, modifiers, up)) << mark;
        EXPECT_EQ(vk, VK_F12);
        EXPECT_EQ(modifiers, static_cast<unsigned>(BackendKeyGrabs::Shift));
        EXPECT_EQ(up, release);
    }
    // Most differ from a good mark in one place: the direction, the key, the modifiers, something
    // extra at the end, or the word before the numbers.
    const char* others[] = {"nop", "exec foot", "nop quillery-key 123 0 sideways", "nop quillery-key 999 0 down",
                            "nop quillery-key 123 9 down", "nop quillery-key 123 0 down extra",
                            "nop other-key 123 0 down", "nop quillery-keys 123 0 down"};
    for (const char* command : others) {
        WORD vk = 0;
        unsigned modifiers = 0;
        bool up = false;
        EXPECT_FALSE(SwayKeyGrabs::readMark(command, vk, modifiers, up)) << command;
    }
}

}  // namespace
