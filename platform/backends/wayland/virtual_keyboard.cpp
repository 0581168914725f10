/*
 * Types text and single keys into a Wayland desktop through a virtual keyboard whose keymap is
 * built here. One table of keysyms gives both the keymap's text and the key codes that are sent,
 * so a character's place in the table is its code. open() connects, finds the seat and the
 * manager, and hands over the keymap; after that type() sends whole strokes and key() single
 * presses or releases. Both share the set of held modifiers, which decides when the keymap may be
 * sent again.
 */
#include "virtual_keyboard.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform::wayland {

namespace {

// Code 9 is evdev code 1, the first that is not zero after the offset is taken off in press().
constexpr std::uint32_t kFirstCode = 9;  // xkb key codes are evdev codes + 8
constexpr std::uint32_t kEvdevOffset = 8;
// The order is fixed in three places: entry m is bit m of held_ and of KeyStroke's modifiers, and
// has key code 9 + m, which the modifier_map lines in keymapText() name outright.
constexpr std::uint32_t kModifierKeys[] = {XKB_KEY_Shift_L, XKB_KEY_Control_L, XKB_KEY_Alt_L};
// The real modifiers' masks in every xkb keymap: Shift, Control, Mod1.
constexpr std::uint32_t kShiftMask = 1, kControlMask = 4, kAltMask = 8;

std::uint32_t timeMs() {
    using namespace std::chrono;
    // Cut to the protocol's 32 bits, so it wraps after about 49 days; the steady clock keeps it
    // from jumping when the time of day is set.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// One key of the keymap: its keysym, and its capital on the shifted level (0: none).
struct Key {
    std::uint32_t plain;
    std::uint32_t shifted;
};

// Latin-1 letters with a capital in Latin-1 (not the multiplication and division signs).
bool hasCapital(unsigned c) { return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7); }
bool isCapital(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }

// Built once, and its order must not change afterwards, as codes are counted from it. It holds 176
// keys, codes 9 to 184, which leaves room below the keymap's maximum of 255.
const std::vector<Key>& keys() {
    static const std::vector<Key> all = [] {
        std::vector<Key> k;
        for (std::uint32_t m : kModifierKeys) k.push_back({m, 0});
        for (std::uint32_t c = 0x20; c <= 0xFF; ++c) {
            // The control characters between the two printable ranges get no key.
            if (c > 0x7E && c < 0xA0) continue;
            if (isCapital(c)) continue;  // on its small letter's key
            // In Latin-1 a capital lies 0x20 below its small letter: 0xE9 gets 0xC9. Sharp s
            // (0xDF) and y with diaeresis (0xFF) have no capital there and stand alone.
            k.push_back({c, hasCapital(c) ? c - 0x20 : 0});
        }
        for (std::uint32_t f = XKB_KEY_F1; f <= XKB_KEY_F24; ++f) k.push_back({f, 0});
        for (std::uint32_t c : {XKB_KEY_Return, XKB_KEY_Tab, XKB_KEY_Escape, XKB_KEY_BackSpace, XKB_KEY_Insert,
                                XKB_KEY_Delete, XKB_KEY_Home, XKB_KEY_End, XKB_KEY_Prior, XKB_KEY_Next, XKB_KEY_Left,
                                XKB_KEY_Right, XKB_KEY_Up, XKB_KEY_Down})
            k.push_back({c, 0});
        return k;
    }();
    return all;
}

}  // namespace

// Finds the code by position: the three modifiers, the 33 characters from space to @ and the six
// between Z and a come first, so 'a' is entry 42, code 51, and 'A' is the same code, shifted. Both
// line ends become Return.
bool VirtualKeyboard::place(std::uint32_t keysym, std::uint32_t& code, bool& shifted) {
    if (keysym == '\r' || keysym == '\n') keysym = XKB_KEY_Return;
    const std::vector<Key>& all = keys();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].plain == keysym || all[i].shifted == keysym) {
            code = kFirstCode + static_cast<std::uint32_t>(i);
            shifted = all[i].shifted == keysym;
            return true;
        }
    return false;
}

std::string VirtualKeyboard::keymapText() {
    std::string codes, symbols;
    const std::vector<Key>& all = keys();
    auto nameOf = [](std::uint32_t keysym) {
        char name[64] = {};
        // A keysym without a name is written as a hexadecimal number, which xkb reads as well.
        if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0) std::snprintf(name, sizeof name, "0x%08x", keysym);
        return std::string(name);
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::string code = std::to_string(kFirstCode + i);
        codes += "  <K" + code + "> = " + code + ";\n";
        symbols += "  key <K" + code + "> { [ " + nameOf(all[i].plain) +
                   (all[i].shifted ? ", " + nameOf(all[i].shifted) : std::string()) + " ] };\n";
    }
    return "xkb_keymap {\n"
           "xkb_keycodes \"quillery\" {\n  minimum = 8;\n  maximum = 255;\n" + codes + "};\n"
           "xkb_types \"quillery\" { include \"complete\" };\n"
           "xkb_compatibility \"quillery\" { include \"complete\" };\n"
           "xkb_symbols \"quillery\" {\n" + symbols +
           "  modifier_map Shift { <K9> };\n  modifier_map Control { <K10> };\n  modifier_map Mod1 { <K11> };\n"
           "};\n};\n";
}

