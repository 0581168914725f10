// A Wayland desktop: our own windows stay X windows, shown through Xwayland
// by the X11 display this wraps, while the hot key, other programs' windows
// and the typing into them go through the desktop. On sway (wlroots): its IPC
// socket for bindings, the window tree and activation, and a keyboard of our
// own for typing; the clipboard through wlroots' data control, which Xwayland
// shares with X programs. Elsewhere (KDE Plasma): the desktop's portals, the
// GlobalShortcuts one for the hot key and the RemoteDesktop one for typing;
// On GNOME, which has no shortcuts portal, the hot key is a custom shortcut
// running our hook tool with --pressed, which wakes the resident hook over
// the peer channel; typing through the RemoteDesktop portal as on KDE.
// The clipboard stays Xwayland's there, which the desktop shares.
#pragma once

#include "../backend.h"
#include "portal_bus.h"
#include "gnome_shortcut.h"
#include "portal_shortcuts.h"
#include "shortcut_peers.h"
#include "sway_key_grabs.h"
#include "key_typer.h"
#include "wayland_clipboard.h"
#include "wayland_desktop.h"

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace platform::wayland {

class WaylandSession : public Backend {
public:
    // Takes over the X11 display `x` (Xwayland's); null, with the reason and
    // `x` left as it was, when sway's socket cannot be reached.
    static std::unique_ptr<WaylandSession> openSway(std::unique_ptr<Backend>& x, std::string& why);
    // The same through the desktop's portals; null when the session bus or
    // the GlobalShortcuts portal is missing. `tokenFile` keeps the typing's
    // restore token (empty: the user's config folder).
    static std::unique_ptr<WaylandSession> openPortal(std::unique_ptr<Backend>& x, std::string& why,
                                                      const std::string& tokenFile = {});
    // GNOME: the hot key a custom shortcut running `command`; typing through
    // the RemoteDesktop portal when the session bus has one. Null when the
    // desktop keeps no custom shortcuts.
    static std::unique_ptr<WaylandSession> openGnome(std::unique_ptr<Backend>& x, std::string& why,
                                                     std::vector<std::string> command,
                                                     const std::string& tokenFile = {});
    ~WaylandSession() override;

    const char* name() const override { return gnomeGrabs_ ? "gnome" : bus_ ? "portal" : "sway"; }
    bool seen() const override { return x_->seen(); }
    SIZE screenSize() const override { return x_->screenSize(); }
    SurfaceId createSurface(const RECT& where, const SurfaceHints& hints) override;
    void configureSurface(SurfaceId id, const RECT& where, bool visible) override;
    void setSurfaceTitle(SurfaceId id, const std::string& title) override { x_->setSurfaceTitle(id, title); }
    void destroySurface(SurfaceId id) override;
    void restack(const std::vector<SurfaceId>& frontToBack) override { x_->restack(frontToBack); }
    void present(SurfaceId id, const PixelView& frame, const RECT& damaged) override {
        x_->present(id, frame, damaged);
    }
    void setFocusOnShow(SurfaceId id, bool takesFocus) override { x_->setFocusOnShow(id, takesFocus); }
    void activateSurface(SurfaceId id, unsigned long time) override;
    ForeignId desktopIdOf(SurfaceId id) const override { return x_->desktopIdOf(id); }
    bool waitEvent(BackendEvent& out, int timeoutMs, const std::vector<int>& wakeFds) override;
    bool inputCanCome() const override { return x_->inputCanCome(); }
    DWORD now() const override { return x_->now(); }
    void setUserTime(unsigned long time) override { x_->setUserTime(time); }
    void setCursor(CursorShape shape) override { x_->setCursor(shape); }
    void beep() override { x_->beep(); }
    BackendClipboard& clipboard() override;
    BackendDesktop& desktop() override { return *desktop_; }
    BackendKeyGrabs& keyGrabs() override { return *grabs_; }
    BackendPeers* peers(std::string& why) override;
    std::vector<std::string> sameDesktopEnvironment() const override;
    void setLostHandler(std::function<void()> handler) override { x_->setLostHandler(std::move(handler)); }

private:
    explicit WaylandSession(std::unique_ptr<Backend> x) : x_(std::move(x)) {}
    KeyTyper* keyboard();
    // Asks sway again for each shown window not yet where it asked to be.
    void placeShown();
    bool placing() const;

    // On sway: where each of our shown windows asked to be, and whether
    // sway has put it there (a drop-down list is X's own to place).
    struct Placing {
        RECT where{};
        bool done = false;
        std::chrono::steady_clock::time_point giveUp;
    };
    std::map<SurfaceId, Placing> placing_;
    std::set<SurfaceId> dropDowns_;

    std::unique_ptr<Backend> x_;
    std::unique_ptr<PortalBus> bus_;  // the portals' route only
    std::string tokenFile_;
    std::unique_ptr<WaylandDesktop> desktop_;
    std::unique_ptr<SwayKeyGrabs> swayGrabs_;
    std::unique_ptr<PortalShortcuts> portalGrabs_;
    std::unique_ptr<GnomeShortcut> gnomeGrabs_;
    std::unique_ptr<ShortcutPeers> peers_;
    BackendKeyGrabs* grabs_ = nullptr;
    std::unique_ptr<KeyTyper> keyboard_;
    bool keyboardRefused_ = false;
    std::unique_ptr<WaylandClipboard> clipboard_;
    bool clipboardRefused_ = false;
};

}  // namespace platform::wayland
