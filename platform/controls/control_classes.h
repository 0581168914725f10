// The platform's own window classes: BUTTON, STATIC, EDIT, LISTBOX and the
// dialog class, registered in a context the first time one is asked for.
#pragma once

#include "../win16_types.h"

namespace platform::controls {
// True when `name` is one of the platform's classes and is now registered.
bool registerSystemClass(const char* name);
}  // namespace platform::controls
