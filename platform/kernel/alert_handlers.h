// Where MessageBox, MessageBeep and FatalAppExit find their handlers: one
// area of the platform context, so a fresh context starts on the terminal.
#pragma once

#include "../context.h"
#include "message_box.h"
#include "fatal.h"

namespace platform {

struct AlertHandlers : AreaState {
    MessageBoxHandler messageBox;
    BeepHandler beep;
    FatalExitObserver fatalExit;
};

inline AlertHandlers& alertHandlers() { return context().area<AlertHandlers>(Area::Alerts); }

}  // namespace platform
