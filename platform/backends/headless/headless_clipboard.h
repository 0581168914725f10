// The clipboard of the headless display: text that "other programs" (tests)
// can offer and read.
#pragma once

#include "../backend.h"

namespace platform {

class HeadlessClipboard : public BackendClipboard {
public:
    void setText(const std::string& text) override {
        text_ = text;
        offered_ = true;
    }
    bool text(std::string& out) override {
        if (offered_) out = text_;
        return offered_;
    }
    void clear() {
        text_.clear();
        offered_ = false;
    }

private:
    std::string text_;
    bool offered_ = false;
};

}  // namespace platform
