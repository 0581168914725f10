// Window plumbing shared by the programs: registering a window class the
// program's way, replacing a window's procedure for a while, and putting
// text on the clipboard, and the program's dialog colours.
#pragma once

#include "platform/win16.h"

// Redraw on either resize, double clicks, a byte-aligned window: 0x200B.
inline constexpr UINT kAppClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_BYTEALIGNWINDOW;
// Where the window's object pointer lives.
inline constexpr int kAppWindowExtraBytes = 4;

// Registers a class of the program instance with the standard application
// icon, the arrow cursor, the stock white brush and no menu; returns what
// RegisterClass gives.
ATOM RegisterAppClass(LPCSTR className, WNDPROC windowProc);
BOOL UnregisterAppClass(LPCSTR className);

// While it lives, `procedure` is the window's procedure; the one it replaced
// is put back when it goes.
class WindowSubclass {
public:
    WindowSubclass(WNDPROC procedure, HWND window);
    ~WindowSubclass();
    WindowSubclass(const WindowSubclass&) = delete;
    WindowSubclass& operator=(const WindowSubclass&) = delete;

    WNDPROC previous() const { return previous_; }
    HWND window() const { return window_; }
    // Hands a message on to the replaced procedure.
    LRESULT callPrevious(UINT message, WPARAM wParam, LPARAM lParam) const {
        return CallWindowProc(previous_, window_, message, wParam, lParam);
    }

private:
    WNDPROC previous_ = nullptr;
    HWND window_;
    FARPROC instance_ = nullptr;
};

// Puts the text on the clipboard as CF_TEXT for the owner window; false when
// the clipboard cannot be opened (the text is then not kept anywhere).
bool CopyTextToClipboard(HWND owner, const char* text);

// WM_CTLCOLOR of the program's own dialogs: the dialog and its static texts
// drawn on `brush` (text without a background box); 0 for other kinds, or
// when there is no brush, so the default colours apply.
LRESULT DialogColour(HBRUSH brush, WPARAM wParam, LPARAM lParam);
