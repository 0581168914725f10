// Keys taken from every program through sway: a binding registered over the
// IPC socket for the press (--no-repeat) and one for the release of each
// key, both running "nop" with our mark, and a subscription to binding
// events that tells us each time one ran. Keys without a binding still reach
// the focused window. A key the hook passes on is typed into the focused
// window with our own keyboard, its bindings lifted for that moment.
#pragma once

#include "../backend.h"
#include "sway_ipc.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::wayland {

class SwayKeyGrabs : public BackendKeyGrabs {
public:
    // Types a passed-on key (with its modifiers, BackendKeyGrabs' bits) into the focused window.
    using Replayer = std::function<void(WORD virtualKey, unsigned modifiers)>;
    SwayKeyGrabs(std::unique_ptr<SwayIpc> events, Replayer replayer);
    ~SwayKeyGrabs() override;
    SwayKeyGrabs(const SwayKeyGrabs&) = delete;
    SwayKeyGrabs& operator=(const SwayKeyGrabs&) = delete;

    void setHook(Hook hook) override { hook_ = std::move(hook); }
    bool grab(WORD virtualKey, unsigned modifiers, std::string& why) override;
    void ungrab(WORD virtualKey, unsigned modifiers) override;
    unsigned long lastTime() const override { return 0; }  // sway's binding events carry none

    int fd() const { return ipc_->fd(); }
    // Binding events already read (while a command waited for its answer).
    bool eventsWaiting() const { return ipc_->eventsKept(); }
    // Hands every binding event that has come to the hook.
    void dispatch();

    // The key combination as sway names it ("Shift+Ctrl+F12"); empty for a key it has no name for.
    static std::string comboOf(WORD virtualKey, unsigned modifiers);
    // What our bindings run; read back from the binding event.
    static std::string markOf(WORD virtualKey, unsigned modifiers, bool release);
    static bool readMark(const std::string& command, WORD& virtualKey, unsigned& modifiers, bool& release);

private:
    bool bind(WORD virtualKey, unsigned modifiers, std::string& why);
    void unbind(WORD virtualKey, unsigned modifiers);

    struct Grabbed {
        WORD virtualKey;
        unsigned modifiers;
    };
    std::unique_ptr<SwayIpc> ipc_;
    Replayer replayer_;
    std::vector<Grabbed> keys_;
    Hook hook_;
};

}  // namespace platform::wayland
