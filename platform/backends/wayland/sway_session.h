// A sway (wlroots) desktop: our own windows stay X windows, shown through
// Xwayland by the X11 display this wraps, while the hot key, other
// programs' windows and the typing into them go through sway: its IPC
// socket for bindings, the window tree and activation, and a keyboard of our
// own for typing; the clipboard through wlroots' data control, which
// Xwayland shares with X programs.
#pragma once

#include "../backend.h"
#include "sway_key_grabs.h"
#include "virtual_keyboard.h"
#include "wayland_clipboard.h"
#include "wayland_desktop.h"

#include <memory>
#include <string>

namespace platform::wayland {

class SwaySession : public Backend {
public:
    // Takes over the X11 display `x` (Xwayland's); null, with the reason and
    // `x` left as it was, when sway's socket cannot be reached.
    static std::unique_ptr<SwaySession> open(std::unique_ptr<Backend>& x, std::string& why);
    ~SwaySession() override;

    const char* name() const override { return "sway"; }
    bool seen() const override { return x_->seen(); }
    SIZE screenSize() const override { return x_->screenSize(); }
    SurfaceId createSurface(const RECT& where, const SurfaceHints& hints) override {
        return x_->createSurface(where, hints);
    }
    void configureSurface(SurfaceId id, const RECT& where, bool visible) override {
        x_->configureSurface(id, where, visible);
    }
    void setSurfaceTitle(SurfaceId id, const std::string& title) override { x_->setSurfaceTitle(id, title); }
    void destroySurface(SurfaceId id) override { x_->destroySurface(id); }
    void restack(const std::vector<SurfaceId>& frontToBack) override { x_->restack(frontToBack); }
    void present(SurfaceId id, const PixelView& frame, const RECT& damaged) override {
        x_->present(id, frame, damaged);
    }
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
    BackendPeers* peers(std::string& why) override { return x_->peers(why); }
    std::vector<std::string> sameDesktopEnvironment() const override;
    void setLostHandler(std::function<void()> handler) override { x_->setLostHandler(std::move(handler)); }

private:
    explicit SwaySession(std::unique_ptr<Backend> x) : x_(std::move(x)) {}
    VirtualKeyboard* keyboard();

    std::unique_ptr<Backend> x_;
    std::unique_ptr<WaylandDesktop> desktop_;
    std::unique_ptr<SwayKeyGrabs> grabs_;
    std::unique_ptr<VirtualKeyboard> keyboard_;
    bool keyboardRefused_ = false;
    std::unique_ptr<WaylandClipboard> clipboard_;
    bool clipboardRefused_ = false;
};

}  // namespace platform::wayland
