// The base of every window class of the program's own (other than the
// dialogs): a WindowObject, by default one that ends with its window, with
// the framework's hover, painting and place. The class's procedure finds
// the object in window long 0 and deletes it when the window goes, so a
// creator keeps a pointer only while the window lives.
//
// Protocol: the constructor makes the object the creating window; the
// derived constructor then makes the window (createWindow), whose
// WM_NCCREATE attaches the object. Classes register AppWindow::procedure (or
// call it from their own) and override handle() for their messages, handing
// the rest to AppWindow::handle.
#pragma once

#include "window_object.h"

#include "platform/win16.h"

#include <cstdint>

class AppWindow : public WindowObject {
public:
    ~AppWindow() override;

    // The mouse has entered the window: this becomes the hover window and
    // the one before it is told it was left.
    virtual void enter();
    // The mouse has entered another of the program's windows.
    virtual void leave() {}
    // Every class draws itself; the base reports an internal error.
    virtual void paint(HDC dc);
    // Shows (text) or clears (null) a one-line explanation.
    virtual void showExplanation(const char* text);

    RECT rect() const { return RECT{left_, top_, right_, bottom_}; }
    // Moves the window so its top left is (x, y), keeping its size; no repaint.
    void moveTo(int x, int y);

    // The object of a window of this framework, or null.
    static AppWindow* fromWindow(HWND window);

protected:
    AppWindow() : AppWindow(Lifetime::EndsWithWindow) {}
    // An object that outlives its window (a program's main window, held by
    // the program) is owned by its holder instead.
    explicit AppWindow(Lifetime lifetime);
    // CreateWindow through the checked wrapper with this object as the one
    // being created; the window's rectangle is taken as the object's.
    HWND createWindow(LPCSTR className, LPCSTR caption, DWORD style, int x, int y, int width, int height,
                      HWND parent, HMENU menu = HMENU());
    // The framework's handling: WM_DESTROY takes the window off the
    // program's lists (the object is deleted once it returns), WM_MOUSEMOVE
    // enters, WM_PAINT paints; the rest goes to DefWindowProc.
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT defaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProc(window_, message, wParam, lParam);
    }

    std::int16_t left_ = 0;
    std::int16_t top_ = 0;
    std::int16_t right_ = 0;
    std::int16_t bottom_ = 0;
};

// Paints the window's object now: inside BeginPaint/EndPaint for WM_PAINT,
// on a GetDC context for any other message (to redraw outside WM_PAINT).
void PaintAppWindow(HWND window, UINT message);
