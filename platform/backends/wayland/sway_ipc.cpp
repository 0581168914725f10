#include "sway_ipc.h"

#include "json_value.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform::wayland {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeader = sizeof kMagic + 8;
// A reply to one of our requests is small and quick; a silent sway is a broken one.
constexpr int kReplyMs = 3000;
constexpr std::uint32_t kMaxPayload = 64u << 20;

long nowMs() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

std::string SwayIpc::socketPath() {
    const char* path = std::getenv("SWAYSOCK");
    return path ? path : "";
}

std::unique_ptr<SwayIpc> SwayIpc::open(const std::string& path, std::string& why) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        why = "no sway socket ($SWAYSOCK)";
        return nullptr;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::string("cannot make a socket: ") + std::strerror(errno);
        return nullptr;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        why = "cannot reach sway at " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SwayIpc>(new SwayIpc(fd));
}

SwayIpc::~SwayIpc() { ::close(fd_); }

bool SwayIpc::readAll(char* into, std::size_t size, int timeoutMs) {
    long until = nowMs() + timeoutMs;
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::recv(fd_, into + got, size - got, MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) return false;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        long left = until - nowMs();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
    return true;
}

bool SwayIpc::readMessage(std::uint32_t& type, std::string& payload, int timeoutMs) {
    char header[kHeader];
    if (broken_ || !readAll(header, sizeof header, timeoutMs) || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        broken_ = true;
        return false;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, header + sizeof kMagic, 4);
    std::memcpy(&type, header + sizeof kMagic + 4, 4);
    payload.assign(length <= kMaxPayload ? length : 0, '\0');
    // Once a header has come, the rest follows at once.
    if (length > kMaxPayload || (length > 0 && !readAll(payload.data(), length, kReplyMs))) broken_ = true;
    return !broken_;
}

bool SwayIpc::request(Type type, const std::string& payload, std::string& reply) {
    std::string message(kMagic, sizeof kMagic);
    auto length = static_cast<std::uint32_t>(payload.size());
    auto code = static_cast<std::uint32_t>(type);
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&code), 4);
    message += payload;
    std::size_t sent = 0;
    while (sent < message.size()) {
        ssize_t n = ::send(fd_, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    for (;;) {
        std::uint32_t got = 0;
        std::string body;
        if (!readMessage(got, body, kReplyMs)) return false;
        if (got & 0x80000000u) {
            events_.push_back(Event{got, std::move(body)});
            continue;
        }
        reply = std::move(body);
        return got == code;
    }
}

bool SwayIpc::run(const std::string& commands, std::string& why) {
    std::string reply;
    if (!request(RunCommand, commands, reply)) {
        why = "sway did not answer";
        return false;
    }
    JsonValue results;
    if (!JsonValue::parse(reply, results) || !results.isArray()) {
        why = "sway answered something unreadable";
        return false;
    }
    for (const JsonValue& r : results.items())
        if (!r["success"].boolean()) {
            why = "sway refused \"" + commands + "\": " + r["error"].string();
            return false;
        }
    return true;
}

bool SwayIpc::nextEvent(std::uint32_t& type, std::string& payload) {
    if (events_.empty()) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return false;
        std::uint32_t got = 0;
        std::string body;
        if (!readMessage(got, body, kReplyMs)) return false;
        events_.push_back(Event{got, std::move(body)});
    }
    type = events_.front().type;
    payload = std::move(events_.front().payload);
    events_.pop_front();
    return true;
}

}  // namespace platform::wayland
