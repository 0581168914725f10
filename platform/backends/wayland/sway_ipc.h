// One connection to sway's IPC socket ($SWAYSOCK): commands, the window tree,
// and events once subscribed. Messages are "i3-ipc", a 32-bit length, a
// 32-bit type and a JSON payload, in the machine's byte order.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace platform::wayland {

class SwayIpc {
public:
    enum Type : std::uint32_t { RunCommand = 0, Subscribe = 2, GetTree = 4 };
    static constexpr std::uint32_t kBindingEvent = 0x80000005;

    // Null, with the reason, when the socket cannot be reached.
    static std::unique_ptr<SwayIpc> open(const std::string& path, std::string& why);
    // The socket sway names in $SWAYSOCK, empty when none.
    static std::string socketPath();
    ~SwayIpc();
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    // Sends a request and waits for its reply (events that come first are kept).
    bool request(Type type, const std::string& payload, std::string& reply);
    // True when every command of a RUN_COMMAND reply succeeded.
    bool run(const std::string& commands, std::string& why);
    // The next event already read or readable now; false when none waits.
    bool nextEvent(std::uint32_t& type, std::string& payload);
    // Events read while waiting for a reply wait here, not on the socket.
    bool eventsKept() const { return !events_.empty(); }
    // -1 once the connection broke (sway went away), so nobody waits on it.
    int fd() const { return broken_ ? -1 : fd_; }

private:
    explicit SwayIpc(int fd) : fd_(fd) {}
    bool readMessage(std::uint32_t& type, std::string& payload, int timeoutMs);
    bool readAll(char* into, std::size_t size, int timeoutMs);

    int fd_;
    bool broken_ = false;
    struct Event {
        std::uint32_t type;
        std::string payload;
    };
    std::deque<Event> events_;  // read while waiting for a reply
};

}  // namespace platform::wayland
