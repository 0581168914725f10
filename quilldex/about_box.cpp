/*
 * Shows a modal dialog with a framed bitmap on a cyan ground, and returns once it is closed. The
 * box lives on the stack of runAboutBox, so its bitmap is loaded before the dialog opens and
 * deleted after it ends.
 */
#include "about_box.h"

#include "ui/centre_window.h"
#include "ui/copy_bitmap.h"
#include "ui/bevels.h"
#include "ui/dialog_object.h"
#include "ui/checked_calls.h"

namespace {

constexpr COLORREF kCyan = RGB(0, 255, 255);

class AboutBox : public DialogObject {
public:
    AboutBox() : DialogObject(kCyan), picture_(CheckedLoadBitmap(GetModuleHandle(nullptr), "VTL")) {}
    ~AboutBox() override { CheckedDeleteObject(picture_); }
    void run(HWND owner) { runModal(owner, "DLGABOUT"); }

private:
    BOOL initialise(HWND) override {
        CentreWindow(dialog_, 0);
        return TRUE;
    }
    // Every kind of control on the cyan, its text without a box.
    LRESULT colour(WPARAM wParam, LPARAM) override {
        HDC dc = HDC(static_cast<WORD>(wParam));
        SetBkMode(dc, TRANSPARENT);
        SetBkColor(dc, kCyan);
        return brush().value;
    }
    BOOL handle(UINT message, WPARAM wParam, LPARAM) override {
        switch (message) {
        case WM_PAINT: {
            // Without a picture nothing is painted here, and FALSE leaves the message to the
            // default handling.
            if (!picture_) return FALSE;
            PAINTSTRUCT ps;
            HDC dc = CheckedBeginPaint(dialog_, &ps);
            // Dialog units, turned into pixels by MapDialogRect so that the margin follows the
            // dialog's font; only left and top are used.
            RECT at{5, 5, 5, 5};
            MapDialogRect(dialog_, &at);
            BITMAP info{};
            GetObject(picture_, sizeof info, &info);
            DrawSunkenFrame(dc, at.left - 2, at.top - 2, at.left + info.bmWidth + 2, at.top + info.bmHeight + 2);
            CopyBitmap(dc, picture_, at.left, at.top);
            EndPaint(dialog_, &ps);
            return TRUE;
        }
        case WM_COMMAND:
            // The whole wParam is compared, so a notification code other than 0 in its high word
            // does not match.
            if (wParam == IDOK || wParam == IDCANCEL) {
                end(static_cast<int>(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
        }
    }

    HBITMAP picture_;
};

}  // namespace

void runAboutBox(HWND owner) {
    AboutBox box;
    box.run(owner);
}
