/*
 * Ties a C++ object to a dialog window through DWL_USER and turns the window's messages into
 * virtual calls. runModal and makeModeless pass the object as the creation parameter; procedure
 * stores it at WM_INITDIALOG, makes the brush and then calls initialise. Later messages look the
 * object up again, until WM_DESTROY clears the link.
 */
#include "dialog_object.h"

#include "checked_calls.h"
#include "run_dialog.h"
#include "window_helpers.h"

DialogObject::DialogObject(std::optional<COLORREF> background, Lifetime lifetime)
    : background_(background), lifetime_(lifetime) {}

DialogObject::~DialogObject() {
    // The link is cleared just when it still names this object, so a dialog that outlives it finds
    // null instead of a dead pointer.
    if (dialog_ && IsWindow(dialog_) && GetWindowLong(dialog_, DWL_USER) == reinterpret_cast<LONG_PTR>(this))
        SetWindowLong(dialog_, DWL_USER, 0);
    freeBrush();
}

int DialogObject::runModal(HWND owner, LPCSTR templateName) {
    return RunDialog(owner, templateName, procedure, reinterpret_cast<LPARAM>(this));
}

HWND DialogObject::makeModeless(HWND owner, LPCSTR templateName) {
    return CreateDialogParam(GetModuleHandle(nullptr), templateName, owner, procedure,
                             reinterpret_cast<LPARAM>(this));
}

BOOL DialogObject::initialise(HWND) { return TRUE; }

BOOL DialogObject::handle(UINT, WPARAM, LPARAM) { return FALSE; }

LRESULT DialogObject::colour(WPARAM wParam, LPARAM lParam) { return DialogColour(brush_, wParam, lParam); }

BOOL DialogObject::closing() {
    // Posted rather than sent, so the Cancel command runs after WM_CLOSE has returned.
    PostMessage(dialog_, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

void DialogObject::freeBrush() {
    if (brush_) CheckedDeleteObject(brush_);
    // Makes a second call harmless: the destructor calls this again after WM_DESTROY.
    brush_ = HBRUSH();
}

BOOL CALLBACK DialogObject::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<DialogObject*>(lParam);
        SetWindowLong(dialog, DWL_USER, lParam);
        self->dialog_ = dialog;
        if (self->background_) self->brush_ = CheckedCreateSolidBrush(*self->background_);
        return self->initialise(HWND(static_cast<WORD>(wParam)));
    }
    auto* self = reinterpret_cast<DialogObject*>(GetWindowLong(dialog, DWL_USER));
    // Messages before WM_INITDIALOG or after WM_DESTROY have no object and go to the dialog
    // manager.
    if (!self) return FALSE;
    switch (message) {
    case WM_CTLCOLOR:
        return static_cast<BOOL>(self->colour(wParam, lParam));
    case WM_ERASEBKGND: {
        if (!self->brush_) return FALSE;
        RECT r;
        GetClientRect(dialog, &r);
        FillRect(HDC(static_cast<WORD>(wParam)), &r, self->brush_);
        return TRUE;
    }
    case WM_CLOSE:
        return self->closing();
    case WM_DESTROY:
        // The link goes first, while destroyed() can still use dialog_ and the brush. The delete
        // must stay last, since nothing may touch self after it.
        SetWindowLong(dialog, DWL_USER, 0);
        self->destroyed();
        self->freeBrush();
        self->dialog_ = HWND();
        if (self->lifetime_ == Lifetime::EndsWithDialog) delete self;
        return FALSE;
    default:
        return self->handle(message, wParam, lParam);
    }
}
