// Typing on a Wayland desktop through a keyboard of our own
// (zwp_virtual_keyboard_v1 on the first seat), with a keymap made for the
// platform's text: a key for every Latin-1 character (a letter with its
// capital on the shifted level, as X programs under Xwayland read a key),
// the control and function keys, and Shift, Ctrl and Alt. Any character so
// arrives whatever the user's layout. The keymap is given once: Xwayland
// does not follow a keyboard whose keymap changes while it is in use.
//
// The keyboard lives as long as the object: a seat whose only keyboard is
// ours loses the first keys of each new keyboard while programs bind it.
#pragma once

#include "key_typer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace platform::wayland {

class VirtualKeyboard : public KeyTyper {
public:
    // Null, with the reason, without a Wayland display ($WAYLAND_DISPLAY) that offers a seat and virtual keyboards.
    static std::unique_ptr<VirtualKeyboard> open(std::string& why);
    ~VirtualKeyboard() override;
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    // Presses and releases each stroke in order (keysyms the keymap lacks
    // are left out); false when the display went.
    bool type(const std::vector<KeyStroke>& strokes) override;
    // One press or release (a journal's key); modifiers pressed so are held
    // for the keys after them. False for a keysym the keymap lacks, or when
    // the display went.
    bool key(std::uint32_t keysym, bool down) override;

    // Where a keysym lies in the keymap: its xkb key code and whether it is
    // on the shifted level; false when the keymap has none.
    static bool place(std::uint32_t keysym, std::uint32_t& code, bool& shifted);
    // The keymap's text, as given to the desktop.
    static std::string keymapText();

private:
    VirtualKeyboard() = default;
    bool giveKeymap();
    void press(std::uint32_t code, bool down);
    void sendModifiers();
    bool flush();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    unsigned held_ = 0;                  // KeyStroke modifiers held by key()
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}
};

}  // namespace platform::wayland
