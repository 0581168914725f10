// Key grabs on the headless display: the keys a program took, and a press
// at the "server" that a test fires. A press nobody grabbed, or one the hook
// passes on, goes to the simulated window with the keyboard, as typed.
#pragma once

#include "../backend.h"
#include "headless_desktop.h"

#include <vector>

namespace platform {

class HeadlessKeyGrabs : public BackendKeyGrabs {
public:
    explicit HeadlessKeyGrabs(HeadlessDesktop& desktop) : desktop_(desktop) {}

    // Another program holds this key already: grabbing it fails.
    void holdElsewhere(WORD virtualKey, unsigned modifiers) { elsewhere_.push_back(Key{virtualKey, modifiers}); }
    bool grabbed(WORD virtualKey, unsigned modifiers) const;
    // The user presses and releases the key with the modifiers held, at `time`;
    // true when the hook kept the press.
    bool press(WORD virtualKey, unsigned modifiers, BYTE scanCode, bool extended, unsigned long time);

    void setHook(Hook hook) override { hook_ = std::move(hook); }
    bool grab(WORD virtualKey, unsigned modifiers, std::string& why) override;
    void ungrab(WORD virtualKey, unsigned modifiers) override;
    unsigned long lastTime() const override { return lastTime_; }

private:
    struct Key {
        WORD virtualKey;
        unsigned modifiers;
        bool operator==(const Key&) const = default;
    };
    HeadlessDesktop& desktop_;
    std::vector<Key> keys_;
    std::vector<Key> elsewhere_;
    Hook hook_;
    unsigned long lastTime_ = 0;
};

}  // namespace platform
