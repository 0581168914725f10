// What the dialog manager and the resources keep for the process, in the
// platform context's Dialogs area. Internal to the platform.
#pragma once

#include "../context.h"
#include "../resources/dialog_template.h"

#include <functional>
#include <span>
#include <vector>

namespace platform::dialogs {

struct DialogState : AreaState {
    std::vector<std::span<const resources::DialogTemplate* const>> dialogTemplates;
    // Called each time a modal loop finds nothing to do (the tests' hand on
    // the keyboard); empty in programs.
    std::function<void(HWND)> modalIdle;
    ~DialogState() override = default;
};

DialogState& dialogState();

}  // namespace platform::dialogs
