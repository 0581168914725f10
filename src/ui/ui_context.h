// What the window framework keeps for the whole program: the object whose
// window is being created, the object whose window the mouse entered last,
// and the stack of open top-level windows. One object, so a test can start
// from nothing with resetUiContext().
#pragma once

#include "window_list.h"

#include <unordered_set>

class AppWindow;

struct UiContext {
    AppWindow* creatingWindow = nullptr;
    AppWindow* hoverWindow = nullptr;
    WindowList windowList;
    // Every framework object alive, so a handle is only taken for one of
    // ours when its window long names a live object of that window.
    std::unordered_set<const AppWindow*> live;
};

UiContext& uiContext();
// Forgets everything; the windows themselves are the platform's to clear.
void resetUiContext();

inline WindowList& windowList() { return uiContext().windowList; }
