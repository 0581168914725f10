#include "installer_window.h"

#include "ui/checked_calls.h"

bool InstallerWindow::registerClass() {
    WNDCLASS wc;
    if (GetClassInfo(GetModuleHandle(nullptr), kClassName, &wc)) return true;
    wc = WNDCLASS();
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = sizeof(void*);
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hIcon = CheckedLoadIcon(HINSTANCE(), IDI_APPLICATION);
    wc.hCursor = CheckedLoadCursor(HINSTANCE(), IDC_ARROW);
    wc.hbrBackground = HBRUSH(CheckedGetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
}

void InstallerWindow::unregisterClass() { UnregisterClass(kClassName, GetModuleHandle(nullptr)); }

bool InstallerWindow::create(LPCSTR caption, DWORD style, int x, int y, int width, int height, bool mainWindow,
                      HWND parent) {
    mainWindow_ = mainWindow;
    return makeWindow(kClassName, caption, style, x, y, width, height, parent) != HWND();
}

LRESULT InstallerWindow::defaultHandling(UINT message) { return DefWindowProc(window_, message, wParam_, lParam_); }

LRESULT InstallerWindow::onClose() {
    DestroyWindow(window_);
    return 0;
}

LRESULT InstallerWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    wParam_ = wParam;
    lParam_ = lParam;
    return dispatch(message);
}

LRESULT InstallerWindow::dispatch(UINT message) {
    switch (message) {
    case WM_CREATE: return onCreate();
    case WM_DESTROY: {
        LRESULT result = onDestroy();
        if (mainWindow_) PostQuitMessage(0);
        return result;  // the window forgets the object once this returns
    }
    case WM_CLOSE: return onClose();
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = CheckedBeginPaint(window_, &paint);
        onPaint(dc);
        EndPaint(window_, &paint);
        return 0;
    }
    case WM_LBUTTONUP: return onLeftButtonUp();
    case WM_LBUTTONDBLCLK: return onLeftButtonDoubleClick();
    case WM_MOUSEMOVE: return onMouseMove();
    case WM_CHAR: return onCharacter();
    default: return onOtherMessage(message);
    }
}
