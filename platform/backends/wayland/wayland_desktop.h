// Other programs' windows on a sway desktop. Windows of X programs (ours
// among them, under Xwayland) are the X display's; native Wayland windows
// are named by sway's container id with the top bit set, an id every one of
// our programs reads the same from sway's window tree, so the hook can hand
// the window it saw focused to the program it starts. Native windows are
// activated through sway and typed into with our own keyboard; the typing
// is gathered and done once the program waits for input, as on X.
#pragma once

#include "../backend.h"
#include "json_value.h"
#include "sway_ipc.h"
#include "key_typer.h"
#include "../x11/typed_keys.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::wayland {

class WaylandDesktop : public BackendDesktop {
public:
    static constexpr ForeignId kNative = 0x80000000u;
    // Without sway's IPC (a desktop reached through its portals, which name no
    // windows), a native window holding the keyboard is the one unnamed window
    // kUnnamed: no title, no class, never activated by us.
    static constexpr ForeignId kUnnamed = kNative;
    // `keyboard` gives what types, opened on first use (null when it cannot be had).
    WaylandDesktop(BackendDesktop& xwayland, std::unique_ptr<SwayIpc> queries, std::function<KeyTyper*()> keyboard);

    void deliver(ForeignId window, const DeliveredMessage& message) override;
    ForeignId focused() override;
    bool exists(ForeignId window) override;
    bool describe(ForeignId window, ForeignInfo& out) override;
    void activate(ForeignId window, unsigned long userTime) override;
    bool playKey(bool down, WORD virtualKey, bool extended) override;
    int keyState(WORD virtualKey) override;
    // While a desktop's shortcut is handed to the hook (-1: none), Shift, Ctrl
    // and Alt are as the shortcut holds them (BackendKeyGrabs' bits): the
    // desktop ran it for that combination, and Xwayland sees no native keys.
    void holdForShortcut(int modifiers) { shortcutModifiers_ = modifiers; }
    Typing typing() override { return lastNative_ ? native_ : xwayland_.typing(); }

    // Types what was gathered for a native window; false when it could not
    // have the keyboard or the keyboard failed (the reason in lastWhy()).
    bool flush();
    const std::string& lastWhy() const { return why_; }
    // Gives an X window (one of ours) the keyboard through sway, which does not
    // always follow an X program's own request.
    void focusXWindow(unsigned long xWindow);
    // Sway tiles the X windows it manages and centres a floating one at each
    // move it is asked for by X, so each of ours is floated and put where it
    // asked to be through sway. True once sway shows it there; false while
    // sway does not hold it yet or has not moved it yet (ask again).
    bool placeXWindow(unsigned long xWindow, const RECT& where);

    static bool isNative(ForeignId id) { return (id & kNative) != 0; }

private:
    bool tree(JsonValue& out);
    // The node of the container, or null.
    static const JsonValue* findNode(const JsonValue& node, double id);
    static const JsonValue* findFocused(const JsonValue& node);
    static const JsonValue* findXWindow(const JsonValue& node, double xWindow);
    bool focusedIs(ForeignId window);

    BackendDesktop& xwayland_;
    std::unique_ptr<SwayIpc> ipc_;
    std::function<KeyTyper*()> keyboard_;
    ForeignId pendingWindow_ = 0;
    std::vector<KeyStroke> pending_;
    x11::TypedKeys keys_;
    std::string why_;
    // Whether the last typing went to a native window, and what it found.
    bool lastNative_ = false;
    int shortcutModifiers_ = -1;
    Typing native_ = Typing::Allowed;
};

}  // namespace platform::wayland
