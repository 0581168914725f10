/*
 * Offers our text as the desktop's clipboard, and reads what other programs offer, without needing
 * a window. The desktop announces an offer, then its types, then which offer is the selection, so
 * the callbacks gather types per offer before one becomes current. While source_ is set the
 * clipboard is ours and requests for it are answered in send(), which runs only when events are
 * dispatched; the owner must therefore call dispatch() often. If we still own the clipboard at the
 * end, a forked process goes on serving it.
 */
#include "wayland_clipboard.h"

#include "../x11/x11_clipboard.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace platform::wayland {

namespace {

using Text = x11::X11Clipboard;  // the conversions between the platform's text and UTF-8

// What we offer, and what we take, best first.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING"};

// A steady clock, so the deadlines below hold when the time of day is changed.
long nowMs() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool isTextType(const char* type) {
    for (const char* t : kTextTypes)
        if (std::strcmp(t, type) == 0) return true;
    return false;
}

}  // namespace

void WaylandClipboard::global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                              std::uint32_t version) {
    auto* self = static_cast<WaylandClipboard*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
        self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        // Version 2 adds the primary selection, and binding more than the desktop announces is a
        // protocol error: 1 stays 1, 3 becomes 2. selectedText() depends on the number kept here.
        self->managerVersion_ = version < 2 ? version : 2;
        self->manager_ = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, self->managerVersion_));
    }
}

// The types follow in events of their own, so the listener must be set before this callback
// returns. The empty entry makes an offer known even if no type comes.
void WaylandClipboard::dataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    static const zwlr_data_control_offer_v1_listener listener{offered};
    auto* self = static_cast<WaylandClipboard*>(data);
    self->offers_[offer];
    zwlr_data_control_offer_v1_add_listener(offer, &listener, self);
}

void WaylandClipboard::offered(void* data, zwlr_data_control_offer_v1* offer, const char* mimeType) {
    static_cast<WaylandClipboard*>(data)->offers_[offer].push_back(mimeType);
}

// The offer is null when the clipboard is empty. The offer replaced is freed here, unless the
// primary selection still refers to it.
void WaylandClipboard::selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    auto* self = static_cast<WaylandClipboard*>(data);
    if (self->selection_ && self->selection_ != self->primary_) {
        self->offers_.erase(self->selection_);
        zwlr_data_control_offer_v1_destroy(self->selection_);
    }
    self->selection_ = offer;
}

void WaylandClipboard::primarySelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    auto* self = static_cast<WaylandClipboard*>(data);
    if (self->primary_ && self->primary_ != self->selection_) {
        self->offers_.erase(self->primary_);
        zwlr_data_control_offer_v1_destroy(self->primary_);
    }
    self->primary_ = offer;
}

void WaylandClipboard::finished(void* data, zwlr_data_control_device_v1*) {
    // The seat went: nothing more comes through this device.
    auto* self = static_cast<WaylandClipboard*>(data);
    zwlr_data_control_device_v1_destroy(self->device_);
    // From now on setText() does nothing, and the destructor frees the source instead of leaving a
    // keeper.
    self->device_ = nullptr;
}

// Writes text_ to the reader's pipe. The descriptor is ours and is closed in every case, also for
// a type we never offered, where the reader just sees an empty result.
void WaylandClipboard::send(void* data, zwlr_data_control_source_v1*, const char* mimeType, int fd) {
    auto* self = static_cast<WaylandClipboard*>(data);
    if (isTextType(mimeType)) {
        // A reader that stops reading must not stop us: the rest is dropped.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        std::size_t sent = 0;
        // One second for the whole text, however often the reader stalls; a full pipe is waited on
        // in steps of at most 100 ms.
        long until = nowMs() + 1000;
        while (sent < self->text_.size() && nowMs() < until) {
            ssize_t n = ::write(fd, self->text_.data() + sent, self->text_.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                break;
            } else {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
            }
        }
        ++self->served_;
    }
    ::close(fd);
}

