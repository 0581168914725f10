/*
 * Records the messages that reach the windows of two registered classes, in order of arrival,
 * under readable names instead of handles. They all pass through one static procedure, which finds
 * the log through a static pointer, so one log is current at a time. A name is held ready before
 * creation and bound to the handle at WM_NCCREATE. The message is logged first, then offered to
 * the handler, and goes to DefWindowProc unless the handler claims it.
 */
#include "window_log.h"

WindowLog* WindowLog::current_ = nullptr;

WindowLog::WindowLog() {
    current_ = this;
    WNDCLASS wc;
    wc.lpfnWndProc = &WindowLog::proc;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    // Enough for one 64-bit pointer at offset 0.
    wc.cbWndExtra = 8;
    wc.lpszClassName = className;
    RegisterClass(&wc);
    // Only style and name change for the second class; procedure, brush, cursor and extra bytes
    // carry over.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = doubleClickClass;
    RegisterClass(&wc);
}

// Windows may outlive the log; with no current log their messages go straight to DefWindowProc.
WindowLog::~WindowLog() { current_ = nullptr; }

HWND WindowLog::make(const std::string& name, DWORD style, RECT r, HWND parent, WORD id, const char* cls) {
    // CreateWindow sends WM_NCCREATE before it returns, so proc needs the name before the caller
    // has a handle.
    pendingName_ = name;
    HWND h = CreateWindow(cls, name.c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                          HMENU(id), HINSTANCE(), nullptr);
    pendingName_.clear();
    return h;
}

LRESULT WindowLog::proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowLog* log = current_;
    if (log) {
        if (message == WM_NCCREATE && !log->names_.count(hwnd.value)) log->names_[hwnd.value] = log->pendingName_;
        auto it = log->names_.find(hwnd.value);
        // Logging comes before the handler, so a swallowed message still shows, and messages the
        // handler causes follow it.
        log->entries_.push_back(
            LoggedMessage{it == log->names_.end() ? "?" : it->second, message, wParam, lParam});
        LRESULT result = 0;
        if (log->handler && log->handler(hwnd, message, wParam, lParam, result)) return result;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The outer loop runs over the entries, so the result keeps arrival order whatever order the
// arguments have.
std::vector<std::string> WindowLog::only(std::initializer_list<UINT> messages) const {
    std::vector<std::string> out;
    for (const LoggedMessage& e : entries_)
        for (UINT m : messages)
            if (e.message == m) out.push_back(e.window + ":" + messageName(m));
    return out;
}

std::vector<LoggedMessage> WindowLog::of(const std::string& window, UINT message) const {
    std::vector<LoggedMessage> out;
    for (const LoggedMessage& e : entries_)
        if (e.window == window && e.message == message) out.push_back(e);
    return out;
}

// Unlisted messages appear in decimal: WM_USER + 2 gives "1026".
std::string messageName(UINT m) {
    switch (m) {
    case WM_NCCREATE: return "NCCREATE";
    case WM_CREATE: return "CREATE";
    case WM_SIZE: return "SIZE";
    case WM_MOVE: return "MOVE";
    case WM_SHOWWINDOW: return "SHOWWINDOW";
    case WM_NCACTIVATE: return "NCACTIVATE";
    case WM_ACTIVATE: return "ACTIVATE";
    case WM_SETFOCUS: return "SETFOCUS";
    case WM_KILLFOCUS: return "KILLFOCUS";
    case WM_DESTROY: return "DESTROY";
    case WM_NCDESTROY: return "NCDESTROY";
    case WM_PAINT: return "PAINT";
    case WM_NCPAINT: return "NCPAINT";
    case WM_ERASEBKGND: return "ERASEBKGND";
    case WM_TIMER: return "TIMER";
    case WM_KEYDOWN: return "KEYDOWN";
    case WM_KEYUP: return "KEYUP";
    case WM_CHAR: return "CHAR";
    case WM_SYSKEYDOWN: return "SYSKEYDOWN";
    case WM_SYSKEYUP: return "SYSKEYUP";
    case WM_SYSCHAR: return "SYSCHAR";
    case WM_CLOSE: return "CLOSE";
    case WM_LBUTTONDOWN: return "LBUTTONDOWN";
    case WM_LBUTTONUP: return "LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "LBUTTONDBLCLK";
    case WM_MOUSEMOVE: return "MOUSEMOVE";
    case WM_MOUSEWHEEL: return "MOUSEWHEEL";
    case WM_CANCELMODE: return "CANCELMODE";
    case WM_PARENTNOTIFY: return "PARENTNOTIFY";
    case WM_USER: return "USER";
    case WM_USER + 1: return "USER+1";
    default: return std::to_string(m);
    }
}
