#include "peer_channel.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::x11 {

// One request or reply on the wire, the same size both ways.
struct PeerChannel::Request {
    // The struct is sent as raw bytes, so both programs must agree on its layout; a change of
    // field or order breaks talk with a program built before it.
    std::uint32_t kind = 0;  // 1 find, 2 post, 3 send; replies: 0x80 | kind
    std::uint32_t window = 0;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::int64_t lParam = 0;
    std::int64_t result = 0;
    // Names hold at most 63 and 127 bytes besides the closing zero; copyName cuts longer ones.
    char className[64] = {};
    char caption[128] = {};
    // Tells a null caption (any) from an empty one. The class has no such flag: an empty class
    // name means any.
    std::uint8_t anyCaption = 0;
    std::uint8_t ok = 0;
    std::uint64_t userTime = 0;
};

namespace {

constexpr std::uint32_t kindFind = 1, kindPost = 2, kindSend = 3, replyBit = 0x80;

bool fillAddress(sockaddr_un& a, const std::string& path) {
    std::memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    // The closing zero must fit too, so a path as long as the array is already refused.
    if (path.size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool sameUser(int fd) {
    // The kernel fills in these credentials, not the peer, and they can be read from either end of
    // a connection.
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

bool waitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    // A timeout, a poll error or a hang-up with nothing to read all give false.
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN);
}

void copyName(char* to, std::size_t size, const char* from) {
    std::strncpy(to, from ? from : "", size - 1);
    // strncpy writes no closing zero when the name fills the space.
    to[size - 1] = '\0';
}

}  // namespace

namespace {

// Made when missing, then refused unless it is a folder of this user's alone:
// another user's folder, a link, or one others may enter would let them pose
// as our programs.
bool ownFolder(const std::string& dir, std::string& why) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot make the folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat st{};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        why = "the folder " + dir + " is not this user's alone (it must be a folder of mode 0700)";
        return false;
    }
    return true;
}

}  // namespace

std::string PeerChannel::displayKey(const std::string& display) {
    std::string name = display;
    const std::size_t colon = name.rfind(':');
    if (colon != std::string::npos) {
        // The screen after the display number is the same display.
        const std::size_t dot = name.find('.', colon);
        if (dot != std::string::npos) name.erase(dot);
        // "unix:1" is the local display ":1".
        if (name.compare(0, colon, "unix") == 0) name.erase(0, colon);
    }
    // Short: the socket's whole path must fit in a socket address.
    std::string key = "x";
    for (const char c : name)
        key += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ? c : '_';
    return key;
}

std::string PeerChannel::folder(std::string& why, const std::string& display) {
    why.clear();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && *runtime ? runtime : "/tmp";
    std::string dir = base + "/quillery" + (runtime && *runtime ? "" : "-" + std::to_string(::getuid()));
    if (!ownFolder(dir, why)) return "";
    if (display.empty()) return dir;
    dir += "/" + displayKey(display);
    return ownFolder(dir, why) ? dir : "";
}

std::unique_ptr<PeerChannel> PeerChannel::open(std::string& why, const std::string& tag, const std::string& display) {
    std::string dir = folder(why, display);
    if (dir.empty()) return nullptr;
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        why = std::string("no socket: ") + std::strerror(errno);
        return nullptr;
    }
    // Named by the process and the descriptor, which no other channel of
    // this process holds while this one lives: a second channel of one
    // process never takes the first one's name.
    std::string path = dir + "/" + std::to_string(::getpid()) + (tag.empty() ? "" : "-" + tag) + "-" +
                       std::to_string(fd) + ".sock";
    sockaddr_un a;
    if (!fillAddress(a, path)) {
        why = "the socket path " + path + " is too long";
        ::close(fd);
        return nullptr;
    }
    ::unlink(path.c_str());  // one left by an earlier process of the same number
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        why = "cannot listen on " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    auto channel = std::unique_ptr<PeerChannel>(new PeerChannel(fd, path, display));
    struct stat bound{};
    if (::lstat(path.c_str(), &bound) == 0) {
        channel->device_ = bound.st_dev;
        channel->inode_ = bound.st_ino;
    }
    return channel;
}

PeerChannel::~PeerChannel() {
    if (listener_ >= 0) ::close(listener_);
    // Only our own socket: a later channel of this process may have bound
    // the same name since, and must stay reachable.
    struct stat now{};
    if (::lstat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_) ::unlink(path_.c_str());
}

