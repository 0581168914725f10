// The object behind a control or dialog window. Its window holds a pointer
// to it; the platform context owns it, so that objects of windows still open
// when the context goes are freed too.
#pragma once

#include "../context.h"
#include "../win16_types.h"

#include <map>
#include <memory>

namespace platform::controls {

class WindowObject {
public:
    virtual ~WindowObject() = default;
};

struct WindowObjectState : AreaState {
    std::map<WORD, std::unique_ptr<WindowObject>> windowObjects;
    // The ranges of windows' own scroll bars, by window.
    std::map<WORD, std::unique_ptr<WindowObject>> windowBars;
};

WindowObjectState& windowObjectState();
// Hands the object to the state for the window's life; returns it.
WindowObject* keepWindowObject(HWND hwnd, std::unique_ptr<WindowObject> object);
void dropWindowObject(HWND hwnd);

}  // namespace platform::controls
