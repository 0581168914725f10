/*
 * Edits the alternatives of one parameter: texts typed into two fields are checked, written into
 * the owner's function description, and the line and the list beside the dialog are then brought
 * up to date. An edit that keeps the dialog open closes the list, changes the description, tells
 * the line and reopens the list, because the list shows a copy taken when it opened. The dialog
 * and the line point at each other: open registers the dialog before its window exists, and
 * cleanUp withdraws it when the window goes.
 */
#include "alternatives_dialog.h"

#include "choice_text.h"
#include "alternatives_list.h"
#include "text_line_window.h"

#include "core/internal_error.h"
#include "core/message_catalog.h"
#include "ui/ui_context.h"
#include "ui/checked_calls.h"

#include <vector>

namespace {
constexpr const char* kSource = "txwin";
constexpr int kLineNotCreated = 1099;
constexpr const char* kModule = "TXWIN";
constexpr int kMsgNoSelection = 4;
constexpr int kMsgNothingToErase = 5;
constexpr int kMsgBlankValue = 6;
constexpr int kMsgBlankDescription = 7;
constexpr int kMsgBadValue = 11;
constexpr int kMsgBadDescription = 12;
constexpr int kTipTopic = 9;
constexpr UINT kRaise = WM_USER;
constexpr COLORREF kStaticBackground = RGB(192, 192, 192);
}  // namespace

// The parameter is fixed here. Edits and refills use argument_, not the line's current slot, so
// they stay on the parameter the dialog was opened for.
AlternativesDialog::AlternativesDialog(TextLineWindow& line, int argument)
    : DialogObject(std::nullopt, Lifetime::EndsWithDialog), line_(line), argument_(argument) {}

AlternativesDialog* AlternativesDialog::open(TextLineWindow& line) {
    const int argument = line.line().currentSlot();
    // Slot 0 holds the function's name and parameters start at 1. Returning here, before the
    // buttons are switched off, leaves nothing to undo.
    if (argument < 1 || !line.description().argument(argument)) return nullptr;
    // Handed to its dialog, which deletes it when it goes.
    auto* dialog = new AlternativesDialog(line, argument);
    // The line must know the dialog before its window is made: initialise opens the list, and the
    // line passes a choice on only to a dialog it knows.
    line.dialogOpened(dialog);
    line.owner().enableDialogBlockedButtons(false);
    if (!dialog->makeModeless(line.window(), kTemplate)) reportInternalError(kSource, kLineNotCreated);
    return dialog;
}

std::string AlternativesDialog::field(int id) const {
    // One more than kMaxField, 300 bytes, leaves room for the terminating zero after 299
    // characters. The buffer starts zeroed, so a failed read gives an empty text.
    std::vector<char> text(kMaxField + 1, '\0');
    GetDlgItemText(dialog_, id, text.data(), kMaxField + 1);
    return std::string(text.data());
}

void AlternativesDialog::show(int number) { line_.owner().catalog().show(dialog_, kModule, number); }

