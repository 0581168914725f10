// Messages between our own programs on one desktop, over Unix sockets in a
// folder only the user can enter ($XDG_RUNTIME_DIR/quillery, mode 0700),
// one folder of it per display: programs on another display of the same
// user are not ours to find.
//
// Any client of an X display can send any window an event, so nothing that
// arrives through X is taken for a message of ours. Each program listens on
// its own socket; a peer is believed only when the kernel says it runs as
// the same user (SO_PEERCRED). A request is one short connection: find a
// window by class and caption, post a message, or send one and wait for the
// result.
#pragma once

#include "../backend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

namespace platform::x11 {

using PeerWindow = platform::PeerAddress;

class PeerChannel : public BackendPeers {
public:
    // Listens on a socket of this process among the peers of `display` (an
    // X display name; empty: the folder itself); `tag` tells apart several
    // channels of one process (tests). Null with the reason on failure.
    static std::unique_ptr<PeerChannel> open(std::string& why, const std::string& tag = "",
                                             const std::string& display = "");
    ~PeerChannel() override;
    PeerChannel(const PeerChannel&) = delete;
    PeerChannel& operator=(const PeerChannel&) = delete;

    // The folder of the sockets of `display`, made when missing; empty with
    // the reason when it is missing and cannot be made, or is not the
    // user's alone.
    static std::string folder(std::string& why, const std::string& display = "");
    // The part of a display name that names the display: ":1", ":1.0" and
    // "unix:1" are one display ("x_1"); characters unsafe in a file name become '_'.
    static std::string displayKey(const std::string& display);

    // Readable when a peer is knocking: serve() then.
    int fd() const { return listener_; }
    const std::string& path() const { return path_; }

    // Answers to peers: our top-level window of this class and caption
    // (null: any), 0 for none; and the receiver of their messages.
    void setFinder(Finder finder) { finder_ = std::move(finder); }
    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
    // Told the time of the user's request (a hot key) that a peer's message
    // carries, before the message is handed on, so a window raised for it
    // may take the focus.
    void setUserTimeTaker(UserTimeTaker taker) { userTimeTaker_ = std::move(taker); }
    void attach(Finder finder, Receiver receiver, UserTimeTaker taker) override {
        finder_ = std::move(finder);
        receiver_ = std::move(receiver);
        userTimeTaker_ = std::move(taker);
    }
    // Handles every peer waiting now.
    void serve();

    // Asks every other program of ours; false when none has such a window.
    bool find(const char* className, const char* caption, PeerWindow& out) override;
    // userTime: the server time of the user's request behind the message, 0 for none.
    bool post(const PeerWindow& to, UINT message, WPARAM wParam, LPARAM lParam, unsigned long userTime = 0) override;
    bool send(const PeerWindow& to, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
              int timeoutMs = 5000) override;

private:
    PeerChannel(int listener, std::string path, std::string display)
        : listener_(listener), path_(std::move(path)), display_(std::move(display)) {}
    struct Request;
    bool ask(const std::string& socket, const Request& request, Request& reply, int timeoutMs);
    void answer(int connection);

    int listener_ = -1;
    std::string path_;
    std::string display_;
    dev_t device_ = 0;  // the socket file bound, told apart from a later one of the same name
    ino_t inode_ = 0;
    Finder finder_;
    Receiver receiver_;
    UserTimeTaker userTimeTaker_;
};

}  // namespace platform::x11
