/*
 * Runs a modal dialog with one text field, built from one of the templates below, and returns the
 * edited text. EditTextDialog adds the templates to the resources, runs a TextDialog on its stack
 * and moves the text out of it. OK copies the field into result before ending the dialog with 1;
 * Cancel ends it with 0 and leaves result empty. The window that had the focus at construction
 * gets it back, once before the dialog ends and once after.
 */
#include "edit_text_dialog.h"

#include "centre_window.h"
#include "dialog_object.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace platform::resources;

namespace {

constexpr DWORD kTextDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// ES_AUTOHSCROLL lets the text scroll sideways; without it typing would stop at the width of the
// field.
constexpr DWORD kFieldStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// The controls of one template: the field of the given width, OK at okX,
// Cancel at cancelX, both 50 x 14 at y 20.
#define QUILL_TEXT_DIALOG_ITEMS(name, fieldWidth, okX, cancelX)                         \
    constexpr DialogItemTemplate name[] = {                                            \
        EditText(kEditTextField, 5, 5, fieldWidth, 12, kFieldStyle),                  \
        DefPushButton("OK", IDOK, okX, 20, 50, 14),                                   \
        PushButton("Cancel", IDCANCEL, cancelX, 20, 50, 14),                          \
    }

// The field runs from 5 to 345, OK from 5 to 55 and Cancel from 60 to 110, in dialog units.
QUILL_TEXT_DIALOG_ITEMS(kIncludesItems, 340, 5, 60);
QUILL_TEXT_DIALOG_ITEMS(kFunctionItems, 340, 5, 60);
QUILL_TEXT_DIALOG_ITEMS(kReturnTypeItems, 140, 5, 60);
QUILL_TEXT_DIALOG_ITEMS(kReturnDescItems, 340, 5, 60);
// Cancel sits 5 units further right than in the other templates, so that its right edge, 65 + 50,
// meets the field's, 5 + 110.
QUILL_TEXT_DIALOG_ITEMS(kVersionItems, 110, 5, 65);
QUILL_TEXT_DIALOG_ITEMS(kPrefixItems, 125, 5, 60);
QUILL_TEXT_DIALOG_ITEMS(kArgTypeItems, 130, 5, 60);
QUILL_TEXT_DIALOG_ITEMS(kArgDescItems, 165, 5, 60);
QUILL_TEXT_DIALOG_ITEMS(kFailItems, 150, 5, 60);
#undef QUILL_TEXT_DIALOG_ITEMS

constexpr const char* kFont = "MS Sans Serif";

// A dialog is 11 or 12 units wider than its field, here 340 + 11. The height of 38 leaves 4 units
// below the buttons, which end at 20 + 14.
constexpr DialogTemplate kIncludes{"DLGINCLUDES", kTextDialogStyle, 0, 0, 351, 38,
                                   "Quillery: Modify list of include files.", kFont, 8, kIncludesItems};
constexpr DialogTemplate kFunction{"DLGFUNCTION", kTextDialogStyle, 0, 0, 351, 38,
                                   "Quillery: Modify function description.", kFont, 8, kFunctionItems};
constexpr DialogTemplate kReturnType{"DLGRETURNTYPE", kTextDialogStyle, 0, 0, 151, 38,
                                     "Quillery: Modify return type.", kFont, 8, kReturnTypeItems};
constexpr DialogTemplate kReturnDesc{"DLGRETURNDESC", kTextDialogStyle, 0, 0, 351, 38,
                                     "Quillery: Modify description of return value.", kFont, 8, kReturnDescItems};
constexpr DialogTemplate kVersion{"DLGVERSION", kTextDialogStyle, 0, 0, 121, 38, "Quillery: Modify version.", kFont,
                                  8, kVersionItems};
constexpr DialogTemplate kPrefix{"DLGPREFIX", kTextDialogStyle, 0, 0, 137, 38, "Quillery: Edit prefix.", kFont, 8,
                                 kPrefixItems};
constexpr DialogTemplate kArgType{"DLGARGTYPE", kTextDialogStyle, 0, 0, 141, 38, "Quillery: Modify parameter type.",
                                  kFont, 8, kArgTypeItems};
constexpr DialogTemplate kArgDesc{"DLGARGDESC", kTextDialogStyle, 0, 0, 177, 38,
                                  "Quillery: Modify parameter description.", kFont, 8, kArgDescItems};
constexpr DialogTemplate kFail{"DLGFAIL", kTextDialogStyle, 0, 0, 161, 38, "Quillery: Modify fail test.", kFont, 8,
                               kFailItems};

// kResources is built from this table alone, so a new template must be listed here as well as
// defined.
constexpr const DialogTemplate* kTemplates[] = {&kIncludes, &kReturnType, &kReturnDesc, &kFunction, &kVersion,
                                                &kPrefix,   &kArgType,    &kArgDesc,    &kFail};
const ResourceSet kResources{kTemplates};

// One run of the dialog; it lives on EditTextDialog's stack.
class TextDialog : public DialogObject {
public:
    // The text is kept as a pointer, not copied, so the caller's string must last until the run is
    // over. Null becomes an empty string because strlen is later called on it.
    TextDialog(const char* initialText, COLORREF background)
        : DialogObject(background), initialText_(initialText ? initialText : "") {}