// Another program has set the clipboard. Clearing source_ makes text() ask the desktop again, and
// ends the keeper's loop in handOverToKeeper().
void WaylandClipboard::cancelled(void* data, zwlr_data_control_source_v1* source) {
    auto* self = static_cast<WaylandClipboard*>(data);
    zwlr_data_control_source_v1_destroy(source);
    if (self->source_ == source) self->source_ = nullptr;
}

std::unique_ptr<WaylandClipboard> WaylandClipboard::open(std::string& why) {
    static const wl_registry_listener registryListener{global, globalRemove};
    // The order is that of the protocol's events: data_offer, selection, finished,
    // primary_selection.
    static const zwlr_data_control_device_v1_listener deviceListener{dataOffer, selection, finished,
                                                                      primarySelection};
    std::unique_ptr<WaylandClipboard> c(new WaylandClipboard);
    c->display_ = wl_display_connect(nullptr);
    if (!c->display_) {
        why = "cannot reach the Wayland display";
        return nullptr;
    }
    c->registry_ = wl_display_get_registry(c->display_);
    wl_registry_add_listener(c->registry_, &registryListener, c.get());
    // The globals are announced during this roundtrip; before it neither pointer can be set.
    if (wl_display_roundtrip(c->display_) < 0 || !c->seat_ || !c->manager_) {
        why = "the Wayland desktop offers no clipboard without a window";
        return nullptr;
    }
    c->device_ = zwlr_data_control_manager_v1_get_data_device(c->manager_, c->seat_);
    zwlr_data_control_device_v1_add_listener(c->device_, &deviceListener, c.get());
    // The current selection comes at once.
    if (wl_display_roundtrip(c->display_) < 0) {
        why = "the Wayland desktop refused its clipboard";
        return nullptr;
    }
    return c;
}

void WaylandClipboard::dropSource() {
    if (source_) zwlr_data_control_source_v1_destroy(source_);
    source_ = nullptr;
}

