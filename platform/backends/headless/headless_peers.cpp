/*
 * Plays the part of our other programs with a plain list of windows. Outgoing find, post and send
 * calls search that list and record what arrives, while postFromPeer runs the other way, through
 * the callbacks given to attach. A window is known by its socket and number together; the pid in
 * an address is not compared.
 */
#include "headless_peers.h"

#include <algorithm>
#include <strings.h>

namespace platform {

PeerAddress HeadlessPeers::addWindow(const std::string& className, const std::string& caption, pid_t pid) {
    Simulated w;
    w.address.pid = pid;
    w.address.socket = "headless-peer-" + std::to_string(pid);
    // One counter serves all the simulated programs, so two windows of the same pid, which share a
    // socket name, still differ by number.
    w.address.window = ++next_;
    w.className = className;
    w.caption = caption;
    windows_.push_back(w);
    return w.address;
}

void HeadlessPeers::removeWindow(const PeerAddress& window) {
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [&](const Simulated& w) {
                                      return w.address.socket == window.socket && w.address.window == window.window;
                                  }),
                   windows_.end());
}

// The pointer is good only until a window is added or removed, since the list may move its
// elements.
HeadlessPeers::Simulated* HeadlessPeers::windowAt(const PeerAddress& address) {
    for (Simulated& w : windows_)
        if (w.address.socket == address.socket && w.address.window == address.window) return &w;
    return nullptr;
}

const std::vector<HeadlessPeers::Received>& HeadlessPeers::received(const PeerAddress& window) const {
    static const std::vector<Received> none;
    for (const Simulated& w : windows_)
        if (w.address.socket == window.socket && w.address.window == window.window) return w.received;
    return none;
}

bool HeadlessPeers::postFromPeer(const char* className, UINT message, WPARAM wParam, LPARAM lParam,
                                 unsigned long userTime) {
    // Nothing can be posted until attach has supplied both callbacks; the user time taker may be
    // absent.
    if (!finder_ || !receiver_) return false;
    std::uint32_t window = finder_(className, nullptr);
    if (!window) return false;
    // The time goes first, so it is known by the time the message is handled. A zero time means no
    // user request and is not passed on.
    if (userTime && taker_) taker_(userTime);
    receiver_(window, message, wParam, lParam, false);
    return true;
}

void HeadlessPeers::attach(Finder finder, Receiver receiver, UserTimeTaker taker) {
    finder_ = std::move(finder);
    receiver_ = std::move(receiver);
    taker_ = std::move(taker);
}

// Takes the first match in the order windows were added. A null class or caption matches any, and
// case is ignored.
bool HeadlessPeers::find(const char* className, const char* caption, PeerAddress& out) {
    for (const Simulated& w : windows_) {
        if (className && strcasecmp(w.className.c_str(), className) != 0) continue;
        if (caption && strcasecmp(w.caption.c_str(), caption) != 0) continue;
        out = w.address;
        return true;
    }
    return false;
}

bool HeadlessPeers::post(const PeerAddress& to, UINT message, WPARAM wParam, LPARAM lParam,
                         unsigned long userTime) {
    Simulated* w = windowAt(to);
    if (!w) return false;  // the program has gone
    w->received.push_back(Received{DeliveredMessage{message, wParam, lParam, false}, userTime});
    return true;
}

bool HeadlessPeers::send(const PeerAddress& to, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                         int) {
    Simulated* w = windowAt(to);
    if (!w) return false;
    // Marked as sent, with user time 0 because send carries none. The result is whatever setAnswer
    // last stored, whichever message was sent.
    w->received.push_back(Received{DeliveredMessage{message, wParam, lParam, true}, 0});
    result = answer_;
    return true;
}

}  // namespace platform