void VirtualKeyboard::global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                             std::uint32_t) {
    auto* self = static_cast<VirtualKeyboard*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_)
        self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        self->manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

std::unique_ptr<VirtualKeyboard> VirtualKeyboard::open(std::string& why) {
    std::unique_ptr<VirtualKeyboard> k(new VirtualKeyboard);
    k->display_ = wl_display_connect(nullptr);
    if (!k->display_) {
        why = "cannot reach the Wayland display";
        return nullptr;
    }
    // Static, because libwayland keeps the pointer and not a copy.
    static const wl_registry_listener listener{global, globalRemove};
    k->registry_ = wl_display_get_registry(k->display_);
    wl_registry_add_listener(k->registry_, &listener, k.get());
    // The registry's answers are handled inside this roundtrip, so seat_ and manager_ are known
    // only after it. On a failure the destructor frees whatever had been made.
    if (wl_display_roundtrip(k->display_) < 0 || !k->seat_ || !k->manager_) {
        why = "the Wayland desktop offers no virtual keyboard";
        return nullptr;
    }
    k->keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(k->manager_, k->seat_);
    // Requests have no reply of their own; the second roundtrip brings back an error the desktop
    // raised over the keyboard or its keymap.
    if (!k->giveKeymap() || wl_display_roundtrip(k->display_) < 0) {
        why = "the Wayland desktop refused our keyboard";
        return nullptr;
    }
    return k;
}

VirtualKeyboard::~VirtualKeyboard() {
    if (keyboard_) {
        // Modifiers still held are let go first, so that none stays down on the desktop after the
        // keyboard is gone.
        held_ = 0;
        sendModifiers();
        zwp_virtual_keyboard_v1_destroy(keyboard_);
    }
    if (manager_) zwp_virtual_keyboard_manager_v1_destroy(manager_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) {
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

bool VirtualKeyboard::giveKeymap() {
    std::string text = keymapText();
    int fd = memfd_create("quillery-keymap", MFD_CLOEXEC);
    if (fd < 0) return false;
    const std::size_t size = text.size() + 1;  // the text's NUL is part of the map
    bool written = ::write(fd, text.c_str(), size) == static_cast<ssize_t>(size);
    // libwayland duplicates the descriptor when the request is queued, so ours can be closed
    // before the flush.
    if (written)
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(size));
    ::close(fd);
    return written && flush();
}

void VirtualKeyboard::press(std::uint32_t code, bool down) {
    zwp_virtual_keyboard_v1_key(keyboard_, timeMs(), code - kEvdevOffset,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

void VirtualKeyboard::sendModifiers() {
    // The desktop takes the modifiers as we state them, not from the keys.
    std::uint32_t mask = ((held_ & KeyStroke::Shift) ? kShiftMask : 0) |
                         ((held_ & KeyStroke::Control) ? kControlMask : 0) | ((held_ & KeyStroke::Alt) ? kAltMask : 0);
    zwp_virtual_keyboard_v1_modifiers(keyboard_, mask, 0, 0, 0);
}

bool VirtualKeyboard::flush() {
    if (wl_display_flush(display_) < 0) return false;
    return wl_display_get_error(display_) == 0;
}

bool VirtualKeyboard::type(const std::vector<KeyStroke>& strokes) {
    // Sway lays the session's layout (input * xkb_layout) over every keyboard
    // it holds whenever that setting changes, ours too: our keymap goes again
    // before each typing, or the keys would be the layout's.
    if (held_ == 0 && !giveKeymap()) return false;
    // Modifiers held through key() stay down across the strokes: they are neither pressed again
    // nor released here.
    const unsigned before = held_;
    for (const KeyStroke& s : strokes) {
        std::uint32_t code = 0;
        bool shifted = false;
        if (!place(s.keysym, code, shifted)) continue;
        // For 'A' with nothing held this is Shift: code 9 goes down, the mask becomes 1, code 51
        // goes down and up, code 9 goes up and the mask returns to 0.
        const unsigned mods = before | s.modifiers | (shifted ? unsigned(KeyStroke::Shift) : 0u);
        for (unsigned m = 0; m < 3; ++m)
            if ((mods & (1u << m)) && !(held_ & (1u << m))) press(kFirstCode + m, true);
        held_ = mods;
        sendModifiers();
        press(code, true);
        press(code, false);
        for (unsigned m = 0; m < 3; ++m)
            if ((mods & (1u << m)) && !(before & (1u << m))) press(kFirstCode + m, false);
        held_ = before;
        sendModifiers();
        // One flush a stroke keeps the desktop's queue short.
        if (!flush()) return false;
    }
    // Waits until the desktop has handled all the strokes, so a true result means more than that
    // they were sent.
    return wl_display_roundtrip(display_) >= 0;
}

bool VirtualKeyboard::key(std::uint32_t keysym, bool down) {
    std::uint32_t code = 0;
    bool shifted = false;
    if (!place(keysym, code, shifted)) return false;
    // A chord's first key brings our keymap back, as type() does.
    if (down && held_ == 0 && !giveKeymap()) return false;
    // Only the three modifier keys change held_. Shift is not added for a capital here: the caller
    // presses it first, as its own key.
    for (unsigned m = 0; m < 3; ++m)
        if (keysym == kModifierKeys[m]) held_ = down ? (held_ | (1u << m)) : (held_ & ~(1u << m));
    press(code, down);
    sendModifiers();
    return flush();
}

}  // namespace platform::wayland
