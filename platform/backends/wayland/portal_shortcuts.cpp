#include "portal_shortcuts.h"

#include "../../win16_keys.h"

#include <gio/gio.h>

namespace platform::wayland {

namespace {

// What the user reads in the desktop's prompt and its shortcut settings.
constexpr const char* kDescription = "Open Quillery";

}  // namespace

std::string PortalShortcuts::triggerOf(WORD vk, unsigned modifiers) {
    std::string key;
    if (vk >= VK_F1 && vk <= VK_F1 + 23) key = "F" + std::to_string(vk - VK_F1 + 1);
    else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) key = std::string(1, static_cast<char>(vk));
    if (key.empty()) return key;
    std::string combo;
    if (modifiers & Shift) combo += "SHIFT+";
    if (modifiers & Control) combo += "CTRL+";
    if (modifiers & Alt) combo += "ALT+";
    return combo + key;
}

PortalShortcuts::~PortalShortcuts() { closeSession(); }

void PortalShortcuts::closeSession() {
    if (session_.empty()) return;
    std::string why;
    // Closing the session's own object takes the shortcut away.
    bus_.callOn(session_.c_str(), "org.freedesktop.portal.Session", "Close", nullptr, why);
    session_.clear();
}

bool PortalShortcuts::grab(WORD vk, unsigned modifiers, std::string& why) {
    const std::string trigger = triggerOf(vk, modifiers);
    if (trigger.empty()) {
        why = "the desktop's shortcuts have no name for this key";
        return false;
    }
    if (!session_.empty() && vk == virtualKey_ && modifiers == modifiers_) return true;
    // A session binds its shortcuts once: a new key takes a new session.
    closeSession();
    std::string session = bus_.createSession(kInterface, why);
    if (session.empty()) return false;
    session_ = session;
    const std::string bindToken = bus_.token();
    GVariantBuilder shortcut;
    g_variant_builder_init(&shortcut, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&shortcut, "{sv}", "description", g_variant_new_string(kDescription));
    g_variant_builder_add(&shortcut, "{sv}", "preferred_trigger", g_variant_new_string(trigger.c_str()));
    GVariantBuilder shortcuts;
    g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
    g_variant_builder_add(&shortcuts, "(sa{sv})", kShortcutId, &shortcut);
    GVariantBuilder bindOptions;
    g_variant_builder_init(&bindOptions, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&bindOptions, "{sv}", "handle_token", g_variant_new_string(bindToken.c_str()));
    PortalBus::Response bound;
    if (!bus_.request(kInterface, "BindShortcuts",
                      g_variant_new("(oa(sa{sv})sa{sv})", session_.c_str(), &shortcuts, "", &bindOptions), bindToken,
                      bound, why)) {
        closeSession();
        return false;
    }
    if (bound.code != 0) {
        why = bound.code == 1 ? "the shortcut was refused at the desktop's prompt" : "the desktop did not bind the shortcut";
        closeSession();
        return false;
    }
    virtualKey_ = vk;
    modifiers_ = modifiers;
    return true;
}

void PortalShortcuts::ungrab(WORD vk, unsigned modifiers) {
    if (vk == virtualKey_ && modifiers == modifiers_) closeSession();
}

void PortalShortcuts::handle(const PortalBus::Signal& s) {
    if (s.interface != kInterface || session_.empty() || !s.body) return;
    const bool press = s.member == "Activated";
    if (!press && s.member != "Deactivated") return;
    if (!g_variant_is_of_type(s.body.get(), G_VARIANT_TYPE("(osta{sv})"))) return;
    const char* session = nullptr;
    const char* id = nullptr;
    guint64 timestamp = 0;
    g_variant_get(s.body.get(), "(&o&sta{sv})", &session, &id, &timestamp, nullptr);
    if (session_ != session || std::string(id) != kShortcutId) return;
    time_ = static_cast<unsigned long>(timestamp);
    LPARAM data = 1;
    if (!press) data |= static_cast<LPARAM>(1) << 31;
    if (holding_) holding_(static_cast<int>(modifiers_));
    if (hook_) hook_(virtualKey_, data);
    if (holding_) holding_(-1);
}

}  // namespace platform::wayland