WaylandClipboard::~WaylandClipboard() {
    if (!display_) return;
    // A cancellation already waiting must be seen first, or we would leave a keeper for a
    // clipboard that is no longer ours.
    dispatch();
    if (source_ && device_) {
        handOverToKeeper();
        return;
    }
    dropSource();
    // The current selections are among these offers, so they are not destroyed separately.
    for (auto& [offer, types] : offers_) zwlr_data_control_offer_v1_destroy(offer);
    if (device_) zwlr_data_control_device_v1_destroy(device_);
    if (manager_) zwlr_data_control_manager_v1_destroy(manager_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

void WaylandClipboard::handOverToKeeper() {
    // Nothing may stay queued over the fork: both processes would have a copy of it and could send
    // it twice on the one socket.
    wl_display_flush(display_);
    pid_t pid = ::fork();
    if (pid == 0) {
        // The keeper: our text for whoever asks, until another program sets the clipboard or the desktop goes.
        ::setsid();
        // Each dispatch may run send() for a reader. The loop ends when cancelled() clears source_
        // or the connection fails, and _exit then skips the cleanup that belongs to the parent.
        while (source_ && wl_display_dispatch(display_) >= 0) {
        }
        ::_exit(0);
    }
    // The connection is the keeper's now: our copies go without a word to the desktop.
    for (auto& [offer, types] : offers_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(offer));
    // The protocol's own destroy calls would send requests over the shared socket and end the
    // source the keeper serves. wl_proxy_destroy frees only this process's memory.
    for (void* p : {static_cast<void*>(source_), static_cast<void*>(device_), static_cast<void*>(manager_),
                    static_cast<void*>(seat_), static_cast<void*>(registry_)})
        if (p) wl_proxy_destroy(static_cast<wl_proxy*>(p));
    wl_display_disconnect(display_);
}

int WaylandClipboard::fd() const { return wl_display_get_fd(display_); }

// Never waits for events: those already queued run first, and the socket is read only when poll
// finds data, since wl_display_dispatch would otherwise block. The flush sends what the callbacks
// asked for.
void WaylandClipboard::dispatch() {
    if (wl_display_dispatch_pending(display_) < 0) return;
    pollfd p{fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) wl_display_dispatch(display_);
    wl_display_flush(display_);
}

void WaylandClipboard::setText(const std::string& text) {
    if (!device_) return;
    dropSource();
    // Stored before the source is offered, as send() reads it at whatever moment a program asks.
    text_ = Text::latin1ToUtf8(Text::withoutCarriageReturns(text));
    served_ = 0;
    static const zwlr_data_control_source_v1_listener listener{send, cancelled};
    source_ = zwlr_data_control_manager_v1_create_data_source(manager_);
    zwlr_data_control_source_v1_add_listener(source_, &listener, this);
    // The types must be complete before set_selection; adding one afterwards is a protocol error.
    for (const char* type : kTextTypes) zwlr_data_control_source_v1_offer(source_, type);
    zwlr_data_control_device_v1_set_selection(device_, source_);
    // Our own offer comes back as the selection before anybody reads it.
    wl_display_roundtrip(display_);
}

bool WaylandClipboard::read(zwlr_data_control_offer_v1* offer, std::string& out, int timeoutMs,
                            std::size_t maxBytes) {
    auto it = offers_.find(offer);
    if (!offer || it == offers_.end()) return false;
    const char* type = nullptr;
    // Our order decides, not the other program's: offered STRING and then UTF8_STRING, we take
    // UTF8_STRING.
    for (const char* t : kTextTypes)
        for (const std::string& offeredType : it->second)
            if (!type && offeredType == t) type = t;
    if (!type) return false;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    // Our copy of the writing end must be closed once the request is queued, or the read below
    // would never see the end of the text.
    zwlr_data_control_offer_v1_receive(offer, type, pipe[1]);
    ::close(pipe[1]);
    wl_display_flush(display_);
    std::string raw;
    bool ended = false;
    // No Wayland events are handled while this waits, so the offer and its list of types cannot go
    // away under it.
    for (long until = nowMs() + timeoutMs; !ended && nowMs() < until;) {
        char buffer[4096];
        ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n > 0) {
            raw.append(buffer, static_cast<std::size_t>(n));
            // Past this limit the read fails instead of being cut. With maxBytes 100, 401 raw
            // bytes give false, while 150 plain ASCII letters are converted and then cut to 100.
            if (raw.size() > maxBytes * 4) break;  // UTF-8 of maxBytes characters at most
        } else if (n == 0) {
            ended = true;
        } else if (errno == EAGAIN || errno == EINTR) {
            pollfd p{pipe[0], POLLIN, 0};
            ::poll(&p, 1, 20);
        } else {
            break;
        }
    }
    ::close(pipe[0]);
    // A timeout or an error leaves out untouched; half a text is not handed on.
    if (!ended) return false;
    out = Text::withCarriageReturns(Text::utf8ToLatin1(raw));
    if (out.size() > maxBytes) out.resize(maxBytes);
    return true;
}

bool WaylandClipboard::text(std::string& out) {
    dispatch();
    // Our own text comes from memory. Asked for through the desktop it would wait on send(), which
    // cannot run while this thread is in read().
    if (source_) {
        out = Text::withCarriageReturns(Text::utf8ToLatin1(text_));
        return true;
    }
    // Brings in a selection set a moment ago, so that read() gets the newest offer.
    wl_display_roundtrip(display_);
    // An eighth of the largest size means no real limit, and still does not overflow when read()
    // multiplies it by 4.
    return read(selection_, out, 1000, std::string::npos / 8);
}

bool WaylandClipboard::selectedText(std::string& out, int timeoutMs, std::size_t maxBytes) {
    // Version 1 has no primary selection event, so primary_ would stay null.
    if (managerVersion_ < 2) return false;
    wl_display_roundtrip(display_);
    return read(primary_, out, timeoutMs, maxBytes);
}

}  // namespace platform::wayland
