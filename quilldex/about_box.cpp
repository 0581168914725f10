#include "about_box.h"

#include "ui/centre_window.h"
#include "ui/copy_bitmap.h"
#include "ui/bevels.h"
#include "ui/run_dialog.h"
#include "ui/checked_calls.h"

namespace {

constexpr COLORREF kCyan = RGB(0, 255, 255);

struct AboutState {
    HBRUSH brush{};
    HBITMAP picture{};
};

BOOL CALLBACK aboutProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<AboutState*>(GetWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLong(dialog, DWL_USER, lParam);
        CentreWindow(dialog, 0);
        return TRUE;
    case WM_CTLCOLOR: {
        if (!state) return FALSE;
        HDC dc = HDC(static_cast<WORD>(wParam));
        SetBkMode(dc, TRANSPARENT);
        SetBkColor(dc, kCyan);
        return static_cast<BOOL>(state->brush.value);
    }
    case WM_ERASEBKGND: {
        if (!state) return FALSE;
        RECT r;
        GetClientRect(dialog, &r);
        FillRect(HDC(static_cast<WORD>(wParam)), &r, state->brush);
        return TRUE;
    }
    case WM_PAINT: {
        if (!state || !state->picture) return FALSE;
        PAINTSTRUCT ps;
        HDC dc = CheckedBeginPaint(dialog, &ps);
        RECT at{5, 5, 5, 5};
        MapDialogRect(dialog, &at);
        BITMAP info{};
        GetObject(state->picture, sizeof info, &info);
        DrawSunkenFrame(dc, at.left - 2, at.top - 2, at.left + info.bmWidth + 2, at.top + info.bmHeight + 2);
        CopyBitmap(dc, state->picture, at.left, at.top);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(dialog, wParam);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

void runAboutBox(HWND owner) {
    AboutState state;
    state.brush = CheckedCreateSolidBrush(kCyan);
    state.picture = CheckedLoadBitmap(GetModuleHandle(nullptr), "VTL");
    RunDialog(owner, "DLGABOUT", aboutProcedure, reinterpret_cast<LPARAM>(&state));
    CheckedDeleteObject(state.picture);
    CheckedDeleteObject(state.brush);
}