void PeerChannel::answer(int c) {
    // The wait is bounded because a peer that connects and stays silent would otherwise hold up
    // this program.
    if (!sameUser(c) || !waitReadable(c, 1000)) return;
    Request r;
    if (::recv(c, &r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) return;
    // The bytes come from another process, so the closing zeros are put in before the names are
    // used as strings.
    r.className[sizeof r.className - 1] = '\0';
    r.caption[sizeof r.caption - 1] = '\0';
    // Starts as a copy of the request with ok at 0, so a missing finder or receiver is reported as
    // failure.
    Request reply = r;
    reply.kind = replyBit | r.kind;
    reply.ok = 0;
    switch (r.kind) {
    case kindFind:
        if (finder_) {
            reply.window = finder_(r.className[0] ? r.className : nullptr, r.anyCaption ? nullptr : r.caption);
            reply.ok = reply.window != 0;
        }
        break;
    case kindPost:
    case kindSend:
        if (receiver_) {
            // Must come before the receiver runs, in both the post and the send case.
            if (r.userTime && userTimeTaker_) userTimeTaker_(static_cast<unsigned long>(r.userTime));
            // A reply to a post goes out first: the poster does not wait for the window.
            if (r.kind == kindPost) {
                reply.ok = 1;
                ::send(c, &reply, sizeof reply, MSG_NOSIGNAL);
                receiver_(r.window, r.message, static_cast<WPARAM>(r.wParam), static_cast<LPARAM>(r.lParam), false);
                return;
            }
            // For a send the receiver runs to its end before the reply leaves; the sender waits in
            // ask() meanwhile.
            reply.result = receiver_(r.window, r.message, static_cast<WPARAM>(r.wParam), static_cast<LPARAM>(r.lParam),
                                     true);
            reply.ok = 1;
        }
        break;
    // An unknown kind gets no reply; the asker sees the connection close and reports failure.
    default: return;
    }
    ::send(c, &reply, sizeof reply, MSG_NOSIGNAL);
}

void PeerChannel::serve() {
    for (;;) {
        int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // Normally this means the queue is empty, but any other accept error ends the round too.
        if (c < 0) return;
        answer(c);
        ::close(c);
    }
}

// True only when a whole reply arrives, its kind matches and ok is set: a post (2) must come back
// as 0x82. The timeout covers the wait for the reply, not the connect.
bool PeerChannel::ask(const std::string& socket, const Request& request, Request& reply, int timeoutMs) {
    sockaddr_un a;
    if (!fillAddress(a, socket)) return false;
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool good = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        if (sameUser(fd) && ::send(fd, &request, sizeof request, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request) &&
            waitReadable(fd, timeoutMs) && ::recv(fd, &reply, sizeof reply, 0) == static_cast<ssize_t>(sizeof reply))
            good = reply.kind == (replyBit | request.kind) && reply.ok;
    } else if (errno == ECONNREFUSED) {
        ::unlink(socket.c_str());  // its program is gone
    }
    ::close(fd);
    return good;
}

bool PeerChannel::find(const char* className, const char* caption, PeerWindow& out) {
    std::string why;
    std::string dir = folder(why, display_);
    if (dir.empty()) return false;
    Request r;
    r.kind = kindFind;
    copyName(r.className, sizeof r.className, className);
    copyName(r.caption, sizeof r.caption, caption);
    r.anyCaption = caption == nullptr;
    std::vector<std::string> sockets;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
            std::string path = dir + "/" + name;
            if (path != path_) sockets.push_back(path);
        }
        ::closedir(d);
    }
    for (const std::string& s : sockets) {
        Request reply;
        const bool okAsk = ask(s, r, reply, 1000);
            if (!okAsk) continue;
        out.socket = s;
        out.window = reply.window;
        std::string base = s.substr(dir.size() + 1);
        out.pid = static_cast<pid_t>(std::atol(base.c_str()));
        return true;
    }
    return false;
}

bool PeerChannel::post(const PeerWindow& to, UINT message, WPARAM wParam, LPARAM lParam, unsigned long userTime) {
    Request r, reply;
    r.kind = kindPost;
    r.userTime = userTime;
    r.window = to.window;
    r.message = message;
    r.wParam = wParam;
    r.lParam = lParam;
    // True means the peer accepted the message, not that its window has handled it.
    return ask(to.socket, r, reply, 1000);
}

bool PeerChannel::send(const PeerWindow& to, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                       int timeoutMs) {
    Request r, reply;
    r.kind = kindSend;
    r.window = to.window;
    r.message = message;
    r.wParam = wParam;
    r.lParam = lParam;
    // On failure result is left as it was. After a timeout the peer may still handle the message.
    if (!ask(to.socket, r, reply, timeoutMs)) return false;
    result = static_cast<LRESULT>(reply.result);
    return true;
}

}  // namespace platform::x11
