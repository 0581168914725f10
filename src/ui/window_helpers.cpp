/*
 * Wraps the platform calls for window classes, replaced window procedures, clipboard text and
 * dialog colours. WindowSubclass keeps the old procedure from construction to destruction, so its
 * lifetime marks how long the replacement holds. The other functions keep no state between calls.
 */
#include "window_helpers.h"

#include "checked_calls.h"

#include <cstring>

ATOM RegisterAppClass(LPCSTR className, WNDPROC windowProc) {
    WNDCLASS wc;
    wc.style = kAppClassStyle;
    wc.lpfnWndProc = windowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = kAppWindowExtraBytes;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hIcon = CheckedLoadIcon(HINSTANCE(), IDI_APPLICATION);
    wc.hCursor = CheckedLoadCursor(HINSTANCE(), IDC_ARROW);
    wc.hbrBackground = HBRUSH(CheckedGetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = className;
    return RegisterClass(&wc);
}

BOOL UnregisterAppClass(LPCSTR className) { return UnregisterClass(className, GetModuleHandle(nullptr)); }

WindowSubclass::WindowSubclass(WNDPROC procedure, HWND window) : window_(window) {
    instance_ = CheckedMakeProcInstance(reinterpret_cast<FARPROC>(procedure), GetModuleHandle(nullptr));
    previous_ = reinterpret_cast<WNDPROC>(
        CheckedSetWindowLong(window_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(instance_)));
}

WindowSubclass::~WindowSubclass() {
    // The window may have gone first; then there is nothing to put back.
    if (IsWindow(window_) && previous_) SetWindowLong(window_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    // Freed last, once the window has been given its old procedure back or is gone.
    FreeProcInstance(instance_);
}

bool CopyTextToClipboard(HWND owner, const char* text) {
    if (!text) text = "";
    std::size_t length = std::strlen(text);
    // The extra byte, zeroed by GMEM_ZEROINIT, ends the string that CF_TEXT requires; the copy
    // below leaves it out.
    HGLOBAL block = CheckedGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(length + 1));
    char* p = static_cast<char*>(CheckedGlobalLock(block));
    std::memcpy(p, text, length);
    GlobalUnlock(block);
    if (!OpenClipboard(owner)) {
        GlobalFree(block);  // nobody took it
        return false;
    }
    CheckedEmptyClipboard();
    // From here the system owns the block, so it is not freed on this path.
    CheckedSetClipboardData(CF_TEXT, block);
    CheckedCloseClipboard();
    return true;
}

LRESULT DialogColour(HBRUSH brush, WPARAM wParam, LPARAM lParam) {
    // The control kind travels in the high word of lParam and the control's window in the low
    // word.
    const WORD kind = HIWORD(static_cast<DWORD>(lParam));
    if (!brush || (kind != CTLCOLOR_DLG && kind != CTLCOLOR_STATIC)) return 0;
    SetBkMode(HDC(static_cast<WORD>(wParam)), TRANSPARENT);
    return brush.value;
}
