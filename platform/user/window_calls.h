// USER: window classes and windows.
#pragma once

#include "../win16_types.h"
#include "user_constants.h"

using LONG_PTR = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// The handle members need no initialiser because Handle's own constructor sets them to 0, so a
// default-built WNDCLASS is zero or null throughout.
struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
};

// What WM_NCCREATE and WM_CREATE carry (lParam points at it).
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height comes before width and y before x, the reverse of the CreateWindow arguments, so
    // positional initialisation in argument order would swap them.
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    // Signed here but DWORD in CreateWindow: a style with the top bit set, 0x80000000, reads as
    // negative, so test bits with &.
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

ATOM RegisterClass(const WNDCLASS* wc);
// The class record counts its live windows and cannot go while any remain, so those are destroyed
// first.
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out);
int GetClassName(HWND hwnd, LPSTR buffer, int size);
WORD GetClassWord(HWND hwnd, int index);
WORD SetClassWord(HWND hwnd, int index, WORD value);
LONG_PTR GetClassLong(HWND hwnd, int index);
LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value);

// A child takes `menu` as its identifier. `param` reaches WM_CREATE in the
// CREATESTRUCT.
HWND CreateWindow(LPCSTR className, LPCSTR caption, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR caption, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
// Handles run in turn from 0x0010 to 0xFFEF, so a stale one can name a different window once the
// numbers wrap.
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);
BOOL EnableWindow(HWND hwnd, BOOL enable);
void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// `insertAfter` is either a window or a special value such as HWND_BOTTOM (1); the window table
// keeps those values out of its handle range.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
void BringWindowToTop(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
HWND GetDesktopWindow();
HWND GetDlgItem(HWND parent, int id);
// The window record keeps the identifier as a WORD, so -1 is held there as 65535.
int GetDlgCtrlID(HWND hwnd);

int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);
void SetWindowText(HWND hwnd, LPCSTR text);

// Class names compare ignoring case; a null name or caption matches any.
HWND FindWindow(LPCSTR className, LPCSTR caption);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumTaskWindows(HANDLE task, WNDENUMPROC proc, LPARAM lParam);

// Window data: GWL_* / GWW_* indices or byte offsets into the extra bytes.
// Each four extra bytes hold one pointer-sized value.
LONG_PTR GetWindowLong(HWND hwnd, int index);
// Returns the previous value. When a window procedure is replaced, keep that result and pass it to
// CallWindowProc for messages the new one does not handle.
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);

void GetWindowRect(HWND hwnd, RECT* rect);
void GetClientRect(HWND hwnd, RECT* rect);
void ClientToScreen(HWND hwnd, POINT* point);
void ScreenToClient(HWND hwnd, POINT* point);
void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point);

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Rectangles.
void SetRect(RECT* rect, int left, int top, int right, int bottom);
void SetRectEmpty(RECT* rect);
void CopyRect(RECT* to, const RECT* from);
BOOL IsRectEmpty(const RECT* rect);
// Right and bottom edges lie outside: a rectangle 0,0,10,10 holds the point 9,9 but not 10,10.
BOOL PtInRect(const RECT* rect, POINT point);
void OffsetRect(RECT* rect, int dx, int dy);
// Each side moves, so the width changes by twice dx: 10..20 with dx 2 becomes 8..22, and a
// negative dx shrinks it.
void InflateRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
