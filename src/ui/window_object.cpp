/*
 * Ties a C++ object to a window through window long 0. makeWindow passes the object as the
 * creation parameter; procedure attaches it at WM_NCCREATE, sends that message and later ones to
 * the virtual handle, and lets go after WM_DESTROY. The constructor and destructor maintain the
 * set of live objects in uiContext(), which attachedTo consults.
 */
#include "window_object.h"

#include "ui_context.h"

WindowObject::WindowObject(Lifetime lifetime) : lifetime_(lifetime) { uiContext().live.insert(this); }

WindowObject::~WindowObject() {
    if (window_ && attachedTo(window_) == this) {
        // Gone before its window: the window must not call it again.
        HWND hwnd = window_;
        // Detaching before DestroyWindow sends the destruction messages to DefWindowProc, not to
        // an object whose derived part is already destroyed.
        detach();
        if (lifetime_ == Lifetime::OutlivesWindow) DestroyWindow(hwnd);
    }
    UiContext& ui = uiContext();
    if (ui.creatingWindow == this) ui.creatingWindow = nullptr;
    ui.live.erase(this);
}

WindowObject* WindowObject::attachedTo(HWND window) {
    if (!window || !IsWindow(window)) return nullptr;
    auto* object = reinterpret_cast<WindowObject*>(GetWindowLong(window, 0));
    // The address is looked up before the object is read, so a stale pointer is not followed.
    if (!object || !uiContext().live.count(object)) return nullptr;
    return object->window_ == window ? object : nullptr;
}

HWND WindowObject::makeWindow(LPCSTR className, LPCSTR caption, DWORD style, int x, int y, int width, int height,
                              HWND parent, HMENU menu) {
    HWND made = CreateWindow(className, caption, style, x, y, width, height, parent, menu, GetModuleHandle(nullptr),
                             this);
    // attach sets window_ during CreateWindow; a window that did not take this object fails the
    // comparison.
    return made && made == window_ ? made : HWND();
}

LRESULT WindowObject::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window_, message, wParam, lParam);
}

void WindowObject::attach(HWND hwnd) {
    window_ = hwnd;
    SetWindowLong(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
}

void WindowObject::detach() {
    if (window_ && IsWindow(window_)) SetWindowLong(window_, 0, 0);
    window_ = HWND();
}

LRESULT CALLBACK WindowObject::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* object = reinterpret_cast<WindowObject*>(GetWindowLong(hwnd, 0));
    if (!object && message == WM_NCCREATE) {
        // The creation parameter names the object; a window made through a
        // creator that could not pass one takes the object being created.
        object = static_cast<WindowObject*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
        UiContext& ui = uiContext();
        if (!object) object = ui.creatingWindow;
        if (ui.creatingWindow == object) ui.creatingWindow = nullptr;
        if (object) object->attach(hwnd);
    }
    if (!object) {
        // A window of the class made without its object cannot work.
        if (message == WM_CREATE) return -1;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    const LRESULT result = object->handle(message, wParam, lParam);
    // handle may have deleted or detached the object. attachedTo checks this by address, so
    // lifetime_ is read only from an object still attached.
    if (message == WM_DESTROY && attachedTo(hwnd) == object) {
        object->detach();
        if (object->lifetime_ == Lifetime::EndsWithWindow) delete object;
    }
    return result;
}