    int run(HWND parent, LPCSTR templateName) { return runModal(parent, templateName); }
    HWND previousFocus() const { return previousFocus_; }
    HeapString result;

private:
    // The base has already set dialog_ when this is called, so the field can be filled here,
    // before the user can type.
    BOOL initialise(HWND focus) override {
        SetDlgItemText(dialog_, kEditTextField, initialText_);
        CentreWindow(dialog_, 0);
        SetFocus(focus);
        return TRUE;
    }
    BOOL handle(UINT message, WPARAM wParam, LPARAM) override {
        switch (message) {
        case WM_COMMAND:
            // The whole of wParam is compared with the command, as 16-bit Windows passes the
            // control's number there and the notification in lParam.
            if (wParam == IDOK) {
                // A stored text longer than 300 characters comes back whole.
                int limit = std::max<int>(kEditTextMinimumRead, static_cast<int>(std::strlen(initialText_)));
                // One more than the limit, for the closing null: an initial text of 10 characters
                // gives a limit of 300 and a buffer of 301, one of 450 gives 451. The limit
                // follows the initial text, so anything typed beyond it is cut off.
                std::vector<char> text(static_cast<std::size_t>(limit) + 1, '\0');
                GetDlgItemText(dialog_, kEditTextField, text.data(), limit + 1);
                // The copy is made before finish, while the field still exists, and outlives the
                // local buffer.
                result = DupString(text.data());
                finish(1);
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                finish(0);
                return TRUE;
            }
            return FALSE;
        case WM_USER:  // UM_RAISE
            BringWindowToTop(dialog_);
            return TRUE;
        default: return FALSE;
        }
    }
    // The dialog manager's own: Cancel, unless Cancel is disabled.
    BOOL closing() override { return FALSE; }
    void finish(int code) {
        // There may have been no focus at construction, or that window may have gone during the
        // run.
        if (previousFocus_ && IsWindow(previousFocus_)) SetFocus(previousFocus_);
        end(code);
    }

    const char* initialText_;
    // Read before the dialog disables its owner, which takes the focus away.
    HWND previousFocus_ = GetFocus();
};

}  // namespace

const ResourceSet& EditTextDialogResources() { return kResources; }

HeapString EditTextDialog(HWND parent, LPCSTR templateName, LPCSTR initialText, COLORREF background) {
    // Comes before the run, which asks for the template by name.
    addResourceSet(kResources);
    TextDialog dialog(initialText, background);
    int result = dialog.run(parent, templateName);
    // The owner's activation after the dialog has gone moves the focus once more.
    if (dialog.previousFocus() && IsWindow(dialog.previousFocus())) SetFocus(dialog.previousFocus());
    // Results other than 0 hand back `result`, which holds text once OK has been pressed.
    if (result == 0) return nullptr;
    // A member is not moved implicitly on return; std::move hands the string's ownership to the
    // caller.
    return std::move(dialog.result);
}
