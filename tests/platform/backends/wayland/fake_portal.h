// The desktop's portal as a test plays it, on the test's own bus: the
// GlobalShortcuts and RemoteDesktop interfaces as Debian's interface files
// describe them, every request granted at once (or refused when asked),
// each call kept with its arguments as GVariant prints them.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GVariant GVariant;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;
typedef struct _GDBusNodeInfo GDBusNodeInfo;

class FakePortal {
public:
    struct Offer {
        bool shortcuts = true;
        bool remoteDesktop = true;
        bool refuseTyping = false;  // Start answers "cancelled"
    };
    explicit FakePortal(Offer offer);
    ~FakePortal();
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    bool ready() const { return ready_; }
    // "Interface.Method (arguments)" for each call so far.
    std::vector<std::string> calls();
    std::vector<std::string> callsOf(const std::string& method);
    // The user presses (and then releases) the bound shortcut.
    void press(bool down);

    // Called on the portal's thread.
    void handle(const char* sender, const char* interface, const char* method, GVariant* parameters,
                GDBusMethodInvocation* invocation);

private:
    void run();
    void respond(const char* sender, const std::string& token, unsigned code, GVariant* results);

    Offer offer_;
    std::thread thread_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    std::mutex lock_;
    std::condition_variable started_;
    bool ready_ = false;
    bool done_ = false;
    std::vector<std::string> calls_;
    std::string shortcutsSession_;
    GDBusNodeInfo* session_ = nullptr;  // the Session interface, for each session made
    unsigned tokens_ = 0;
};
