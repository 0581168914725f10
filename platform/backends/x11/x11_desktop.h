// Other programs' windows on the X display: their client windows (the ones
// carrying WM_STATE, not the window manager's frames), named by their X id.
//
// Characters and keys delivered to such a window are typed into it with real
// key events. They are gathered and typed together, once the program goes
// back to waiting for input or turns to another window, so that one text is
// one typing: one focus check, one key map change.
//
// X ids are reused: once the program that owned a window has gone, a
// program started next may get the same id. Every window a handle is made
// for is watched for its DestroyNotify, which ends that incarnation of the
// id: handles of an earlier incarnation name no window, and what was given
// to them to type is not typed.
#pragma once

#include "../backend.h"
#include "x11_connection.h"
#include "typed_keys.h"
#include "x11_typist.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform::x11 {

// The class name is WM_CLASS's class part.
using platform::ForeignInfo;

class X11Desktop : public BackendDesktop {
public:
    explicit X11Desktop(X11Connection& connection);

    void deliver(ForeignId window, const DeliveredMessage& message) override;
    ForeignId focused() override { return focusedClient(); }
    bool exists(ForeignId window) override;
    bool describe(ForeignId window, ForeignInfo& out) override;
    void activate(ForeignId window, unsigned long userTime) override;
    bool playKey(bool down, WORD virtualKey, bool extended) override {
        return typist_.playKey(down, virtualKey, extended);
    }
    int keyState(WORD virtualKey) override { return typist_.keyState(virtualKey); }
    Typing typing() override { return last_.refused ? Typing::Refused : Typing::Allowed; }
    // Types what was gathered; the outcome stays in lastTyping().
    void flush();
    const TypingResult& lastTyping() const { return last_; }
    // The timestamp activations use (that of the hot key, when known).
    void setUserTime(unsigned long time) { userTime_ = time; }

    // The client window holding the keyboard focus, 0 when none.
    ForeignId focusedClient();
    // Every client window, from the window manager's list or the window tree.
    std::vector<ForeignId> clients();
    // The client window at or inside an X window (0 when none).
    ForeignId clientOf(XId window);
    void activate(ForeignId window);
    std::uint32_t incarnation(ForeignId window) override;
    // A DestroyNotify read from the queue by the display.
    void noteDestroyed(XId window);

    X11Typist& typist() { return typist_; }

private:
    bool hasWmState(XId window);
    XId findClientBelow(XId window, int depth);
    std::string property(XId window, const char* name, XId& type);
    void watch(ForeignId window);
    void takeDestroyNotices(ForeignId window);

    X11Connection& connection_;
    X11Typist typist_;
    ForeignId pendingWindow_ = 0;
    std::vector<Stroke> pending_;
    TypedKeys keys_;
    unsigned long userTime_ = 0;
    TypingResult last_;
    ForeignId pendingIncarnation_ = 0;
    std::set<ForeignId> watched_;
    std::map<ForeignId, std::uint32_t> ended_;  // incarnations gone, by id
};

}  // namespace platform::x11
