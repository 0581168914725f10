/*
 * Makes Windows calls and turns a failed one into an internal error at once, so that callers can
 * use the result without testing it. A wrapper makes its call, decides whether the result is that
 * call's failure value and hands both to checked(), which reports or passes the result back. The
 * decision stays in the wrapper because the calls disagree: many fail with 0, some with -1,
 * SetBkColor with a value of its own. Nothing is kept between calls, and what a call hands out is
 * the caller's to release, as with the bare call.
 */
#include "checked_calls.h"

#include "core/internal_error.h"

#include <type_traits>

namespace {

// Takes the verdict ready-made, since a zero that is failure for one call is success for another.
// The line identifies the wrapper and is no position in this file: it has to match the header's
// list even when code moves.
template <class T>
T checked(T result, bool failed, int line) {
    if (failed) reportInternalError(kWinerrSource, line);
    return result;
}

}  // namespace

// The caller still owes an EndPaint with the same structure.
HDC CheckedBeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    const HDC dc = BeginPaint(hwnd, paint);
    return checked(dc, !dc, 13);
}

BOOL CheckedBitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    const BOOL ok = BitBlt(dest, x, y, width, height, source, sx, sy, rop);
    return checked(ok, ok == 0, 19);
}

BOOL CheckedCloseClipboard() {
    const BOOL ok = CloseClipboard();
    return checked(ok, ok == 0, 25);
}

// The memory context starts with a one-pixel monochrome bitmap, so the caller selects its own
// before drawing, and later ends the context with CheckedDeleteDC.
HDC CheckedCreateCompatibleDC(HDC dc) {
    const HDC made = CreateCompatibleDC(dc);
    return checked(made, !made, 31);
}

HPEN CheckedCreatePen(int style, int width, COLORREF color) {
    const HPEN pen = CreatePen(style, width, color);
    return checked(pen, !pen, 37);
}

HWND CheckedCreateWindow(LPCSTR className, LPCSTR caption, DWORD style, int x, int y, int width, int height,
                         HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    const HWND hwnd = CreateWindow(className, caption, style, x, y, width, height, parent, menu, instance, param);
    return checked(hwnd, !hwnd, 44);
}

// The brush belongs to the caller, who gives it to CheckedDeleteObject after use, as band() in
// bevels.cpp does.
HBRUSH CheckedCreateSolidBrush(COLORREF color) {
    const HBRUSH brush = CreateSolidBrush(color);
    return checked(brush, !brush, 50);
}

BOOL CheckedDeleteDC(HDC dc) {
    const BOOL ok = DeleteDC(dc);
    return checked(ok, ok == 0, 56);
}

// GDI may refuse an object still selected into a device context, and a refusal ends the program
// here, so select the old object back first.
BOOL CheckedDeleteObject(HGDIOBJ object) {
    const BOOL ok = DeleteObject(object);
    return checked(ok, ok == 0, 62);
}

BOOL CheckedDestroyWindow(HWND hwnd) {
    const BOOL ok = DestroyWindow(hwnd);
    return checked(ok, ok == 0, 68);
}

// The caller must have opened the clipboard; otherwise the call fails and is reported.
BOOL CheckedEmptyClipboard() {
    const BOOL ok = EmptyClipboard();
    return checked(ok, ok == 0, 81);
}

BOOL CheckedEnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    const BOOL ok = EnumChildWindows(parent, proc, lParam);
    return checked(ok, ok == 0, 87);
}

int CheckedGetClassName(HWND hwnd, LPSTR buffer, int size) {
    const int copied = GetClassName(hwnd, buffer, size);
    return checked(copied, copied == 0, 99);
}

// Pairs with CheckedReleaseDC, not with CheckedDeleteDC.
HDC CheckedGetDC(HWND hwnd) {
    const HDC dc = GetDC(hwnd);
    return checked(dc, !dc, 105);
}

// The result is a count of characters, so a path cut to fit the buffer is not zero and passes as
// success.
int CheckedGetModuleFileName(HINSTANCE module, LPSTR buffer, int size) {
    const int copied = GetModuleFileName(module, buffer, size);
    return checked(copied, copied == 0, 111);
}

int CheckedGetObject(HGDIOBJ object, int size, void* buffer) {
    const int copied = GetObject(object, size, buffer);
    return checked(copied, copied == 0, 117);
}

// Stock objects belong to the system, so the caller need not delete them.
HGDIOBJ CheckedGetStockObject(int index) {
    const HGDIOBJ object = GetStockObject(index);
    return checked(object, !object, 123);
}

HGLOBAL CheckedGlobalAlloc(UINT flags, DWORD bytes) {
    const HGLOBAL block = GlobalAlloc(flags, bytes);
    return checked(block, !block, 135);
}

void* CheckedGlobalLock(HGLOBAL block) {
    void* address = GlobalLock(block);
    return checked(address, address == nullptr, 141);
}

// Success is 0 here, so the zero test used for the BOOL calls would end the program on a good
// close.
HFILE Checked_lclose(HFILE file) {
    const HFILE result = _lclose(file);
    return checked(result, result == -1, 147);
}

BOOL CheckedLineTo(HDC dc, int x, int y) {
    const BOOL ok = LineTo(dc, x, y);
    return checked(ok, ok == 0, 153);
}

