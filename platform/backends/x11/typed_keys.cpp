#include "typed_keys.h"

#include "x11_keymap.h"

#include "../../win16_keys.h"

namespace platform::x11 {

namespace {

unsigned modifierOf(WPARAM vk) {
    if (vk == VK_SHIFT) return TypedKeys::Shift;
    if (vk == VK_CONTROL) return TypedKeys::Control;
    if (vk == VK_MENU) return TypedKeys::Alt;
    return 0;
}

}  // namespace

void TypedKeys::take(const DeliveredMessage& m, std::vector<Key>& out) {
    switch (m.message) {
    case WM_CHAR:
    case WM_SYSCHAR: {
        XId sym = X11Keymap::keysymOfCharacter(static_cast<unsigned char>(m.wParam & 0xFF));
        if (sym) out.push_back(Key{sym, m.message == WM_SYSCHAR ? unsigned(Alt) : 0u});
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        WORD vk = static_cast<WORD>(m.wParam);
        if (unsigned mod = modifierOf(vk)) {
            held_ |= mod;
            break;
        }
        bool printable = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE ||
                         vk == VK_RETURN || vk == VK_TAB || vk == VK_BACK || vk == VK_ESCAPE ||
                         (vk >= VK_OEM_1 && vk <= VK_OEM_7);
        unsigned mods = held_ | (m.message == WM_SYSKEYDOWN ? unsigned(Alt) : 0u);
        if (printable && !(mods & (Control | Alt))) break;
        if (XId sym = X11Keymap::keysymOfVirtualKey(vk)) out.push_back(Key{sym, mods});
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: held_ &= ~modifierOf(m.wParam); break;
    default: break;
    }
}

}  // namespace platform::x11
