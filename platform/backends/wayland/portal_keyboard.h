// Typing through the desktop's RemoteDesktop portal (KDE Plasma, GNOME):
// a session with the keyboard alone, started once; each key goes out as a
// keysym (NotifyKeyboardKeysym), so the desktop places it in its own layout.
// The desktop asks the user the first time; the restore token it gives back
// is kept in the user's config folder (mode 0600) and offered the next time,
// so later sessions start without the prompt.
#pragma once

#include "portal_bus.h"
#include "key_typer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::wayland {

class PortalKeyboard : public KeyTyper {
public:
    static constexpr const char* kInterface = "org.freedesktop.portal.RemoteDesktop";
    static constexpr std::uint32_t kKeyboard = 1;      // device type
    static constexpr std::uint32_t kPersistUntilRevoked = 2;

    // Null, with the reason, when the desktop offers no such portal or the
    // user refused; `tokenFile` holds the restore token between sessions.
    static std::unique_ptr<PortalKeyboard> open(PortalBus& bus, const std::string& tokenFile, std::string& why);
    ~PortalKeyboard() override;
    PortalKeyboard(const PortalKeyboard&) = delete;
    PortalKeyboard& operator=(const PortalKeyboard&) = delete;

    // Presses and releases each stroke with its modifiers around it; false when the desktop refused a key.
    bool type(const std::vector<KeyStroke>& strokes) override;
    bool key(std::uint32_t keysym, bool down) override;

    // Where the token is kept: the user's config folder, "portal-token".
    static std::string defaultTokenFile();
    static std::string readToken(const std::string& file);
    // Written whole (a temporary file renamed over it), readable by the user alone.
    static bool writeToken(const std::string& file, const std::string& token);

private:
    PortalKeyboard(PortalBus& bus, std::string session) : bus_(bus), session_(std::move(session)) {}

    PortalBus& bus_;
    std::string session_;
};

}  // namespace platform::wayland
