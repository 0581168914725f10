// The base of the program's own dialogs: the one place where a dialog's
// object is attached (DWL_USER, at WM_INITDIALOG) and its messages handed to
// it, with the handling they share. A dialog of a background colour answers
// WM_CTLCOLOR on a brush of that colour (DialogColour) and erases with it;
// the brush lives from WM_INITDIALOG to WM_DESTROY. WM_CLOSE is Cancel.
//
// Lifetime: a Caller object is the caller's (a local around a modal run);
// an EndsWithDialog object is made with new, handed to its dialog, and
// deleted once WM_DESTROY is handled, however the dialog goes.
#pragma once

#include "platform/win16.h"

#include <optional>

class DialogObject {
public:
    enum class Lifetime { Caller, EndsWithDialog };

    virtual ~DialogObject();
    DialogObject(const DialogObject&) = delete;
    DialogObject& operator=(const DialogObject&) = delete;

    HWND dialog() const { return dialog_; }

    // The dialog procedure of every dialog with an object.
    static BOOL CALLBACK procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    explicit DialogObject(std::optional<COLORREF> background = std::nullopt,
                          Lifetime lifetime = Lifetime::Caller);

    // Runs the dialog modally from the program's template; its result.
    int runModal(HWND owner, LPCSTR templateName);
    // Makes the dialog modeless; null when it could not be made.
    HWND makeModeless(HWND owner, LPCSTR templateName);
    // Ends a modal dialog with the result.
    void end(int result) { EndDialog(dialog_, result); }
    HBRUSH brush() const { return brush_; }

    // WM_INITDIALOG, the object attached and its brush made: what the dialog
    // manager is to do with the focus (TRUE: give it to `focus`).
    virtual BOOL initialise(HWND focus);
    // The dialog's other messages; FALSE hands one to the dialog manager.
    virtual BOOL handle(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_CTLCOLOR: the dialog and its static texts on the brush.
    virtual LRESULT colour(WPARAM wParam, LPARAM lParam);
    // WM_CLOSE: the Cancel button's command.
    virtual BOOL closing();
    // WM_DESTROY: the dialog is going and no longer knows the object.
    virtual void destroyed() {}

    HWND dialog_ = HWND();

private:
    void freeBrush();

    std::optional<COLORREF> background_;
    Lifetime lifetime_;
    HBRUSH brush_ = HBRUSH();
};
