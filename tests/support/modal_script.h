// A user at the keyboard of a modal dialog: each time the dialog's loop runs
// dry, the next step runs (keys, clicks, checks). When the steps are done
// the user presses Escape, and gives up after a few more tries, so a test
// whose dialog does not end fails instead of hanging.
#pragma once

#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include <functional>
#include <vector>

class ModalScript {
public:
    using Step = std::function<void(HWND dialog)>;
    ModalScript(platform::TestDriver& driver, std::vector<Step> steps);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    bool finished() const { return next_ >= steps_.size(); }
    int idleCount() const { return idles_; }

private:
    void idle(HWND dialog);

    platform::TestDriver& driver_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int idles_ = 0;
    int afterEnd_ = 0;
};