BOOL AlternativesDialog::initialise(HWND) {
    HWND dialog = dialog_;
    RECT r{};
    GetWindowRect(dialog, &r);
    CheckedMoveWindow(dialog, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
    windowList().push(dialog);
    SendDlgItemMessage(dialog, kValueField, EM_LIMITTEXT, kMaxField, 0);
    SendDlgItemMessage(dialog, kDescriptionField, EM_LIMITTEXT, kMaxField, 0);
    SetDlgItemText(dialog, kValueField, value_.c_str());
    SetDlgItemText(dialog, kDescriptionField, description_.c_str());
    line_.openListFor(argument_);
    line_.repaint();
    line_.owner().setModelessDialog(dialog);
    CheckedPostMessage(dialog, kTakeFocus, 0, 0);
    return FALSE;  // the focus is taken once the dialog is on screen
}

void AlternativesDialog::showChoice(const std::string& value, const std::string& description) {
    SetDlgItemText(dialog_, kValueField, value.c_str());
    SetDlgItemText(dialog_, kDescriptionField, description.c_str());
    SetFocus(dialog_);
}

// Needs the list closed beforehand, since openListFor does nothing while one is open. The new list
// box takes the focus, so it is handed back to the dialog.
void AlternativesDialog::refill() {
    line_.openListFor(argument_);
    line_.repaint();
    SetFocus(dialog_);
}

// Both fields are checked before anything is stored, so a refused description leaves the list and
// the record as they were.
void AlternativesDialog::addModify() {
    const std::string value = field(kValueField);
    switch (choice_text::checkValue(value)) {
    case choice_text::Refusal::Blank: show(kMsgBlankValue); return;
    case choice_text::Refusal::Unstorable: show(kMsgBadValue); return;
    case choice_text::Refusal::None: break;
    }
    std::string description = field(kDescriptionField);
    switch (choice_text::checkDescription(description)) {
    case choice_text::Refusal::Blank: show(kMsgBlankDescription); return;
    case choice_text::Refusal::Unstorable: show(kMsgBadDescription); return;
    case choice_text::Refusal::None: break;
    }
    // The record reads the description from the first character after the
    // blanks that follow the value, so leading blanks would not come back.
    description.erase(0, description.find_first_not_of(' '));
    value_ = value;
    description_ = description;
    line_.closeList();
    line_.owner().lineDescription().editAlternative(argument_, std::nullopt, value_, description_, false);
    line_.alternativesEdited();
    refill();
}

void AlternativesDialog::deleteSelected() {
    AlternativesList* list = line_.listHolder();
    const Alternative* chosen = list ? list->selectedAlternative() : nullptr;
    if (!chosen) {
        show(kMsgNoSelection);
        return;
    }
    // The value as stored, taken from the item's alternative: a value
    // holding ',' or anything else the entry text shows goes whole.
    const std::string value = chosen->value;
    // From here only the copied value is used: chosen points into the list's own alternatives and
    // must not outlive the list.
    line_.closeList();
    FunctionDescription& description = line_.owner().lineDescription();
    ArgumentEntry* arg = description.argument(argument_);
    if (arg && arg->findAlternative(value)) {
        description.editAlternative(argument_, value, std::nullopt, {}, false);
        line_.alternativesEdited();
    }
    refill();
}

// Ends by closing the dialog instead of refilling, as no entry is left to list. The line is told
// first, while the dialog is still registered with it.
void AlternativesDialog::eraseList() {
    FunctionDescription& description = line_.owner().lineDescription();
    ArgumentEntry* arg = description.argument(argument_);
    if (!arg || arg->alternativeCount() == 0) {
        show(kMsgNothingToErase);
        return;
    }
    arg->clearAlternatives();
    line_.closeList();
    line_.alternativesEdited();
    close();
}

// Destroying the window leads to destroyed and so to cleanUp. The list goes first, while the line
// still has its dialog, so closeList leaves the focus alone.
void AlternativesDialog::close() {
    line_.closeList();
    if (dialog_ && IsWindow(dialog_)) CheckedDestroyWindow(dialog_);
}

// dialogClosed comes last because it makes the line drop its pointer, take the focus and scroll
// again, which should find the list closed and the buttons back on.
void AlternativesDialog::cleanUp() {
    if (cleanedUp_) return;
    cleanedUp_ = true;
    line_.closeList();
    line_.owner().enableDialogBlockedButtons(true);
    windowList().remove(dialog_);
    line_.owner().setModelessDialog(HWND());
    line_.dialogClosed(this);
}

BOOL AlternativesDialog::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kTakeFocus:
        SetFocus(dialog_);
        SetFocus(GetDlgItem(dialog_, kValueField));
        line_.owner().offerTip(kTipTopic, dialog_);
        return TRUE;
    case WM_COMMAND: {
        // In 16-bit WM_COMMAND the control's id is in wParam, the notice in the high word of
        // lParam and the control's handle in the low word.
        const WORD notification = HIWORD(static_cast<DWORD>(lParam));
        switch (wParam) {
        case kAddModify:
        case IDOK:
            // Clicks and keys only, not the other notices of a button.
            if (notification == BN_CLICKED) addModify();
            return TRUE;
        case kValueField:
        case kDescriptionField:
            // A notice from either field gives Add/Modify the default button's frame again, which
            // another push button may have taken while it had the focus.
            SendDlgItemMessage(dialog_, kAddModify, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
            return TRUE;
        case kDelete:
            if (notification == BN_CLICKED) deleteSelected();
            return TRUE;
        case kEraseList:
            if (notification == BN_CLICKED) eraseList();
            return TRUE;
        case IDCANCEL:
            close();
            return TRUE;
        default:
            return FALSE;
        }
    }
    case kRaise:
        BringWindowToTop(dialog_);
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT AlternativesDialog::colour(WPARAM wParam, LPARAM lParam) {
    const WORD kind = HIWORD(static_cast<DWORD>(lParam));
    if (kind == CTLCOLOR_DLG) return CheckedGetStockObject(LTGRAY_BRUSH).value;
    if (kind == CTLCOLOR_STATIC) {
        // The text background has to match the brush returned below, or each label would stand in
        // a box of another colour.
        CheckedSetBkColor(HDC(wParam), kStaticBackground);
        return CheckedGetStockObject(LTGRAY_BRUSH).value;
    }
    return FALSE;
}

BOOL AlternativesDialog::closing() {
    close();
    return TRUE;
}
