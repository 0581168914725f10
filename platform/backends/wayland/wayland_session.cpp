#include "wayland_session.h"

#include "portal_keyboard.h"
#include "virtual_keyboard.h"

#include "../../win16_keys.h"

#include <poll.h>

#include <cstdlib>

namespace platform::wayland {

namespace {

// How long sway is asked to place a shown window, and how often meanwhile.
constexpr int kPlaceForMs = 2000;
constexpr int kPlacePollMs = 20;

}  // namespace

std::unique_ptr<WaylandSession> WaylandSession::openSway(std::unique_ptr<Backend>& x, std::string& why) {
    const std::string path = SwayIpc::socketPath();
    auto queries = SwayIpc::open(path, why);
    if (!queries) return nullptr;
    auto events = SwayIpc::open(path, why);
    if (!events) return nullptr;
    std::unique_ptr<WaylandSession> s(new WaylandSession(std::move(x)));
    WaylandSession* self = s.get();
    s->desktop_ = std::make_unique<WaylandDesktop>(s->x_->desktop(), std::move(queries), [self] { return self->keyboard(); });
    s->swayGrabs_ = std::make_unique<SwayKeyGrabs>(std::move(events), [self](WORD vk, unsigned modifiers) {
        ForeignId target = self->desktop_->focused();
        if (!target) return;
        for (WORD mod : {VK_SHIFT, VK_CONTROL, VK_MENU})
            if (modifiers & (mod == VK_SHIFT ? BackendKeyGrabs::Shift : mod == VK_CONTROL ? BackendKeyGrabs::Control
                                                                                          : BackendKeyGrabs::Alt))
                self->desktop_->deliver(target, DeliveredMessage{WM_KEYDOWN, mod, 0, false});
        self->desktop_->deliver(target, DeliveredMessage{WM_KEYDOWN, vk, 0, false});
        self->desktop_->deliver(target, DeliveredMessage{WM_KEYUP, vk, 0, false});
        self->desktop_->flush();
    });
    s->grabs_ = s->swayGrabs_.get();
    return s;
}

std::unique_ptr<WaylandSession> WaylandSession::openPortal(std::unique_ptr<Backend>& x, std::string& why,
                                                           const std::string& tokenFile) {
    auto bus = PortalBus::open(why);
    if (!bus) return nullptr;
    if (bus->version(PortalShortcuts::kInterface) == 0) {
        why = "the desktop offers no GlobalShortcuts portal";
        return nullptr;
    }
    std::unique_ptr<WaylandSession> s(new WaylandSession(std::move(x)));
    WaylandSession* self = s.get();
    s->bus_ = std::move(bus);
    s->tokenFile_ = tokenFile.empty() ? PortalKeyboard::defaultTokenFile() : tokenFile;
    s->desktop_ = std::make_unique<WaylandDesktop>(s->x_->desktop(), nullptr, [self] { return self->keyboard(); });
    s->portalGrabs_ = std::make_unique<PortalShortcuts>(*s->bus_);
    s->bus_->setHandler([self](const PortalBus::Signal& signal) { self->portalGrabs_->handle(signal); });
    s->portalGrabs_->setHolding([self](int modifiers) { self->desktop_->holdForShortcut(modifiers); });
    s->grabs_ = s->portalGrabs_.get();
    return s;
}

std::unique_ptr<WaylandSession> WaylandSession::openGnome(std::unique_ptr<Backend>& x, std::string& why,
                                                          std::vector<std::string> command,
                                                          const std::string& tokenFile) {
    if (!GnomeShortcut::available()) {
        why = "the desktop offers neither a GlobalShortcuts portal nor GNOME's custom shortcuts";
        return nullptr;
    }
    std::unique_ptr<WaylandSession> s(new WaylandSession(std::move(x)));
    WaylandSession* self = s.get();
    std::string noBus;
    // Without a bus the hot key still works; the typing is then refused, and said so.
    s->bus_ = PortalBus::open(noBus);
    s->tokenFile_ = tokenFile.empty() ? PortalKeyboard::defaultTokenFile() : tokenFile;
    s->desktop_ = std::make_unique<WaylandDesktop>(s->x_->desktop(), nullptr, [self] { return self->keyboard(); });
    s->gnomeGrabs_ = std::make_unique<GnomeShortcut>(std::move(command));
    s->gnomeGrabs_->setHolding([self](int modifiers) { self->desktop_->holdForShortcut(modifiers); });
    s->grabs_ = s->gnomeGrabs_.get();
    return s;
}

BackendPeers* WaylandSession::peers(std::string& why) {
    BackendPeers* inner = x_->peers(why);
    if (!inner || !gnomeGrabs_) return inner;
    if (!peers_) {
        peers_ = std::make_unique<ShortcutPeers>(*inner, [this] {
            gnomeGrabs_->pressed();
            desktop_->flush();
        });
    }
    return peers_.get();
}

WaylandSession::~WaylandSession() {
    desktop_->flush();
    swayGrabs_.reset();
    portalGrabs_.reset();
    gnomeGrabs_.reset();
    keyboard_.reset();
    clipboard_.reset();
}

BackendClipboard& WaylandSession::clipboard() {
    if (!clipboard_ && !clipboardRefused_) {
        std::string why;
        clipboard_ = WaylandClipboard::open(why);
        clipboardRefused_ = !clipboard_;
    }
    return clipboard_ ? static_cast<BackendClipboard&>(*clipboard_) : x_->clipboard();
}

KeyTyper* WaylandSession::keyboard() {
    if (!keyboard_ && !keyboardRefused_) {
        std::string why;
        if (bus_) keyboard_ = PortalKeyboard::open(*bus_, tokenFile_, why);
        else keyboard_ = VirtualKeyboard::open(why);
        keyboardRefused_ = !keyboard_;
    }
    return keyboard_.get();
}

SurfaceId WaylandSession::createSurface(const RECT& where, const SurfaceHints& hints) {
    SurfaceId id = x_->createSurface(where, hints);
    if (id && hints.dropDown) dropDowns_.insert(id);
    return id;
}

void WaylandSession::configureSurface(SurfaceId id, const RECT& where, bool visible) {
    x_->configureSurface(id, where, visible);
    if (!swayGrabs_ || dropDowns_.count(id)) return;
    if (!visible || where.right <= where.left || where.bottom <= where.top) {
        placing_.erase(id);
        return;
    }
    auto it = placing_.find(id);
    if (it != placing_.end() && !it->second.done && it->second.where == where) return;
    // Sway sees the window once X has passed it on: asked after the next flush, for a while. A place
    // already reached is looked at again, as X may have been asked to move the window there again.
    placing_[id] = Placing{where, false, std::chrono::steady_clock::now() + std::chrono::milliseconds(kPlaceForMs)};
}

void WaylandSession::destroySurface(SurfaceId id) {
    placing_.erase(id);
    dropDowns_.erase(id);
    x_->destroySurface(id);
}

void WaylandSession::placeShown() {
    const auto now = std::chrono::steady_clock::now();
    for (auto& [id, p] : placing_) {
        if (p.done || now > p.giveUp) continue;
        if (ForeignId w = x_->desktopIdOf(id)) p.done = desktop_->placeXWindow(w, p.where);
    }
}

bool WaylandSession::placing() const {
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [id, p] : placing_)
        if (!p.done && now <= p.giveUp) return true;
    return false;
}