HCURSOR CheckedLoadCursor(HINSTANCE instance, LPCSTR name) {
    const HCURSOR cursor = LoadCursor(instance, name);
    return checked(cursor, !cursor, 171);
}

HICON CheckedLoadIcon(HINSTANCE instance, LPCSTR name) {
    const HICON icon = LoadIcon(instance, name);
    return checked(icon, !icon, 177);
}

HINSTANCE CheckedLoadModule(LPCSTR moduleName, LPVOID parameterBlock) {
    const HINSTANCE started = LoadModule(moduleName, parameterBlock);
    return checked(started, !started, 183);
}

// A result of 0 means end of file and must pass. Asking for 100 bytes and getting 10 passes too,
// so the caller compares the result with count.
int Checked_lread(HFILE file, void* buffer, UINT count) {
    const int read = _lread(file, buffer, count);
    return checked(read, read == -1, 189);
}

// Fewer bytes than asked for, as on a full disk, is not -1; the caller has to compare the result
// with count.
int Checked_lwrite(HFILE file, const void* buffer, UINT count) {
    const int written = _lwrite(file, buffer, count);
    return checked(written, written == -1, 195);
}

FARPROC CheckedMakeProcInstance(FARPROC proc, HINSTANCE instance) {
    const FARPROC made = MakeProcInstance(proc, instance);
    return checked(made, made == nullptr, 201);
}

// Button ids start at 1 (IDOK), so 0 cannot be an answer.
int CheckedMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const int answer = MessageBox(owner, text, caption, type);
    return checked(answer, answer == 0, 207);
}

namespace {

// The test follows what MoveWindow gives: its result, or with none whether
// the handle names a window.
template <class Move>
auto checkedMove(Move move, HWND hwnd) {
    // Chosen at compile time: the branch that does not fit MoveWindow's return type is dropped,
    // since a void result could not be stored in ok.
    if constexpr (std::is_void_v<decltype(move())>) {
        // Tested before the move, because a void call leaves nothing to test afterwards.
        if (!IsWindow(hwnd)) reportInternalError(kWinerrSource, 213);
        move();
    } else {
        const auto ok = move();
        return checked(ok, ok == 0, 213);
    }
}

}  // namespace

// The return type is read off MoveWindow itself without calling it, so the wrapper compiles
// whether that is void or BOOL. The lambda leaves it to checkedMove when the move happens.
decltype(MoveWindow(HWND(), 0, 0, 0, 0, 0)) CheckedMoveWindow(HWND hwnd, int x, int y, int width, int height,
                                                             BOOL repaint) {
    return checkedMove([&] { return MoveWindow(hwnd, x, y, width, height, repaint); }, hwnd);
}

// Success means that the message was queued, not that the window has handled it.
BOOL CheckedPostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const BOOL ok = PostMessage(hwnd, message, wParam, lParam);
    return checked(ok, ok == 0, 219);
}

int CheckedReleaseDC(HWND hwnd, HDC dc) {
    const int ok = ReleaseDC(hwnd, dc);
    return checked(ok, ok == 0, 225);
}

// Keep the returned object: it has to be selected back before the new one is deleted.
HGDIOBJ CheckedSelectObject(HDC dc, HGDIOBJ object) {
    const HGDIOBJ previous = SelectObject(dc, object);
    return checked(previous, !previous, 231);
}

// Zero is black, a proper previous colour, so it cannot serve as the failure test.
COLORREF CheckedSetBkColor(HDC dc, COLORREF color) {
    const COLORREF previous = SetBkColor(dc, color);
    return checked(previous, previous == 0x80000000, 237);
}

// After success the clipboard owns the data, and the caller must not free it.
HANDLE CheckedSetClipboardData(UINT format, HANDLE data) {
    const HANDLE set = SetClipboardData(format, data);
    return checked(set, !set, 243);
}

BOOL CheckedTextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    const BOOL ok = TextOut(dc, x, y, text, count);
    return checked(ok, ok == 0, 284);
}

BOOL CheckedWritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    const BOOL ok = WritePrivateProfileString(section, key, value, fileName);
    return checked(ok, ok == 0, 296);
}

// SetFocus gives null when no window had the focus, and a window's old long may really be 0, so a
// zero test would end the program on good calls.
HWND CheckedSetFocus(HWND hwnd) { return SetFocus(hwnd); }
COLORREF CheckedSetPixel(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color); }
UINT CheckedSetTextAlign(HDC dc, UINT align) { return SetTextAlign(dc, align); }
LONG_PTR CheckedSetWindowLong(HWND hwnd, int index, LONG_PTR value) { return SetWindowLong(hwnd, index, value); }

// A dialog procedure must not end its dialog with -1, which would be taken here for a failure to
// open it.
int CheckedDialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    const int result = DialogBoxParam(instance, templateName, owner, proc, param);
    return checked(result, result == -1, 75);
}

HACCEL CheckedLoadAccelerators(HINSTANCE instance, LPCSTR name) {
    const HACCEL table = LoadAccelerators(instance, name);
    return checked(table, !table, 159);
}

HBITMAP CheckedLoadBitmap(HINSTANCE instance, LPCSTR name) {
    const HBITMAP bitmap = LoadBitmap(instance, name);
    return checked(bitmap, !bitmap, 165);
}

BOOL CheckedSetMenu(HWND hwnd, HMENU menu) {
    const BOOL ok = SetMenu(hwnd, menu);
    return checked(ok, ok == 0, 255);
}
