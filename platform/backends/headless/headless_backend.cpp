/*
 * Keeps a desktop in memory: a map holds each surface's place, hints and pixel copy, and a
 * front-to-back list of the same ids gives the stacking. Pixels are presented into a surface and
 * can be read back from it alone or from the composed screen. Input comes from a queue, and waits
 * with a limit advance a virtual clock by their full length. An unknown id leaves the surfaces as
 * they are.
 */
#include "headless_backend.h"

#include <poll.h>

#include <algorithm>

namespace platform {

// The desktop behind every window: the platform's default background colour.
static constexpr gdi::Pixel desktopPixel = 0x008080;

HeadlessBackend::HeadlessBackend(SIZE screen) : screen_(screen) {
    if (screen_.cx <= 0) screen_.cx = 640;
    if (screen_.cy <= 0) screen_.cy = 480;
}

SurfaceId HeadlessBackend::createSurface(const RECT& where, const SurfaceHints& hints) {
    SurfaceId id = ++next_;
    Shown& s = surfaces_[id];
    s.where = where;
    s.hints = hints;
    // An inverted rectangle gives an empty surface rather than a negative size: left 10 and right
    // 5 make width 0. New pixels are white.
    s.pixels = gdi::Surface(std::max(0, where.right - where.left), std::max(0, where.bottom - where.top), 0xFFFFFF);
    order_.insert(order_.begin(), id);
    return id;
}

void HeadlessBackend::activateSurface(SurfaceId id, unsigned long time) {
    if (!surfaces_.count(id)) return;
    surfaceActivations_.emplace_back(id, time);
    desktop_.setFocused(0);  // the keyboard leaves the simulated programs for ours
}

void HeadlessBackend::configureSurface(SurfaceId id, const RECT& where, bool visible) {
    // Counted before the lookup, so calls with an unknown id are included.
    ++configureCalls_;
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return;
    it->second.where = where;
    it->second.visible = visible;
    it->second.pixels.resize(std::max(0, where.right - where.left), std::max(0, where.bottom - where.top), 0xFFFFFF);
}

// Plays the user moving or sizing a window. Unlike configureSurface it queues a Placed event,
// since the program did not ask for this change.
void HeadlessBackend::placeByUser(SurfaceId id, const RECT& where) {
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return;
    it->second.where = where;
    it->second.pixels.resize(std::max(0, where.right - where.left), std::max(0, where.bottom - where.top), 0xFFFFFF);
    BackendEvent e;
    e.kind = BackendEvent::Kind::Placed;
    e.surface = id;
    e.where = where;
    events_.push_back(e);
}

RECT HeadlessBackend::surfaceRect(SurfaceId id) const {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? RECT{} : it->second.where;
}

void HeadlessBackend::setSurfaceTitle(SurfaceId id, const std::string& title) {
    auto it = surfaces_.find(id);
    if (it != surfaces_.end()) it->second.hints.title = title;
}

const SurfaceHints* HeadlessBackend::hints(SurfaceId id) const {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : &it->second.hints;
}

void HeadlessBackend::destroySurface(SurfaceId id) {
    // Both containers must lose the id together, because compose looks up each listed id with
    // at(), which throws on a missing one.
    surfaces_.erase(id);
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
}

void HeadlessBackend::restack(const std::vector<SurfaceId>& frontToBack) {
    // The named surfaces come first and the others keep their order behind them: with 1, 2, 3 on
    // screen, restacking {3} gives 3, 1, 2. Ids without a surface are left out.
    std::vector<SurfaceId> order;
    for (SurfaceId id : frontToBack)
        if (surfaces_.count(id)) order.push_back(id);
    for (SurfaceId id : order_)
        if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
    order_ = order;
}

void HeadlessBackend::present(SurfaceId id, const PixelView& frame, const RECT& damaged) {
    auto it = surfaces_.find(id);
    if (it == surfaces_.end() || !frame.pixels) return;
    gdi::Surface& shown = it->second.pixels;
    // Damage is clipped to both the frame and the stored pixels: columns -5 to 50 with a frame 40
    // wide and a surface 30 wide become 0 to 30.
    int left = std::max({damaged.left, 0});
    int top = std::max({damaged.top, 0});
    int right = std::min({damaged.right, frame.width, shown.width()});
    int bottom = std::min({damaged.bottom, frame.height, shown.height()});
    // std::copy needs its range in order, so an empty width must leave here; an empty height just
    // skips the loop.
    if (right <= left) return;
    for (int y = top; y < bottom; ++y) {
        // Rows are stride pixels apart, which may be more than the width.
        const std::uint32_t* from = frame.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.stride);
        std::copy(from + left, from + right, shown.row(y) + left);
    }
}

bool HeadlessBackend::waitEvent(BackendEvent& out, int timeoutMs, const std::vector<int>& wakeFds) {
    if (!events_.empty()) {
        out = events_.front();
        events_.pop_front();
        return true;
    }
    // A zero timeout only looks at the queue and leaves the clock alone.
    if (timeoutMs == 0) return false;
    if (wakeFds.empty()) {
        // Nothing can arrive: a wait with a limit passes at once on the
        // virtual clock; one without a limit waits for ever, as it would on
        // a display nobody uses.
        if (timeoutMs > 0) {
            clock_ += static_cast<DWORD>(timeoutMs);
            return false;
        }
        for (;;) ::poll(nullptr, 0, -1);
    }
    // Something real may end (a started program): look for it, but let
    // the virtual clock, not the wall clock, decide when timers are due.
    std::vector<pollfd> fds;
    for (int fd : wakeFds) fds.push_back(pollfd{fd, POLLIN, 0});
    // A 500 ms wait spends at most about 10 ms of real time in poll, yet moves the virtual clock
    // by the whole 500 if no descriptor is ready. A negative timeout blocks in poll instead and
    // never moves the clock.
    int slice = timeoutMs < 0 ? -1 : std::min(timeoutMs, 10);
    int ready = ::poll(fds.data(), fds.size(), slice);
    if (ready <= 0 && timeoutMs > 0) clock_ += static_cast<DWORD>(timeoutMs);
    return false;
}

void HeadlessBackend::compose(gdi::Surface& screen) const {
    screen = gdi::Surface(screen_.cx, screen_.cy, desktopPixel);
    // Drawn from back to front, so that nearer surfaces cover those behind them.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const Shown& s = surfaces_.at(*it);
        if (!s.visible) continue;
        screen.copyFrom(s.pixels, s.pixels.bounds(), s.where.left, s.where.top);
    }
}

// The pointer leads into the surface's own entry and must not be used after destroySurface; an
// unknown id gives null.
const gdi::Surface* HeadlessBackend::shownPixels(SurfaceId id) const {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : &it->second.pixels;
}

}  // namespace platform
