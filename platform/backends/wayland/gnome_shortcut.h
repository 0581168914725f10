// The hot key on GNOME, which offers no shortcuts portal: a custom shortcut
// of its own ("Quillery", in Settings, Keyboard, Custom Shortcuts) written
// through GSettings, whose command is our hook tool run with --pressed. That
// small run wakes the resident hook over our peer channel, and the desktop
// part hands the press on to the hook as a grabbed key's. The shortcut is
// written when the key is grabbed and taken away when it is let go.
#pragma once

#include "../backend.h"

#include <functional>
#include <string>

namespace platform::wayland {

class GnomeShortcut : public BackendKeyGrabs {
public:
    static constexpr const char* kListSchema = "org.gnome.settings-daemon.plugins.media-keys";
    static constexpr const char* kListKey = "custom-keybindings";
    static constexpr const char* kBindingSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
    static constexpr const char* kBindingPath = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/quillery/";
    static constexpr const char* kName = "Quillery";

    // Whether the desktop keeps custom shortcuts (its settings' schemas are installed).
    static bool available();
    // `command`: what the shortcut runs, as an argument vector.
    explicit GnomeShortcut(std::vector<std::string> command) : command_(std::move(command)) {}
    ~GnomeShortcut() override;
    GnomeShortcut(const GnomeShortcut&) = delete;
    GnomeShortcut& operator=(const GnomeShortcut&) = delete;

    void setHook(Hook hook) override { hook_ = std::move(hook); }
    // Told the shortcut's modifiers before its press and release go to the hook, and -1 after.
    void setHolding(std::function<void(int modifiers)> holding) { holding_ = std::move(holding); }
    bool grab(WORD virtualKey, unsigned modifiers, std::string& why) override;
    void ungrab(WORD virtualKey, unsigned modifiers) override;
    unsigned long lastTime() const override { return 0; }  // the command's run carries none

    // The shortcut ran: its press and release go to the hook.
    void pressed();

    // The key as GNOME's accelerators name it ("<Shift><Control>F12"); empty for a key it has no name for.
    static std::string bindingOf(WORD virtualKey, unsigned modifiers);
    // The command line as the desktop splits it again (each word quoted).
    static std::string commandLine(const std::vector<std::string>& words);

private:
    void remove();

    std::vector<std::string> command_;
    Hook hook_;
    std::function<void(int)> holding_;
    WORD virtualKey_ = 0;
    unsigned modifiers_ = 0;
    bool written_ = false;
};

}  // namespace platform::wayland
