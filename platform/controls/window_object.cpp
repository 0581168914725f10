/*
 * Keeps window objects in the context's Controls area, keyed by handle; storing a second object
 * under the same handle destroys the first.
 */
#include "window_object.h"

namespace platform::controls {

WindowObjectState& windowObjectState() { return context().area<WindowObjectState>(Area::Controls); }

WindowObject* keepWindowObject(HWND hwnd, std::unique_ptr<WindowObject> object) {
    WindowObject* raw = object.get();
    windowObjectState().windowObjects[hwnd.value] = std::move(object);
    return raw;
}

void dropWindowObject(HWND hwnd) { windowObjectState().windowObjects.erase(hwnd.value); }

}  // namespace platform::controls
