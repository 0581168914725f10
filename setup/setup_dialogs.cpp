/*
 * Asks the two questions of the installer in modal dialogs that share one procedure. Each ask
 * function puts a DialogRun on its stack and hands its address to RunDialog; the procedure keeps
 * that pointer in the dialog's DWL_USER slot. The button number ends the dialog and becomes the
 * answer, while typed text travels back in the DialogRun.
 */
#include "setup_dialogs.h"

#include "ui/centre_window.h"
#include "ui/run_dialog.h"
#include "ui/window_helpers.h"

#include <vector>

using namespace platform::resources;

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr const char* kFont = "MS Sans Serif";
constexpr COLORREF kCyan = RGB(0, 255, 255);
// Longer than any folder a user types; the field scrolls.
constexpr int kLongestTarget = 1024;

constexpr DialogItemTemplate kReadChanceItems[] = {
    LText("Do you want to install now?", 101, 5, 10, 165, 10),
    DefPushButton("&Yes", 1, 5, 30, 60, 14),
    PushButton("&No", 2, 70, 30, 20, 14),
    PushButton("&View Documentation", kReadChanceView, 95, 30, 75, 14),
};
constexpr DialogTemplate kReadChance{"READCHANCE", kDialogStyle, 0, 0, 177, 53, "Quillery: Install.", kFont, 8,
                                     kReadChanceItems};

constexpr DialogItemTemplate kTargetItems[] = {
    LText("Where should Quillery be installed?", -1, 5, 5, 135, 10),
    LText("Enter path to target directory.", -1, 5, 15, 105, 10),
    EditText(kTargetField, 20, 30, 155, 12, ES_AUTOHSCROLL),
    DefPushButton("OK", 1, 55, 55, 50, 14),
    PushButton("Exit Installation", 2, 110, 55, 65, 14),
};
constexpr DialogTemplate kTarget{"GETTARGET", kDialogStyle, 0, 0, 185, 78, "Quillery: Home directory.", kFont, 8,
                                 kTargetItems};

// The resource set is built from this list, so a new dialog must be entered here as well as
// defined above.
constexpr const DialogTemplate* kTemplates[] = {&kReadChance, &kTarget};
const ResourceSet kResources{kTemplates};

// Must outlive the dialog, which holds only a pointer to it. text carries the proposed folder in
// and the typed one out.
struct DialogRun {
    HBRUSH brush;
    std::string text;
};

// Each way of closing the dialog comes through here, so the brush is deleted once; clearing the
// handle keeps a later colour message from using a deleted brush.
void finish(HWND dialog, DialogRun* run, int result) {
    if (run && run->brush) {
        DeleteObject(run->brush);
        run->brush = HBRUSH();
    }
    EndDialog(dialog, result);
}

BOOL CALLBACK setupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer; messages can arrive before that, hence the
    // checks below.
    auto* run = reinterpret_cast<DialogRun*>(GetWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLong(dialog, DWL_USER, lParam);
        run = reinterpret_cast<DialogRun*>(lParam);
        run->brush = CreateSolidBrush(kCyan);
        // The field exists only in the target dialog, so its presence tells the two dialogs apart.
        if (GetDlgItem(dialog, kTargetField)) {
            SendDlgItemMessage(dialog, kTargetField, EM_LIMITTEXT, kLongestTarget, 0);
            SetDlgItemText(dialog, kTargetField, run->text.c_str());
        }
        CentreWindow(dialog, 0);
        return TRUE;
    case WM_CTLCOLOR:
        return static_cast<BOOL>(run ? DialogColour(run->brush, wParam, lParam) : 0);
    case WM_COMMAND:
        if (!run) return FALSE;
        if (wParam == 1 || wParam == 2 || wParam == kReadChanceView) {
            // The text is read only for OK and before the dialog ends, while the field still
            // exists. The buffer has 1025 bytes: 1024 characters and the terminating null.
            if (wParam == 1 && GetDlgItem(dialog, kTargetField)) {
                std::vector<char> text(kLongestTarget + 1, '\0');
                GetDlgItemText(dialog, kTargetField, text.data(), kLongestTarget + 1);
                run->text = text.data();
            }
            finish(dialog, run, static_cast<int>(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        // Closing the window counts as button 2, which is No in one dialog and Exit Installation
        // in the other.
        finish(dialog, run, 2);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

void addSetupDialogs() { addResourceSet(kResources); }

int askReadChance(HWND owner) {
    addSetupDialogs();
    DialogRun run;
    int answer = RunDialog(owner, "READCHANCE", setupDialogProc, reinterpret_cast<LPARAM>(&run));
    if (answer == 1) return IDYES;
    if (answer == kReadChanceView) return kReadChanceView;
    // A result that is neither button 1 nor View, including a dialog that could not run, counts as
    // No.
    return IDNO;
}

bool askTarget(HWND owner, const std::string& proposed, std::string& typed) {
    addSetupDialogs();
    DialogRun run;
    run.text = proposed;
    // Without OK the function returns false and leaves typed untouched.
    if (RunDialog(owner, "GETTARGET", setupDialogProc, reinterpret_cast<LPARAM>(&run)) != 1) return false;
    typed = run.text;
    return true;
}
