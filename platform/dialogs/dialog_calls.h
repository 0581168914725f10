// The dialog manager: dialogs made from templates, the modal loop, the
// keyboard interface of IsDialogMessage and the helpers on dialog items.
#pragma once

#include "../controls/control_constants.h"
#include "../controls/scroll_calls.h"
#include "file_dialogs.h"
#include "../resources/resource_set.h"
#include "../user/message_box.h"
#include "../user/message_calls.h"
#include "../win16_types.h"

#include <functional>

using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

// Templates are found by name, ignoring case, among the resource sets added.
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE instance, const platform::resources::DialogTemplate* dialog, HWND owner,
                               DLGPROC proc, LPARAM param);
// Runs the dialog until EndDialog and returns its result; -1 when it could
// not be made. The owner is disabled meanwhile and enabled again before the
// dialog goes.
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE instance, const platform::resources::DialogTemplate* dialog, HWND owner,
                           DLGPROC proc, LPARAM param);
void EndDialog(HWND dialog, int result);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Serves the keyboard of a dialog (Tab, arrows, Enter, Escape, mnemonics)
// for messages to the dialog or its children; FALSE for any other message.
BOOL IsDialogMessage(HWND dialog, MSG* msg);

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
void MapDialogRect(HWND dialog, RECT* rect);
DWORD GetDialogBaseUnits();

void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

namespace platform::dialogs {
// The class name of dialog windows.
inline constexpr const char* kDialogClass = "#32770";
// Registers the dialog class in the current context if it is not yet there.
bool registerDialogClass();
// A control of a dialog took the focus: the default push button follows it.
void controlFocused(HWND control);
// True for a window of the dialog class.
bool isDialog(HWND hwnd);
// The modal loop shared by DialogBoxParam and the message box: shows the
// made dialog, serves it until EndDialog, enables the owner again and
// destroys the dialog.
int runModal(HWND dialog, HWND owner);
// Called whenever a modal loop runs dry; tests script the user with it.
void setModalIdleHandler(std::function<void(HWND)> handler);
}  // namespace platform::dialogs
