// Other programs' windows on the headless display: simulated windows (an
// editor, say) that keep every message they are given, so tests can see
// exactly what was typed into them, and that a test can give the keyboard.
#pragma once

#include "../backend.h"

#include <map>
#include <vector>

namespace platform {

class HeadlessDesktop : public BackendDesktop {
public:
    // A window of another program; it does not have the keyboard until given it.
    ForeignId addWindow(const std::string& className = "", const std::string& title = "", RECT where = {});
    // The program closes it: it no longer exists and keeps no focus.
    void removeWindow(ForeignId window);
    // The user clicks into it (0: into none of theirs).
    void setFocused(ForeignId window) { focused_ = window; }
    // The keyboard as that program sees it; unset keys are unknown.
    void setKeyState(WORD virtualKey, BYTE state) { keyStates_[virtualKey] = state; }
    // A desktop that takes no typing from us: keys and characters are lost.
    void refuseTyping() { typing_ = Typing::Refused; }
    const std::vector<DeliveredMessage>& received(ForeignId window) const;
    void clear(ForeignId window);
    // Each activation asked of the display, with the user time it carried.
    struct Activation {
        ForeignId window = 0;
        unsigned long userTime = 0;
        constexpr bool operator==(const Activation&) const = default;
    };
    const std::vector<Activation>& activations() const { return activations_; }

    void deliver(ForeignId window, const DeliveredMessage& message) override;
    ForeignId focused() override { return focused_; }
    bool exists(ForeignId window) override { return windows_.count(window) != 0; }
    bool describe(ForeignId window, ForeignInfo& out) override;
    void activate(ForeignId window, unsigned long userTime) override;
    // No server to type through: a journal's keys go to the platform's own queue.
    bool playKey(bool, WORD, bool) override { return false; }
    int keyState(WORD virtualKey) override;
    Typing typing() override { return typing_; }

private:
    struct Simulated {
        ForeignInfo info;
        std::vector<DeliveredMessage> received;
    };
    std::map<ForeignId, Simulated> windows_;
    std::map<WORD, BYTE> keyStates_;
    std::vector<Activation> activations_;
    ForeignId focused_ = 0;
    ForeignId next_ = 0;
    Typing typing_ = Typing::Allowed;
};

}  // namespace platform
