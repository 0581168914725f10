#include "setup_dialogs.h"

#include "ui/centre_window.h"
#include "ui/dialog_object.h"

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

// One run of either dialog, on the caller's stack; `text` is the target
// field's, when the dialog has one.
class SetupDialogRun : public DialogObject {
public:
    explicit SetupDialogRun(std::string proposed = {}) : DialogObject(kCyan), text(std::move(proposed)) {}
    int run(HWND owner, LPCSTR templateName) { return runModal(owner, templateName); }
    std::string text;

private:
    BOOL initialise(HWND) override {
        if (GetDlgItem(dialog_, kTargetField)) {
            SendDlgItemMessage(dialog_, kTargetField, EM_LIMITTEXT, kLongestTarget, 0);
            SetDlgItemText(dialog_, kTargetField, text.c_str());
        }
        CentreWindow(dialog_, 0);
        return TRUE;
    }
    BOOL handle(UINT message, WPARAM wParam, LPARAM) override {
        if (message != WM_COMMAND) return FALSE;
        if (wParam == 1 || wParam == 2 || wParam == kReadChanceView) {
            if (wParam == 1 && GetDlgItem(dialog_, kTargetField)) {
                std::vector<char> typed(kLongestTarget + 1, '\0');
                GetDlgItemText(dialog_, kTargetField, typed.data(), kLongestTarget + 1);
                text = typed.data();
            }
            end(static_cast<int>(wParam));
            return TRUE;
        }
        return FALSE;
    }
    // Closing is the second button's answer.
    BOOL closing() override {
        end(2);
        return TRUE;
    }
};

}  // namespace

void addSetupDialogs() { addResourceSet(kResources); }

int askReadChance(HWND owner) {
    addSetupDialogs();
    SetupDialogRun dialog;
    int answer = dialog.run(owner, "READCHANCE");
    if (answer == 1) return IDYES;
    if (answer == kReadChanceView) return kReadChanceView;
    return IDNO;
}

bool askTarget(HWND owner, const std::string& proposed, std::string& typed) {
    addSetupDialogs();
    SetupDialogRun dialog(proposed);
    if (dialog.run(owner, "GETTARGET") != 1) return false;
    typed = dialog.text;
    return true;
}
