// The installer's window kit: every window of setup is an object of class
// "wnd123" whose virtual operations receive its messages. The object outlives
// its window (its owner deletes it, and it takes a window still there with
// it); it keeps the message's wParam and lParam for the operation to read.
// The main window (the backdrop, made first) posts WM_QUIT when it is
// destroyed.
#pragma once

#include "platform/win16.h"
#include "ui/window_object.h"

class InstallerWindow : public WindowObject {
public:
    static constexpr const char* kClassName = "wnd123";

    InstallerWindow() : WindowObject(Lifetime::OutlivesWindow) {}

    // Registers "wnd123" once per program; false when that fails.
    static bool registerClass();
    static void unregisterClass();

    // Makes the window; false when CreateWindow fails.
    bool create(LPCSTR caption, DWORD style, int x, int y, int width, int height, bool mainWindow,
                HWND parent = HWND());
    bool isMainWindow() const { return mainWindow_; }

protected:
    WPARAM wParam() const { return wParam_; }
    LPARAM lParam() const { return lParam_; }
    LRESULT defaultHandling(UINT message);

    // In the kit's slot order; each default hands the message to DefWindowProc,
    // except onClose, which destroys the window.
    virtual LRESULT onCreate() { return defaultHandling(WM_CREATE); }
    virtual LRESULT onDestroy() { return defaultHandling(WM_DESTROY); }
    virtual LRESULT onClose();
    virtual void onPaint(HDC) {}
    virtual LRESULT onLeftButtonUp() { return defaultHandling(WM_LBUTTONUP); }
    virtual LRESULT onLeftButtonDoubleClick() { return defaultHandling(WM_LBUTTONDBLCLK); }
    virtual LRESULT onMouseMove() { return defaultHandling(WM_MOUSEMOVE); }
    virtual LRESULT onCharacter() { return defaultHandling(WM_CHAR); }
    virtual LRESULT onOtherMessage(UINT message) { return defaultHandling(message); }

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT dispatch(UINT message);

    bool mainWindow_ = false;
    WPARAM wParam_ = 0;
    LPARAM lParam_ = 0;
};
