// The installer's window kit: every window of setup is an object of class
// "wnd123" whose virtual operations receive its messages. The object is handed
// over in CreateWindow's creation parameter and attached at WM_NCCREATE; it
// keeps the message's wParam and lParam for the operation to read. The main
// window (the backdrop, made first) posts WM_QUIT when it is destroyed.
#pragma once

#include "platform/win16.h"

class InstallerWindow {
public:
    static constexpr const char* kClassName = "wnd123";

    InstallerWindow() = default;
    virtual ~InstallerWindow();
    InstallerWindow(const InstallerWindow&) = delete;
    InstallerWindow& operator=(const InstallerWindow&) = delete;

    // Registers "wnd123" once per program; false when that fails.
    static bool registerClass();
    static void unregisterClass();

    // Makes the window; false when CreateWindow fails.
    bool create(LPCSTR caption, DWORD style, int x, int y, int width, int height, bool mainWindow,
                HWND parent = HWND());
    HWND window() const { return window_; }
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
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT dispatch(UINT message);

    HWND window_;
    bool mainWindow_ = false;
    WPARAM wParam_ = 0;
    LPARAM lParam_ = 0;
};
