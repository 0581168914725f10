/*
 * Hosts the controls under test in a visible top-level window and turns the WM_COMMAND messages
 * they send into a list that tests can read. The constructor passes its own pointer as the
 * creation parameter, and the window procedure stores it in the window's extra bytes on WM_CREATE.
 * Later commands fetch it back to find the object whose list they extend.
 */
#include "control_parent.h"

ControlParent::ControlParent() {
    WNDCLASS wc;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = 4;
    wc.lpszClassName = "ctlparent";
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    RegisterClass(&wc);
    window_ = CreateWindow("ctlparent", "Controls", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, HWND(), HMENU(),
                           HINSTANCE(), this);
}

ControlParent::~ControlParent() {
    // A test may already have destroyed the window itself.
    if (IsWindow(window_)) DestroyWindow(window_);
}

HWND ControlParent::add(const char* className, const char* text, DWORD style, RECT where, int id) {
    return CreateWindow(className, text, WS_CHILD | WS_VISIBLE | style, where.left, where.top,
                        where.right - where.left, where.bottom - where.top, window_, HMENU(static_cast<WORD>(id)),
                        HINSTANCE(), nullptr);
}

std::vector<WORD> ControlParent::codesOf(int id) const {
    std::vector<WORD> out;
    for (const Notification& n : notifications)
        if (n.id == id) out.push_back(n.code);
    return out;
}

POINT ControlParent::at(HWND control, int dx, int dy) {
    RECT r;
    GetWindowRect(control, &r);
    // A negative offset picks the middle, separately for each axis: at(b, 6) lies 6 pixels from
    // the left edge at half height.
    return POINT{dx < 0 ? (r.left + r.right) / 2 : r.left + dx, dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy};
}

LRESULT CALLBACK ControlParent::proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        SetWindowLong(hwnd, 0, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
        return 0;
    }
    if (message == WM_COMMAND) {
        if (auto* self = reinterpret_cast<ControlParent*>(GetWindowLong(hwnd, 0)))
            self->notifications.push_back(Notification{static_cast<int>(wParam), HIWORD(static_cast<DWORD>(lParam))});
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
