// The desktop portals (org.freedesktop.portal.Desktop on the session bus),
// reached through GDBus on a connection of our own. Nothing of ours runs on
// GDBus's thread but a filter that queues the portals' signals and wakes a
// descriptor: the program handles them on its own thread, in its own loop,
// and a call that is answered by a Request's Response waits for it here.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;
typedef struct _GDBusMessage GDBusMessage;

namespace platform::wayland {

struct VariantUnref {
    void operator()(GVariant* v) const;
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

class PortalBus {
public:
    static constexpr const char* kService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
    // How long the desktop may take to answer a request (a prompt waits for the user).
    static constexpr int kRequestWaitMs = 120000;

    // Null, with the reason, without a session bus.
    static std::unique_ptr<PortalBus> open(std::string& why);
    ~PortalBus();
    PortalBus(const PortalBus&) = delete;
    PortalBus& operator=(const PortalBus&) = delete;

    // The interface's version on the portal, 0 when it is not offered.
    unsigned version(const char* interface);
    // A plain call; null, with the reason, on an error. Takes a floating `parameters`.
    Variant call(const char* interface, const char* method, GVariant* parameters, std::string& why);
    // The same on another of the portal's objects (a session).
    Variant callOn(const char* path, const char* interface, const char* method, GVariant* parameters,
                   std::string& why);

    // A call whose answer comes as the Response of the Request named by `token`
    // (given as the call's handle_token); the code is 0 when granted.
    struct Response {
        unsigned code = 2;
        Variant results;  // a{sv}
    };
    bool request(const char* interface, const char* method, GVariant* parameters, const std::string& token,
                 Response& out, std::string& why, int timeoutMs = kRequestWaitMs);
    // A fresh token for handle_token and session_handle_token.
    std::string token();
    // The interface's CreateSession: the new session's handle, empty (with the reason) when refused.
    std::string createSession(const char* interface, std::string& why);

    // A portal signal: its object path, interface, name and body.
    struct Signal {
        std::string path, interface, member;
        Variant body;
    };
    using Handler = std::function<void(const Signal&)>;
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    int fd() const;
    // Hands every signal that came (but the Responses awaited) to the handler.
    void dispatch();

private:
    struct Inbox {
        std::mutex lock;
        std::deque<Signal> signals;
        int wake = -1;
        ~Inbox();
    };
    PortalBus() = default;
    bool take(Signal& out);
    // Runs on GDBus's thread: it only queues.
    static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, int incoming, void* data);
    static void dropInbox(void* data);

    GDBusConnection* connection_ = nullptr;
    unsigned filter_ = 0;
    std::shared_ptr<Inbox> inbox_;
    std::string sender_;  // our unique name as request paths hold it
    unsigned tokens_ = 0;
    Handler handler_;
    std::deque<Signal> early_;  // read while a request waited
};

}  // namespace platform::wayland
