// Our peer channel as a desktop part sees it where the desktop runs a command
// of ours for the hot key (GNOME's custom shortcuts): the message that command
// posts goes to the key grabs, never to a window; everything else passes.
#pragma once

#include "../backend.h"

#include <functional>

namespace platform::wayland {

class ShortcutPeers : public BackendPeers {
public:
    ShortcutPeers(BackendPeers& inner, std::function<void()> pressed) : inner_(inner), pressed_(std::move(pressed)) {}

    void attach(Finder finder, Receiver receiver, UserTimeTaker taker) override;
    bool find(const char* className, const char* caption, PeerAddress& out) override {
        return inner_.find(className, caption, out);
    }
    bool post(const PeerAddress& to, UINT message, WPARAM w, LPARAM l, unsigned long userTime) override {
        return inner_.post(to, message, w, l, userTime);
    }
    bool send(const PeerAddress& to, UINT message, WPARAM w, LPARAM l, LRESULT& result, int timeoutMs) override {
        return inner_.send(to, message, w, l, result, timeoutMs);
    }

private:
    BackendPeers& inner_;
    std::function<void()> pressed_;
};

}  // namespace platform::wayland
