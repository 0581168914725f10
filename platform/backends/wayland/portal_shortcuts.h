// The hot key through the desktop's GlobalShortcuts portal (KDE Plasma and
// desktops like it): one session holding one shortcut, bound once with the
// key as its preferred trigger. The desktop asks the user the first time and
// may let them choose another key; its Activated and Deactivated signals are
// the press and the release. A key the hook passes on is lost: the desktop
// took it, and a portal gives no way to hand it on.
#pragma once

#include "../backend.h"
#include "portal_bus.h"

#include <functional>
#include <string>

namespace platform::wayland {

class PortalShortcuts : public BackendKeyGrabs {
public:
    static constexpr const char* kInterface = "org.freedesktop.portal.GlobalShortcuts";
    static constexpr const char* kShortcutId = "quillery-key";

    explicit PortalShortcuts(PortalBus& bus) : bus_(bus) {}
    ~PortalShortcuts() override;
    PortalShortcuts(const PortalShortcuts&) = delete;
    PortalShortcuts& operator=(const PortalShortcuts&) = delete;

    void setHook(Hook hook) override { hook_ = std::move(hook); }
    // Told the shortcut's modifiers before its press and release go to the hook, and -1 after.
    void setHolding(std::function<void(int modifiers)> holding) { holding_ = std::move(holding); }
    bool grab(WORD virtualKey, unsigned modifiers, std::string& why) override;
    void ungrab(WORD virtualKey, unsigned modifiers) override;
    unsigned long lastTime() const override { return time_; }

    // A portal signal: the shortcut's press or release goes to the hook.
    void handle(const PortalBus::Signal& signal);

    // The key as the shortcuts' trigger names it ("SHIFT+CTRL+F12"); empty for a key it has no name for.
    static std::string triggerOf(WORD virtualKey, unsigned modifiers);

private:
    void closeSession();

    PortalBus& bus_;
    Hook hook_;
    std::function<void(int)> holding_;
    std::string session_;
    WORD virtualKey_ = 0;
    unsigned modifiers_ = 0;
    unsigned long time_ = 0;
};

}  // namespace platform::wayland
