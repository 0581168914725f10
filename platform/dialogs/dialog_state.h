// What the dialog manager and the resources keep for the process, in the
// platform context's Dialogs area. Internal to the platform.
#pragma once

#include "../context.h"
#include "../resources/resource_set.h"

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace platform::dialogs {

// The object behind a control or dialog window. Its window holds a pointer
// to it; the state below owns it, so that objects of windows still open
// when the context goes are freed too.
class WindowObject {
public:
    virtual ~WindowObject() = default;
};

struct DialogState : AreaState {
    std::vector<const resources::ResourceSet*> resourceSets;  // each lives as long as the program
    // Called each time a modal loop finds nothing to do (the tests' hand on
    // the keyboard); empty in programs.
    std::function<void(HWND)> modalIdle;
    std::map<WORD, std::unique_ptr<WindowObject>> windowObjects;
    std::vector<const resources::AcceleratorTable*> loadedAccelerators;  // HACCEL n is entry n - 1
    DWORD commonDialogError = 0;
    // The ranges of windows' own scroll bars, by window.
    std::map<WORD, std::unique_ptr<WindowObject>> windowBars;
    ~DialogState() override = default;
};

DialogState& dialogState();
// Hands the object to the state for the window's life; returns it.
WindowObject* keepWindowObject(HWND hwnd, std::unique_ptr<WindowObject> object);
void dropWindowObject(HWND hwnd);

}  // namespace platform::dialogs
