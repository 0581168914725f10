// Other programs' windows on the headless display: simulations that keep
// every message they are given, so tests can see what was typed into them.
#pragma once

#include "../backend.h"

#include <map>
#include <vector>

namespace platform {

class HeadlessDesktop : public BackendDesktop {
public:
    ForeignId addWindow() {
        ForeignId id = ++next_;
        received_[id];
        return id;
    }
    void deliver(ForeignId window, const DeliveredMessage& message) override {
        auto it = received_.find(window);
        if (it != received_.end()) it->second.push_back(message);
    }
    const std::vector<DeliveredMessage>& received(ForeignId window) const {
        static const std::vector<DeliveredMessage> none;
        auto it = received_.find(window);
        return it == received_.end() ? none : it->second;
    }
    void clear(ForeignId window) {
        auto it = received_.find(window);
        if (it != received_.end()) it->second.clear();
    }

private:
    std::map<ForeignId, std::vector<DeliveredMessage>> received_;
    ForeignId next_ = 0;
};

}  // namespace platform
