#include "installer_window.h"

#include "ui/checked_calls.h"

InstallerWindow::~InstallerWindow() {
    // An object deleted before its window: the window must not call it again.
    if (window_ && IsWindow(window_)) {
        SetWindowLong(window_, 0, 0);
        DestroyWindow(window_);
    }
}

bool InstallerWindow::registerClass() {
    WNDCLASS wc;
    if (GetClassInfo(GetModuleHandle(nullptr), kClassName, &wc)) return true;
    wc = WNDCLASS();
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = windowProc;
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
    HWND made = CreateWindow(kClassName, caption, style, x, y, width, height, parent, HMENU(),
                             GetModuleHandle(nullptr), this);
    return made && made == window_;
}

LRESULT InstallerWindow::defaultHandling(UINT message) { return DefWindowProc(window_, message, wParam_, lParam_); }

LRESULT InstallerWindow::onClose() {
    DestroyWindow(window_);
    return 0;
}

LRESULT CALLBACK InstallerWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<InstallerWindow*>(GetWindowLong(hwnd, 0));
    if (!self && message == WM_NCCREATE) {
        self = static_cast<InstallerWindow*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
        if (self) {
            SetWindowLong(hwnd, 0, reinterpret_cast<LONG_PTR>(self));
            self->window_ = hwnd;
        }
    }
    if (!self) return DefWindowProc(hwnd, message, wParam, lParam);
    self->wParam_ = wParam;
    self->lParam_ = lParam;
    return self->dispatch(message);
}

LRESULT InstallerWindow::dispatch(UINT message) {
    switch (message) {
    case WM_CREATE: return onCreate();
    case WM_DESTROY: {
        LRESULT result = onDestroy();
        SetWindowLong(window_, 0, 0);
        if (mainWindow_) PostQuitMessage(0);
        window_ = HWND();
        return result;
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
