// The keymap our keyboard gives the desktop: it compiles, and every Latin-1
// character and control key lies where typing looks for it.
#include "platform/backends/wayland/virtual_keyboard.h"

#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using platform::wayland::VirtualKeyboard;

struct ContextFree {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapFree {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct StateFree {
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
};

TEST(VirtualKeyboard, TheKeymapTypesEveryLatin1CharacterAndControlKey) {
    std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    ASSERT_TRUE(context);
    const std::string text = VirtualKeyboard::keymapText();
    std::unique_ptr<xkb_keymap, KeymapFree> keymap(
        xkb_keymap_new_from_string(context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    ASSERT_TRUE(keymap) << text;
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);

    std::vector<std::uint32_t> wanted;
    for (std::uint32_t c = 0x20; c <= 0xFF; ++c)
        if (c < 0x7F || c >= 0xA0) wanted.push_back(c);
    for (std::uint32_t k : {XKB_KEY_Return, XKB_KEY_Tab, XKB_KEY_Escape, XKB_KEY_BackSpace, XKB_KEY_F1, XKB_KEY_F12,
                            XKB_KEY_Left, XKB_KEY_Delete, XKB_KEY_Shift_L, XKB_KEY_Control_L, XKB_KEY_Alt_L})
        wanted.push_back(k);
    std::set<std::uint32_t> codes;
    for (std::uint32_t keysym : wanted) {
        std::uint32_t code = 0;
        bool shifted = false;
        ASSERT_TRUE(VirtualKeyboard::place(keysym, code, shifted)) << std::hex << keysym;
        EXPECT_LE(code, 255u) << "an X program under Xwayland could not have key " << code;
        std::unique_ptr<xkb_state, StateFree> state(xkb_state_new(keymap.get()));
        if (shifted) xkb_state_update_mask(state.get(), 1u << shift, 0, 0, 0, 0, 0);
        EXPECT_EQ(xkb_state_key_get_one_sym(state.get(), code), keysym) << std::hex << keysym << " at " << code;
        if (!shifted) codes.insert(code);
    }
    // A letter's capital is its small letter's key shifted, as X programs read one key.
    std::uint32_t small = 0, capital = 0;
    bool smallShifted = true, capitalShifted = false;
    ASSERT_TRUE(VirtualKeyboard::place('e', small, smallShifted) && VirtualKeyboard::place('E', capital, capitalShifted));
    EXPECT_EQ(small, capital);
    EXPECT_FALSE(smallShifted);
    EXPECT_TRUE(capitalShifted);
    // A line end is the Enter key; a keysym the keymap lacks is said so.
    std::uint32_t code = 0, enter = 0;
    bool shifted = false;
    ASSERT_TRUE(VirtualKeyboard::place('\r', code, shifted) && VirtualKeyboard::place(XKB_KEY_Return, enter, shifted));
    EXPECT_EQ(code, enter);
    EXPECT_FALSE(VirtualKeyboard::place(0x20AC, code, shifted));  // the euro sign is no Latin-1 character
}

}  // namespace
