/*
 * Registers a built-in window class on request, by looking its name up in a table of procedures,
 * styles and cursors. The dialog class takes its own route through the dialogs code. Names outside
 * both give false.
 */
#include "control_classes.h"

#include "../dialogs/dialog_calls.h"
#include "button_control.h"
#include "combo_box_control.h"
#include "edit_control.h"
#include "list_box_control.h"
#include "scroll_bar.h"
#include "static_control.h"

#include <strings.h>

namespace platform::controls {

namespace {
// Registered under the platform's own spelling, which GetClassName gives back.
struct SystemClass {
    const char* name;
    WNDPROC proc;
    UINT style;
    LPCSTR cursor;
};
}  // namespace

// Matching ignores case, so "BUTTON" finds "Button". A null name is refused before it can reach
// strcasecmp.
bool registerSystemClass(const char* name) {
    if (!name) return false;
    if (strcasecmp(name, dialogs::kDialogClass) == 0) return dialogs::registerDialogClass();
    static const SystemClass classes[] = {
        {"Button", ButtonControl::procedure, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
        {"Static", StaticControl::procedure, CS_PARENTDC, IDC_ARROW},
        {"Edit", EditControl::procedure, CS_DBLCLKS, IDC_IBEAM},
        {"ListBox", ListBoxControl::procedure, CS_DBLCLKS, IDC_ARROW},
        {"ComboBox", ComboBoxControl::procedure, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
        {"ScrollBar", ScrollBarControl::procedure, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
    };
    for (const SystemClass& c : classes) {
        if (strcasecmp(name, c.name) != 0) continue;
        WNDCLASS probe;
        // A class that already exists counts as success; registering it twice would fail.
        if (GetClassInfo(HINSTANCE(), c.name, &probe)) return true;
        WNDCLASS wc;
        // CS_GLOBALCLASS lets windows of any module instance use the class.
        wc.style = c.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = c.proc;
        // Reserves the per-window bytes the controls share.
        wc.cbWndExtra = kControlExtraBytes;
        wc.hCursor = LoadCursor(HINSTANCE(), c.cursor);
        wc.lpszClassName = c.name;
        return RegisterClass(&wc) != 0;
    }
    return false;
}

}  // namespace platform::controls
