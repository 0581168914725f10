// What the window framework keeps for the whole program: the object whose
// window is being created, the object whose window the mouse entered last,
// and the stack of open top-level windows. One object, so a test can start
// from nothing with resetUiContext().
#pragma once

#include "platform/win16.h"
#include "window_list.h"

#include <unordered_set>

class AppWindow;
class WindowObject;
class PushButtonBar;
class ButtonRecolouring;

// The push buttons' program-wide part: every live button, newest first, the
// colours given to buttons made next, and the recolour mode's source.
struct PushButtonState {
    PushButtonBar* head = nullptr;
    COLORREF nextText = RGB(0, 0, 0);
    COLORREF nextFace = RGB(192, 192, 192);
    COLORREF shadow = RGB(128, 128, 128);
    COLORREF nextBackground = RGB(255, 255, 255);
    ButtonRecolouring* recolouring = nullptr;
};

struct UiContext {
    WindowObject* creatingWindow = nullptr;
    AppWindow* hoverWindow = nullptr;
    WindowList windowList;
    // Every object of ours that a window may carry, alive, so a handle is
    // only taken for one of ours when its window long names a live object
    // of that window.
    std::unordered_set<const WindowObject*> live;
    PushButtonState buttons;
};

UiContext& uiContext();
// Forgets everything; the windows themselves are the platform's to clear.
void resetUiContext();

inline WindowList& windowList() { return uiContext().windowList; }
