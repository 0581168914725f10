/*
 * Drives a modal dialog from its idle handler, which is registered for the lifetime of the object.
 */
#include "modal_script.h"

#include <gtest/gtest.h>

ModalScript::ModalScript(platform::TestDriver& driver, std::vector<Step> steps)
    : driver_(driver), steps_(std::move(steps)) {
    platform::dialogs::setModalIdleHandler([this](HWND dialog) { idle(dialog); });
}

ModalScript::~ModalScript() { platform::dialogs::setModalIdleHandler(nullptr); }

void ModalScript::idle(HWND dialog) {
    ++idles_;
    if (next_ < steps_.size()) {
        // next_ advances before the step runs, so a nested idle call goes on to the following
        // step.
        Step step = steps_[next_++];
        step(dialog);
        return;
    }
    ++afterEnd_;
    // Idle calls 1 to 10 after the script press Escape, 11 to 20 post WM_CLOSE, and the 21st fails
    // the test.
    if (afterEnd_ > 20) {
        ADD_FAILURE() << "the dialog did not end after its script";
        EndDialog(dialog, -2);
        return;
    }
    if (afterEnd_ > 10) {
        PostMessage(dialog, WM_CLOSE, 0, 0);
        return;
    }
    driver_.pressKey(VK_ESCAPE);
}
