// Checked platform calls.
//
// A platform call that must not fail goes through its Checked wrapper: the
// wrapper makes the call with exactly its arguments, tests the result against
// the call's failure value and, on failure, reports an internal error of
// source "..\src\winerr" with the line that belongs to that wrapper alone; the
// report ends the program. Any other result, a short read or write included,
// is passed back unchanged.
//
// Lines: BeginPaint 13, BitBlt 19, CloseClipboard 25, CreateCompatibleDC 31,
// CreatePen 37, CreateWindow 44, CreateSolidBrush 50, DeleteDC 56,
// DeleteObject 62, DestroyWindow 68, EmptyClipboard 81, EnumChildWindows 87,
// GetClassName 99, GetDC 105, GetModuleFileName 111, GetObject 117,
// GetStockObject 123, GlobalAlloc 135, GlobalLock 141, _lclose 147, LineTo 153,
// LoadCursor 171, LoadIcon 177, LoadModule 183, _lread 189, _lwrite 195,
// MakeProcInstance 201, MessageBox 207, MoveWindow 213, PostMessage 219,
// ReleaseDC 225, SelectObject 231, SetBkColor 237, SetClipboardData 243,
// TextOut 284, WritePrivateProfileString 296, DialogBoxParam 75 (only -1 is a
// failure: a dialog may end with 0), LoadAccelerators 159, LoadBitmap 165,
// SetMenu 255.
#pragma once

#include "platform/win16.h"

inline constexpr const char* kWinerrSource = "..\\src\\winerr";

HDC CheckedBeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL CheckedBitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL CheckedCloseClipboard();
HDC CheckedCreateCompatibleDC(HDC dc);
HPEN CheckedCreatePen(int style, int width, COLORREF color);
HWND CheckedCreateWindow(LPCSTR className, LPCSTR caption, DWORD style, int x, int y, int width, int height,
                         HWND parent, HMENU menu, HINSTANCE instance, void* param);
HBRUSH CheckedCreateSolidBrush(COLORREF color);
BOOL CheckedDeleteDC(HDC dc);
BOOL CheckedDeleteObject(HGDIOBJ object);
BOOL CheckedDestroyWindow(HWND hwnd);
BOOL CheckedEmptyClipboard();
BOOL CheckedEnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
int CheckedGetClassName(HWND hwnd, LPSTR buffer, int size);
HDC CheckedGetDC(HWND hwnd);
int CheckedDialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
HACCEL CheckedLoadAccelerators(HINSTANCE instance, LPCSTR name);
HBITMAP CheckedLoadBitmap(HINSTANCE instance, LPCSTR name);
BOOL CheckedSetMenu(HWND hwnd, HMENU menu);
int CheckedGetModuleFileName(HINSTANCE module, LPSTR buffer, int size);
int CheckedGetObject(HGDIOBJ object, int size, void* buffer);
HGDIOBJ CheckedGetStockObject(int index);
HGLOBAL CheckedGlobalAlloc(UINT flags, DWORD bytes);
void* CheckedGlobalLock(HGLOBAL block);
HFILE Checked_lclose(HFILE file);
BOOL CheckedLineTo(HDC dc, int x, int y);
HCURSOR CheckedLoadCursor(HINSTANCE instance, LPCSTR name);
HICON CheckedLoadIcon(HINSTANCE instance, LPCSTR name);
// Only 0 is reported; the error codes below 32 are the caller's to tell.
HINSTANCE CheckedLoadModule(LPCSTR moduleName, LPVOID parameterBlock);
int Checked_lread(HFILE file, void* buffer, UINT count);
int Checked_lwrite(HFILE file, const void* buffer, UINT count);
FARPROC CheckedMakeProcInstance(FARPROC proc, HINSTANCE instance);
int CheckedMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// MoveWindow gives no result here; it fails exactly when the handle is no
// window, which is what the wrapper tests.
decltype(MoveWindow(HWND(), 0, 0, 0, 0, 0)) CheckedMoveWindow(HWND hwnd, int x, int y, int width, int height,
                                                             BOOL repaint);
BOOL CheckedPostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int CheckedReleaseDC(HWND hwnd, HDC dc);
HGDIOBJ CheckedSelectObject(HDC dc, HGDIOBJ object);
COLORREF CheckedSetBkColor(HDC dc, COLORREF color);
HANDLE CheckedSetClipboardData(UINT format, HANDLE data);
BOOL CheckedTextOut(HDC dc, int x, int y, LPCSTR text, int count);
BOOL CheckedWritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// These forward the call and test nothing: their results tell no failure.
HWND CheckedSetFocus(HWND hwnd);
COLORREF CheckedSetPixel(HDC dc, int x, int y, COLORREF color);
UINT CheckedSetTextAlign(HDC dc, UINT align);
LONG_PTR CheckedSetWindowLong(HWND hwnd, int index, LONG_PTR value);
