/*
 * Converts both ways between X keys and the platform's key numbers through fixed tables and
 * contiguous ranges, keeping no state between calls. A key event is resolved in stages: the keysym
 * first, the place on the keyboard if that names nothing, then the scan code from the evdev number
 * and last the character from Xlib. The opposite direction picks one keysym for a character or a
 * virtual key, which a caller can look up as a key code. Zero means no match in both directions.
 */
#include "x11_keymap.h"

#include "../../win16_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <iterator>

namespace platform::x11 {

namespace {

struct SymKey {
    KeySym sym;
    WORD vk;
};

// The table is read both ways, so order matters where several keysyms share a virtual key:
// XK_Return has to stay ahead of XK_KP_Enter, or VK_RETURN would go out as the keypad's Enter.
// Letters, digits, F-keys and keypad digits are not listed because range checks handle them before
// the search.
constexpr SymKey symKeys[] = {
    {XK_Return, VK_RETURN}, {XK_KP_Enter, VK_RETURN}, {XK_Tab, VK_TAB}, {XK_ISO_Left_Tab, VK_TAB},
    {XK_BackSpace, VK_BACK}, {XK_Escape, VK_ESCAPE}, {XK_space, VK_SPACE}, {XK_Pause, VK_PAUSE},
    {XK_Print, VK_SNAPSHOT}, {XK_Shift_L, VK_SHIFT}, {XK_Shift_R, VK_SHIFT}, {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU}, {XK_Alt_R, VK_MENU}, {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU}, {XK_ISO_Level3_Shift, VK_ALTGR}, {XK_Mode_switch, VK_ALTGR}, {XK_Caps_Lock, VK_CAPITAL},
    {XK_Num_Lock, VK_NUMLOCK}, {XK_Scroll_Lock, VK_SCROLL}, {XK_Home, VK_HOME}, {XK_End, VK_END},
    {XK_Prior, VK_PRIOR}, {XK_Next, VK_NEXT}, {XK_Left, VK_LEFT}, {XK_Up, VK_UP}, {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN}, {XK_Insert, VK_INSERT}, {XK_Delete, VK_DELETE}, {XK_KP_Home, VK_HOME},
    {XK_KP_End, VK_END}, {XK_KP_Prior, VK_PRIOR}, {XK_KP_Next, VK_NEXT}, {XK_KP_Left, VK_LEFT},
    {XK_KP_Up, VK_UP}, {XK_KP_Right, VK_RIGHT}, {XK_KP_Down, VK_DOWN}, {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE}, {XK_KP_Begin, VK_CLEAR}, {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD}, {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Divide, VK_DIVIDE}, {XK_KP_Separator, VK_SEPARATOR}, {XK_Help, VK_HELP},
    {XK_semicolon, VK_OEM_1}, {XK_colon, VK_OEM_1}, {XK_equal, VK_OEM_PLUS}, {XK_plus, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA}, {XK_less, VK_OEM_COMMA}, {XK_minus, VK_OEM_MINUS},
    {XK_underscore, VK_OEM_MINUS}, {XK_period, VK_OEM_PERIOD}, {XK_greater, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2}, {XK_question, VK_OEM_2}, {XK_grave, VK_OEM_3}, {XK_asciitilde, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4}, {XK_braceleft, VK_OEM_4}, {XK_backslash, VK_OEM_5}, {XK_bar, VK_OEM_5},
    {XK_bracketright, VK_OEM_6}, {XK_braceright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7},
    {XK_quotedbl, VK_OEM_7},
};

// The PC keyboard's keys by their place (evdev key code = X key code - 8),
// for keys whose keysym names no virtual key.
struct PlaceKey {
    unsigned evdev;
    WORD vk;
};
// Used only after the keysym lookup gave 0. On a German layout the umlaut key has X key code 34,
// so evdev 26, and becomes VK_OEM_4.
constexpr PlaceKey placeKeys[] = {
    {41, VK_OEM_3}, {12, VK_OEM_MINUS}, {13, VK_OEM_PLUS}, {26, VK_OEM_4}, {27, VK_OEM_6},
    {43, VK_OEM_5}, {39, VK_OEM_1}, {40, VK_OEM_7}, {51, VK_OEM_COMMA}, {52, VK_OEM_PERIOD},
    {53, VK_OEM_2}, {86, 0xE2 /* the extra key beside the left Shift */},
    // Digits and letters where the layout puts other characters on them
    // (the French digit row types accented letters unshifted).
    {2, '1'}, {3, '2'}, {4, '3'}, {5, '4'}, {6, '5'}, {7, '6'}, {8, '7'}, {9, '8'}, {10, '9'}, {11, '0'},
    {16, 'Q'}, {17, 'W'}, {18, 'E'}, {19, 'R'}, {20, 'T'}, {21, 'Y'}, {22, 'U'}, {23, 'I'}, {24, 'O'},
    {25, 'P'}, {30, 'A'}, {31, 'S'}, {32, 'D'}, {33, 'F'}, {34, 'G'}, {35, 'H'}, {36, 'J'}, {37, 'K'},
    {38, 'L'}, {44, 'Z'}, {45, 'X'}, {46, 'C'}, {47, 'V'}, {48, 'B'}, {49, 'N'}, {50, 'M'},
};

// PC scan codes of the keys evdev numbers above the classic set, with the
// extended flag they carry there.
struct ExtendedKey {
    unsigned evdev;
    BYTE scan;
};
// These numbers lie above the 0x59 limit under which meaning() takes the evdev number itself as
// the scan code, so the two rules do not overlap. Evdev 103 (arrow Up) becomes 0x48 with the
// extended flag, which tells it from the keypad's 8.
constexpr ExtendedKey extendedKeys[] = {
    {96, 0x1C}, {97, 0x1D}, {98, 0x35}, {100, 0x38}, {102, 0x47}, {103, 0x48}, {104, 0x49},
    {105, 0x4B}, {106, 0x4D}, {107, 0x4F}, {108, 0x50}, {109, 0x51}, {110, 0x52}, {111, 0x53},
};

bool isKeypad(KeySym s) { return s >= XK_KP_Space && s <= XK_KP_Equal; }

}  // namespace

WORD X11Keymap::virtualKeyOfKeysym(XId keysym) {
    KeySym s = keysym;
    // Both cases fold to the capital letter, since a virtual key names the key and not what Shift
    // makes of it.
    if (s >= XK_a && s <= XK_z) return static_cast<WORD>('A' + (s - XK_a));
    if (s >= XK_A && s <= XK_Z) return static_cast<WORD>('A' + (s - XK_A));
    if (s >= XK_0 && s <= XK_9) return static_cast<WORD>('0' + (s - XK_0));
    if (s >= XK_KP_0 && s <= XK_KP_9) return static_cast<WORD>(VK_NUMPAD0 + (s - XK_KP_0));
    if (s >= XK_F1 && s <= XK_F24) return static_cast<WORD>(VK_F1 + (s - XK_F1));
    for (const SymKey& k : symKeys)
        if (k.sym == s) return k.vk;
    return 0;
}

KeyMeaning X11Keymap::meaning(_XDisplay* display, unsigned keycode, unsigned state) {
    KeyMeaning m;
    // Bits 13 and 14 carry the layout group: a state of 0x2000 is group 1.
    unsigned group = (state >> 13) & 3;
    KeySym plain = XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), static_cast<int>(group), 0);
    // A key may have symbols in the first group only, so an empty entry falls back to that group.
    if (plain == NoSymbol) plain = XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0);
    if (isKeypad(plain)) {
        // NumLock decides between the digit and the movement key.
        unsigned consumed = 0;
        KeySym resolved = NoSymbol;
        // The same key gives XK_KP_Home (VK_HOME) or XK_KP_7 (VK_NUMPAD7) depending on the
        // modifiers in state. If nothing resolves, the unmodified keysym stays.
        if (XkbLookupKeySym(display, static_cast<KeyCode>(keycode), state, &consumed, &resolved) && resolved)
            plain = resolved;
    }
    m.virtualKey = virtualKeyOfKeysym(plain);
    // Key codes under 8 become 0, which no table lists, so they end with scan code 0 and not with
    // a wrapped number.
    unsigned evdev = keycode >= 8 ? keycode - 8 : 0;
    if (!m.virtualKey)
        for (const PlaceKey& p : placeKeys)
            if (p.evdev == evdev) m.virtualKey = p.vk;
    if (evdev < 0x59) m.scanCode = static_cast<BYTE>(evdev);
    for (const ExtendedKey& e : extendedKeys)
        if (e.evdev == evdev) {
            m.scanCode = e.scan;
            m.extended = true;
        }

    XKeyEvent event{};
    event.type = KeyPress;
    event.display = display;
    event.keycode = keycode;
    event.state = state;
    char text[8] = {};
    KeySym sym = NoSymbol;
    // XLookupString gives Latin-1 whatever the locale, which is what the
    // platform's 8-bit characters are.
    int n = XLookupString(&event, text, sizeof text, &sym, nullptr);
    // The cast matters for characters from 0x80 up: a signed 0xFF would become -1 and read as no
    // character. Modifiers and dead keys give no single byte and leave -1.
    if (n == 1) m.character = static_cast<unsigned char>(text[0]);
    return m;
}

XId X11Keymap::keysymOfCharacter(unsigned char c) {
    if (c == '\r' || c == '\n') return XK_Return;
    if (c == '\t') return XK_Tab;
    if (c == 8) return XK_BackSpace;
    if (c == 27) return XK_Escape;
    // Control codes not handled above and 0x7F to 0x9F have no such keysym and give 0.
    if ((c >= 0x20 && c <= 0x7E) || c >= 0xA0) return c;  // Latin-1 keysyms are the characters
    return 0;
}

XId X11Keymap::keysymOfVirtualKey(WORD vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F1 + 23) return XK_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return XK_KP_0 + (vk - VK_NUMPAD0);
    // First of the table wins: the unshifted, main-block keysym.
    for (const SymKey& k : symKeys)
        if (k.vk == vk) return k.sym;
    // Keys known only by their place, such as 0xE2, end here.
    return 0;
}

}  // namespace platform::x11
