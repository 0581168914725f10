#include "app_window.h"

#include "core/internal_error.h"
#include "ui_context.h"
#include "checked_calls.h"

#include <memory>

namespace {
constexpr const char* kSource = "wins";
constexpr int kPaintLine = 103;
}  // namespace

AppWindow::AppWindow() {
    uiContext().creatingWindow = this;
    uiContext().live.insert(this);
}

AppWindow::~AppWindow() {
    UiContext& ui = uiContext();
    if (ui.hoverWindow == this) ui.hoverWindow = nullptr;
    if (ui.creatingWindow == this) ui.creatingWindow = nullptr;
    ui.live.erase(this);
}

void AppWindow::enter() {
    UiContext& ui = uiContext();
    AppWindow* before = ui.hoverWindow;
    ui.hoverWindow = this;
    if (before && before != this) before->leave();
}

void AppWindow::paint(HDC) { reportInternalError(kSource, kPaintLine); }

void AppWindow::showExplanation(const char*) {}

void AppWindow::moveTo(int x, int y) {
    int width = right_ - left_, height = bottom_ - top_;
    left_ = static_cast<std::int16_t>(x);
    top_ = static_cast<std::int16_t>(y);
    right_ = static_cast<std::int16_t>(x + width);
    bottom_ = static_cast<std::int16_t>(y + height);
    if (window_) CheckedMoveWindow(window_, left_, top_, width, height, FALSE);
}

AppWindow* AppWindow::fromWindow(HWND window) {
    if (!window || !IsWindow(window)) return nullptr;
    auto* object = reinterpret_cast<AppWindow*>(GetWindowLong(window, 0));
    if (!object || !uiContext().live.count(object) || object->window_ != window) return nullptr;
    return object;
}

HWND AppWindow::createWindow(LPCSTR className, LPCSTR caption, DWORD style, int x, int y, int width, int height,
                             HWND parent, HMENU menu) {
    left_ = static_cast<std::int16_t>(x);
    top_ = static_cast<std::int16_t>(y);
    right_ = static_cast<std::int16_t>(x + width);
    bottom_ = static_cast<std::int16_t>(y + height);
    uiContext().creatingWindow = this;
    HWND made = CheckedCreateWindow(className, caption, style, x, y, width, height, parent, menu,
                                    GetModuleHandle(nullptr), nullptr);
    if (uiContext().creatingWindow == this) uiContext().creatingWindow = nullptr;
    return made;
}

void AppWindow::attach(HWND hwnd) {
    window_ = hwnd;
    SetWindowLong(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
}

void AppWindow::detach() {
    if (uiContext().hoverWindow == this) uiContext().hoverWindow = nullptr;
    if (!window_) return;
    SetWindowLong(window_, 0, 0);
    uiContext().windowList.remove(window_);
}

LRESULT AppWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: {
        detach();
        HWND hwnd = window_;
        window_ = HWND();
        std::unique_ptr<AppWindow> gone(this);  // the object goes with its window
        gone.reset();
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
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

LRESULT CALLBACK AppWindow::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        AppWindow* object = uiContext().creatingWindow;
        // A window of the class made without its object cannot work.
        if (!object) return -1;
        uiContext().creatingWindow = nullptr;
        object->attach(hwnd);
        return object->handle(message, wParam, lParam);
    }
    AppWindow* object = reinterpret_cast<AppWindow*>(GetWindowLong(hwnd, 0));
    if (!object) return DefWindowProc(hwnd, message, wParam, lParam);
    return object->handle(message, wParam, lParam);
}

void PaintAppWindow(HWND window, UINT message) {
    AppWindow* object = AppWindow::fromWindow(window);
    if (!object) return;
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
