// What the dialog manager keeps for one dialog window, in its extra bytes.
#pragma once

#include "dialog_calls.h"
#include "dialog_state.h"

namespace platform::dialogs {

// Beyond the bytes the platform gives every dialog (DWL_MSGRESULT and kin).
inline constexpr int kDialogRecordOffset = 32;
inline constexpr int kDialogExtraBytes = 36;

class DialogWindow : public WindowObject {
public:
    DialogWindow(DLGPROC proc, LPARAM param, HFONT font, bool ownsFont, SIZE baseUnits);
    ~DialogWindow() override;
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    static DialogWindow* of(HWND dialog);
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    DLGPROC proc = nullptr;
    LPARAM param = 0;
    HFONT font;
    bool ownsFont = false;
    SIZE baseUnits{8, 16};
    int defaultId = IDOK;
    bool ended = false;
    int result = 0;
    HWND savedFocus;
};

}  // namespace platform::dialogs
