/*
 * Runs the message handling of dialog windows. The window procedure takes over a DialogWindow
 * record at WM_NCCREATE, keeps its address in the window's extra bytes and drops it at
 * WM_NCDESTROY. In between it offers messages to the dialog's own procedure first and passes what
 * that leaves unanswered to DefDlgProc. DefDlgProc finds the same record through DialogWindow::of
 * and uses it for the remembered focus and the default button id.
 */
#include "dialog_window.h"

#include "../gdi/gdi.h"
#include "../user/user.h"

#include <memory>

namespace platform::dialogs {

DialogWindow::DialogWindow(DLGPROC p, LPARAM prm, HFONT f, bool owns, SIZE units)
    : proc(p), param(prm), font(f), ownsFont(owns), baseUnits(units) {}

DialogWindow::~DialogWindow() {
    // A font that was only lent to the record stays alive.
    if (ownsFont && font) DeleteObject(font);
}

DialogWindow* DialogWindow::of(HWND dialog) {
    if (!isDialog(dialog)) return nullptr;
    return reinterpret_cast<DialogWindow*>(GetWindowLong(dialog, kDialogRecordOffset));
}

namespace {
// Messages whose answer is the dialog procedure's own return value.
bool answersDirectly(UINT message) {
    switch (message) {
    case WM_CTLCOLOR:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG: return true;
    default: return false;
    }
}
}  // namespace

LRESULT CALLBACK DialogWindow::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        auto* offered = static_cast<std::unique_ptr<DialogWindow>*>(cs->lpCreateParams);
        DialogWindow* made = offered ? offered->get() : nullptr;
        // The creator passes the address of its unique_ptr, and the move empties it, so the raw
        // pointer is taken first.
        if (made) keepWindowObject(hwnd, std::move(*offered));
        SetWindowLong(hwnd, kDialogRecordOffset, reinterpret_cast<LONG_PTR>(made));
        if (made) SetWindowLong(hwnd, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(made->proc));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    auto* self = reinterpret_cast<DialogWindow*>(GetWindowLong(hwnd, kDialogRecordOffset));
    if (message == WM_NCDESTROY) {
        // Cleared before the record is dropped, so that nothing reaches it through the extra bytes
        // afterwards.
        SetWindowLong(hwnd, kDialogRecordOffset, 0);
        if (self) dropWindowObject(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (self && self->proc) {
        // A procedure that returns TRUE without setting a result thus answers 0, not a value left
        // by an earlier message.
        SetWindowLong(hwnd, DWL_MSGRESULT, 0);
        BOOL handled = self->proc(hwnd, message, wParam, lParam);
        // The procedure may have destroyed the window, and then its extra bytes can no longer be
        // read.
        if (!IsWindow(hwnd)) return handled;
        if (answersDirectly(message)) {
            // A zero answer goes on to the default handling, except for WM_INITDIALOG, where FALSE
            // is itself an answer.
            if (handled || message == WM_INITDIALOG) return handled;
        } else if (handled) {
            return GetWindowLong(hwnd, DWL_MSGRESULT);
        }
        self = reinterpret_cast<DialogWindow*>(GetWindowLong(hwnd, kDialogRecordOffset));
    }
    return DefDlgProc(hwnd, message, wParam, lParam);
}

}  // namespace platform::dialogs

using platform::dialogs::DialogWindow;

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogWindow* self = DialogWindow::of(hwnd);
    switch (message) {
    case WM_ERASEBKGND: {
        HDC dc = HDC(wParam);
        // Sent to the dialog itself, so that its procedure can pick the background brush; 0 falls
        // back to white.
        LRESULT r = SendMessage(hwnd, WM_CTLCOLOR, wParam, MAKELPARAM(hwnd.value, CTLCOLOR_DLG));
        HBRUSH brush(static_cast<WORD>(r));
        if (!brush) brush = HBRUSH(GetStockObject(WHITE_BRUSH));
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, brush);
        return 1;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        // Closing acts as a click on Cancel and leaves the ending to the dialog procedure.
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel.value, BN_CLICKED));
        return 0;
    }
    case WM_ACTIVATE:
        if (!self) break;
        if (wParam == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(hwnd, focus)) self->savedFocus = focus;
        } else {
            HWND target = self->savedFocus;
            // The remembered control may be gone by now; the first tab stop then takes its place,
            // or else the dialog itself.
            if (!target || !IsWindow(target) || !IsChild(hwnd, target)) target = GetNextDlgTabItem(hwnd, HWND(), FALSE);
            if (target) SetFocus(target);
            else SetFocus(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        if (self) {
            HWND target = self->savedFocus;
            if (!target || !IsWindow(target) || !IsChild(hwnd, target)) target = GetNextDlgTabItem(hwnd, HWND(), FALSE);
            if (target) SetFocus(target);
        }
        return 0;
    case DM_GETDEFID:
        if (!self) return 0;
        return MAKELONG(static_cast<WORD>(self->defaultId), DC_HASDEFID);
    case DM_SETDEFID:
        if (!self) return FALSE;
        self->defaultId = wParam;
        platform::dialogs::controlFocused(GetFocus());
        return TRUE;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
