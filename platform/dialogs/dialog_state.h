// What the dialog manager and the resources keep for the process, in the
// platform context's Dialogs area. Internal to the platform.
#pragma once

#include "../context.h"
#include "../controls/window_object.h"
#include "../resources/resource_set.h"

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace platform::dialogs {

using controls::WindowObject;
using controls::keepWindowObject;
using controls::dropWindowObject;

struct DialogState : AreaState {
    std::vector<const resources::ResourceSet*> resourceSets;  // each lives as long as the program
    // Called each time a modal loop finds nothing to do (the tests' hand on
    // the keyboard); empty in programs.
    std::function<void(HWND)> modalIdle;
    std::vector<const resources::AcceleratorTable*> loadedAccelerators;  // HACCEL n is entry n - 1
    DWORD commonDialogError = 0;
    ~DialogState() override = default;
};

DialogState& dialogState();

}  // namespace platform::dialogs
