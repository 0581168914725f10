#include "app_window.h"

#include "core/internal_error.h"
#include "ui_context.h"
#include "checked_calls.h"

namespace {
constexpr const char* kSource = "wins";
constexpr int kPaintLine = 103;
}  // namespace

AppWindow::AppWindow(Lifetime lifetime) : WindowObject(lifetime) { uiContext().creatingWindow = this; }

AppWindow::~AppWindow() {
    UiContext& ui = uiContext();
    if (ui.hoverWindow == this) ui.hoverWindow = nullptr;
}

void AppWindow::enter() {
    UiContext& ui = uiContext();
    AppWindow* before = ui.hoverWindow;
    // Changed before leave() is called, so the window being left already sees its successor as the
    // hover window.
    ui.hoverWindow = this;
    if (before && before != this) before->leave();
}

void AppWindow::paint(HDC) { reportInternalError(kSource, kPaintLine); }

void AppWindow::showExplanation(const char*) {}

void AppWindow::moveTo(int x, int y) {
    // The size is taken before the edges are overwritten: edges 10 and 110 moved to x 50 become 50
    // and 150.
    int width = right_ - left_, height = bottom_ - top_;
    left_ = static_cast<std::int16_t>(x);
    top_ = static_cast<std::int16_t>(y);
    right_ = static_cast<std::int16_t>(x + width);
    bottom_ = static_cast<std::int16_t>(y + height);
    if (window_) CheckedMoveWindow(window_, left_, top_, width, height, FALSE);
}

AppWindow* AppWindow::fromWindow(HWND window) { return attached<AppWindow>(window); }

HWND AppWindow::createWindow(LPCSTR className, LPCSTR caption, DWORD style, int x, int y, int width, int height,
                             HWND parent, HMENU menu) {
    left_ = static_cast<std::int16_t>(x);
    top_ = static_cast<std::int16_t>(y);
    right_ = static_cast<std::int16_t>(x + width);
    bottom_ = static_cast<std::int16_t>(y + height);
    uiContext().creatingWindow = this;
    HWND made = CheckedCreateWindow(className, caption, style, x, y, width, height, parent, menu,
                                    GetModuleHandle(nullptr), this);
    if (uiContext().creatingWindow == this) uiContext().creatingWindow = nullptr;
    return made;
}

LRESULT AppWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        if (uiContext().hoverWindow == this) uiContext().hoverWindow = nullptr;
        uiContext().windowList.remove(window_);
        return defaultHandling(message, wParam, lParam);
    case WM_MOUSEMOVE:
        if (uiContext().hoverWindow != this) enter();
        return defaultHandling(message, wParam, lParam);
    case WM_PAINT:
        PaintAppWindow(window_, message);
        return 0;
    default:
        return defaultHandling(message, wParam, lParam);
    }
}

void PaintAppWindow(HWND window, UINT message) {
    AppWindow* object = AppWindow::fromWindow(window);
    if (!object) return;
    // For WM_PAINT, BeginPaint marks the invalid area as painted; without it Windows would keep
    // sending the message. Any other message value draws at once on the whole client area.
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = CheckedBeginPaint(window, &ps);
        object->paint(dc);
        EndPaint(window, &ps);
        return;
    }
    HDC dc = CheckedGetDC(window);
    object->paint(dc);
    CheckedReleaseDC(window, dc);
}
