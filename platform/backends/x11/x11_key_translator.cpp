#include "x11_key_translator.h"

#include <X11/Xlib-xcb.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace platform::x11 {

namespace {

// The locale whose compose table the user has, as the C library would pick it.
const char* composeLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "C";
}

}  // namespace

X11KeyTranslator::X11KeyTranslator(X11Connection& connection) : connection_(connection) {
    xcb_connection_t* c = XGetXCBConnection(connection_.display());
    if (!c) return;
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return;
    device_ = xkb_x11_get_core_keyboard_device_id(c);
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context_ || device_ < 0) return;
    composeTable_ = xkb_compose_table_new_from_locale(context_, composeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (!composeTable_) composeTable_ = xkb_compose_table_new_from_locale(context_, "C", XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (composeTable_) compose_ = xkb_compose_state_new(composeTable_, XKB_COMPOSE_STATE_NO_FLAGS);
    // The core MappingNotify may come before a layout change is complete;
    // XKB's own notices come once it is.
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    Display* d = connection_.display();
    if (XkbQueryExtension(d, &opcode, &xkbEventBase_, &error, &major, &minor)) {
        const unsigned long which = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(d, XkbUseCoreKbd, which, which);
    } else {
        xkbEventBase_ = -1;
    }
    refresh();
}

bool X11KeyTranslator::handleEvent(XEvent& event) {
    if (xkbEventBase_ < 0 || event.type != xkbEventBase_) return false;
    const auto& any = reinterpret_cast<const XkbAnyEvent&>(event);
    if (any.xkb_type != XkbNewKeyboardNotify && any.xkb_type != XkbMapNotify) return true;
    // A change comes as several notices: read the keymap once, after the last.
    XEvent next;
    while (XCheckTypedEvent(connection_.display(), xkbEventBase_, &next)) {
    }
    refresh();
    return true;
}

X11KeyTranslator::~X11KeyTranslator() {
    release();
    if (compose_) xkb_compose_state_unref(compose_);
    if (composeTable_) xkb_compose_table_unref(composeTable_);
    if (context_) xkb_context_unref(context_);
}

void X11KeyTranslator::release() {
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    state_ = nullptr;
    keymap_ = nullptr;
}

void X11KeyTranslator::refresh() {
    if (!context_ || device_ < 0) return;
    xcb_connection_t* c = XGetXCBConnection(connection_.display());
    // Xlib's requests go before ours on the shared connection.
    XFlush(connection_.display());
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_, c, device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state = keymap ? xkb_x11_state_new_from_device(keymap, c, device_) : nullptr;
    if (!state) {
        if (keymap) xkb_keymap_unref(keymap);
        return;  // the old keymap stays rather than none
    }
    release();
    keymap_ = keymap;
    state_ = state;
    if (compose_) xkb_compose_state_reset(compose_);
}

int X11KeyTranslator::press(unsigned keycode, unsigned state) {
    if (!state_) return kUnknown;
    // The event's state holds the real modifiers in its low byte and the
    // group in bits 13 and 14; xkbcommon numbers the real modifiers alike.
    const xkb_mod_mask_t mods = state & 0xFF;
    const xkb_layout_index_t group = (state >> 13) & 3;
    xkb_state_update_mask(state_, mods, 0, 0, 0, 0, group);
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, keycode);
    if (compose_ && sym != XKB_KEY_NoSymbol) {
        xkb_compose_state_feed(compose_, sym);
        switch (xkb_compose_state_get_status(compose_)) {
        case XKB_COMPOSE_COMPOSING: return kNothing;
        case XKB_COMPOSE_CANCELLED:
            xkb_compose_state_reset(compose_);
            return kNothing;  // a sequence that leads nowhere types nothing, as elsewhere
        case XKB_COMPOSE_COMPOSED: {
            const xkb_keysym_t made = xkb_compose_state_get_one_sym(compose_);
            xkb_compose_state_reset(compose_);
            const std::uint32_t u = xkb_keysym_to_utf32(made);
            return u > 0 && u <= 0xFF ? static_cast<int>(u) : kNothing;
        }
        case XKB_COMPOSE_NOTHING: break;
        }
    }
    const std::uint32_t u = xkb_state_key_get_utf32(state_, keycode);
    return u > 0 && u <= 0xFF ? static_cast<int>(u) : kNothing;
}

}  // namespace platform::x11
