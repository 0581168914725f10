// A display in memory: a virtual screen composited from the top-level
// surfaces in stacking order, input fed by a test driver, and a clock that
// moves only when asked (or when a wait would otherwise block), so timer
// behaviour is the same on every machine.
#pragma once

#include "../../gdi/surface.h"
#include "../backend.h"
#include "headless_clipboard.h"
#include "headless_desktop.h"
#include "headless_key_grabs.h"
#include "headless_peers.h"

#include <deque>
#include <map>

namespace platform {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(SIZE screen = SIZE{640, 480});

    const char* name() const override { return "headless"; }
    bool seen() const override { return false; }
    std::vector<std::string> sameDesktopEnvironment() const override { return {}; }
    SIZE screenSize() const override { return screen_; }
    double desktopDpi() const override { return dpi_; }
    // What the simulated desktop announces; read when the display is installed.
    void setDesktopDpi(double dpi) { dpi_ = dpi; }
    SurfaceId createSurface(const RECT& where, const SurfaceHints& hints) override;
    void configureSurface(SurfaceId id, const RECT& where, bool visible) override;
    void setSurfaceTitle(SurfaceId id, const std::string& title) override;
    void destroySurface(SurfaceId id) override;
    void restack(const std::vector<SurfaceId>& frontToBack) override;
    void present(SurfaceId id, const PixelView& frame, const RECT& damaged) override;
    void activateSurface(SurfaceId id, unsigned long time) override;
    // Our surfaces stand apart from the simulated programs' windows.
    ForeignId desktopIdOf(SurfaceId) const override { return 0; }
    bool waitEvent(BackendEvent& out, int timeoutMs, const std::vector<int>& wakeFds) override;
    bool inputCanCome() const override { return hasEvents(); }
    void setUserTime(unsigned long time) override { userTime_ = time; }
    DWORD now() const override { return clock_; }
    void setCursor(CursorShape shape) override { cursor_ = shape; }
    void beep() override { ++beeps_; }
    BackendClipboard& clipboard() override { return clipboard_; }
    BackendDesktop& desktop() override { return desktop_; }
    BackendKeyGrabs& keyGrabs() override { return keyGrabs_; }
    BackendPeers* peers(std::string& why) override {
        why.clear();
        return &peers_;
    }

    // Driver side.
    void pushEvent(const BackendEvent& event) { events_.push_back(event); }
    bool hasEvents() const { return !events_.empty(); }
    void advanceClock(DWORD ms) { clock_ += ms; }
    // The user moves or sizes a surface as a window manager lets them: it is
    // shown there at once and USER is told by a Placed event.
    void placeByUser(SurfaceId id, const RECT& where);
    // Where a surface is shown (empty for an unknown one), and how often USER has placed or shown surfaces.
    RECT surfaceRect(SurfaceId id) const;
    int configureCalls() const { return configureCalls_; }
    // The screen as a viewer would see it: the desktop colour, then every
    // visible surface from the back to the front.
    void compose(gdi::Surface& screen) const;
    // What was last presented of a surface (null for an unknown one).
    const gdi::Surface* shownPixels(SurfaceId id) const;
    // The hints a surface was made with, its title kept current (null for an unknown one).
    const SurfaceHints* hints(SurfaceId id) const;
    CursorShape cursor() const { return cursor_; }
    int beeps() const { return beeps_; }
    HeadlessClipboard& headlessClipboard() { return clipboard_; }
    HeadlessDesktop& headlessDesktop() { return desktop_; }
    HeadlessKeyGrabs& headlessKeyGrabs() { return keyGrabs_; }
    HeadlessPeers& headlessPeers() { return peers_; }
    unsigned long userTime() const { return userTime_; }
    // Each surface brought forward with the keyboard, with the time asked.
    const std::vector<std::pair<SurfaceId, unsigned long>>& surfaceActivations() const { return surfaceActivations_; }
    std::size_t surfaceCount() const { return surfaces_.size(); }

private:
    double dpi_ = 0;
    struct Shown {
        RECT where{};
        bool visible = false;
        gdi::Surface pixels;
        SurfaceHints hints;
    };
    SIZE screen_;
    std::map<SurfaceId, Shown> surfaces_;
    std::vector<SurfaceId> order_;  // front first
    SurfaceId next_ = 0;
    std::deque<BackendEvent> events_;
    DWORD clock_ = 0;
    CursorShape cursor_ = CursorShape::Arrow;
    int beeps_ = 0;
    HeadlessClipboard clipboard_;
    HeadlessDesktop desktop_;
    HeadlessKeyGrabs keyGrabs_{desktop_};
    HeadlessPeers peers_;
    unsigned long userTime_ = 0;
    int configureCalls_ = 0;
    std::vector<std::pair<SurfaceId, unsigned long>> surfaceActivations_;
};

}  // namespace platform
