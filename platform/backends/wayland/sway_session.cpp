#include "sway_session.h"

#include "../../win16_keys.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>

namespace platform::wayland {

std::unique_ptr<SwaySession> SwaySession::open(std::unique_ptr<Backend>& x, std::string& why) {
    const std::string path = SwayIpc::socketPath();
    auto queries = SwayIpc::open(path, why);
    if (!queries) return nullptr;
    auto events = SwayIpc::open(path, why);
    if (!events) return nullptr;
    std::unique_ptr<SwaySession> s(new SwaySession(std::move(x)));
    SwaySession* self = s.get();
    s->desktop_ = std::make_unique<WaylandDesktop>(s->x_->desktop(), std::move(queries), [self] { return self->keyboard(); });
    s->grabs_ = std::make_unique<SwayKeyGrabs>(std::move(events), [self](WORD vk, unsigned modifiers) {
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
    return s;
}

SwaySession::~SwaySession() {
    desktop_->flush();
    grabs_.reset();
    clipboard_.reset();
}

BackendClipboard& SwaySession::clipboard() {
    if (!clipboard_ && !clipboardRefused_) {
        std::string why;
        clipboard_ = WaylandClipboard::open(why);
        clipboardRefused_ = !clipboard_;
    }
    return clipboard_ ? static_cast<BackendClipboard&>(*clipboard_) : x_->clipboard();
}

VirtualKeyboard* SwaySession::keyboard() {
    if (!keyboard_ && !keyboardRefused_) {
        std::string why;
        keyboard_ = VirtualKeyboard::open(why);
        keyboardRefused_ = !keyboard_;
    }
    return keyboard_.get();
}

void SwaySession::activateSurface(SurfaceId id, unsigned long time) {
    x_->activateSurface(id, time);
    // Sway marks an X window that asks for the keyboard as urgent rather than
    // giving it; the user's hot key asked for it, so we ask sway too.
    if (ForeignId w = x_->desktopIdOf(id)) desktop_->focusXWindow(w);
}

bool SwaySession::waitEvent(BackendEvent& out, int timeoutMs, const std::vector<int>& wakeFds) {
    desktop_->flush();
    if (grabs_->eventsWaiting()) {
        // Read off the socket already: no wait would ever wake for them.
        grabs_->dispatch();
        desktop_->flush();
        return false;
    }
    std::vector<int> fds = wakeFds;
    const int grabFd = grabs_->fd();
    if (grabFd >= 0) fds.push_back(grabFd);
    const int clipboardFd = clipboard_ ? clipboard_->fd() : -1;
    if (clipboardFd >= 0) {
        clipboard_->dispatch();
        fds.push_back(clipboardFd);
    }
    const bool got = x_->waitEvent(out, timeoutMs, fds);
    // Another program asking for our clipboard's text is answered whatever woke us.
    if (clipboard_) clipboard_->dispatch();
    if (got) return true;
    if (grabFd >= 0) {
        pollfd p{grabFd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            // The hook decides at once, and what it typed goes out before we wait again.
            grabs_->dispatch();
            desktop_->flush();
        }
    }
    return false;
}

std::vector<std::string> SwaySession::sameDesktopEnvironment() const {
    std::vector<std::string> env = x_->sameDesktopEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "SWAYSOCK"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
}

}  // namespace platform::wayland