void WaylandSession::activateSurface(SurfaceId id, unsigned long time) {
    x_->activateSurface(id, time);
    // Sway marks an X window that asks for the keyboard as urgent rather than
    // giving it; the user's hot key asked for it, so we ask sway too.
    if (ForeignId w = x_->desktopIdOf(id)) desktop_->focusXWindow(w);
}

bool WaylandSession::waitEvent(BackendEvent& out, int timeoutMs, const std::vector<int>& wakeFds) {
    desktop_->flush();
    if (swayGrabs_ && swayGrabs_->eventsWaiting()) {
        // Read off the socket already: no wait would ever wake for them.
        swayGrabs_->dispatch();
        desktop_->flush();
        return false;
    }
    std::vector<int> fds = wakeFds;
    const int grabFd = swayGrabs_ ? swayGrabs_->fd() : bus_ ? bus_->fd() : -1;
    if (grabFd >= 0) fds.push_back(grabFd);
    const int clipboardFd = clipboard_ ? clipboard_->fd() : -1;
    if (clipboardFd >= 0) {
        clipboard_->dispatch();
        fds.push_back(clipboardFd);
    }
    // A window sway has not placed yet is looked at again soon.
    const bool waitingPlace = placing();
    if (waitingPlace && (timeoutMs < 0 || timeoutMs > kPlacePollMs)) timeoutMs = kPlacePollMs;
    bool got = x_->waitEvent(out, timeoutMs, fds);
    if (got && out.kind == BackendEvent::Kind::Placed) {
        // Where sway tiles or centres a window before it is put where it
        // asked to be is sway's passing choice, not the user's move.
        auto it = placing_.find(out.surface);
        if (it != placing_.end() && !it->second.done && std::chrono::steady_clock::now() <= it->second.giveUp)
            got = false;
    }
    if (waitingPlace) placeShown();
    // Another program asking for our clipboard's text is answered whatever woke us.
    if (clipboard_) clipboard_->dispatch();
    if (got) return true;
    if (grabFd >= 0) {
        pollfd p{grabFd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            // The hook decides at once, and what it typed goes out before we wait again.
            if (swayGrabs_) swayGrabs_->dispatch();
            else if (bus_) bus_->dispatch();
            desktop_->flush();
        }
    }
    return false;
}

std::vector<std::string> WaylandSession::sameDesktopEnvironment() const {
    std::vector<std::string> env = x_->sameDesktopEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
}

}  // namespace platform::wayland
