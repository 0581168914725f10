// An object of ours that a window carries: the one place where an object is
// attached to a window (window long 0) and its messages dispatched to it.
//
// Lifetime, fixed when the object is made:
// - EndsWithWindow: made with new and handed to its window, which deletes it
//   once WM_DESTROY is handled. The creator keeps a pointer only while the
//   window lives, and nothing else deletes the object.
// - OutlivesWindow: owned in the ordinary way (a member, a unique_ptr); its
//   window may go first, and the object then only forgets the handle. When
//   the object goes first, it takes its window with it.
//
// The object is handed to CreateWindow as its creation parameter
// (makeWindow) and attached at WM_NCCREATE, before the window hears anything
// else; a window of such a class made without an object refuses WM_CREATE.
#pragma once

#include "platform/win16.h"

class WindowObject {
public:
    enum class Lifetime { EndsWithWindow, OutlivesWindow };

    virtual ~WindowObject();
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;

    HWND window() const { return window_; }

    // The object attached to the window, null for none (or a vanished window).
    static WindowObject* attachedTo(HWND window);
    // The same, when it is of class T.
    template <class T>
    static T* attached(HWND window) {
        return dynamic_cast<T*>(attachedTo(window));
    }
    // The window procedure of every class whose windows carry an object.
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    explicit WindowObject(Lifetime lifetime);

    // CreateWindow with this object as the one the window carries; null when
    // the window could not be made (an EndsWithWindow object then still
    // belongs to its creator).
    HWND makeWindow(LPCSTR className, LPCSTR caption, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU menu = HMENU());
    // Every message of the window, WM_NCCREATE included; the default is
    // DefWindowProc. After WM_DESTROY has been handled the window forgets
    // the object, and an EndsWithWindow object is deleted.
    virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = HWND();

private:
    void attach(HWND hwnd);
    void detach();

    Lifetime lifetime_;
};
