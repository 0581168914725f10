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
struct SystemClass {
    const char* name;
    WNDPROC proc;
    UINT style;
    LPCSTR cursor;
};
}  // namespace

bool registerSystemClass(const char* name) {
    if (!name) return false;
    if (strcasecmp(name, dialogs::kDialogClass) == 0) return dialogs::registerDialogClass();
    static const SystemClass classes[] = {
        {"BUTTON", ButtonControl::procedure, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
        {"STATIC", StaticControl::procedure, CS_PARENTDC, IDC_ARROW},
        {"EDIT", EditControl::procedure, CS_DBLCLKS, IDC_IBEAM},
        {"LISTBOX", ListBoxControl::procedure, CS_DBLCLKS, IDC_ARROW},
        {"COMBOBOX", ComboBoxControl::procedure, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
        {"SCROLLBAR", ScrollBarControl::procedure, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW},
    };
    for (const SystemClass& c : classes) {
        if (strcasecmp(name, c.name) != 0) continue;
        WNDCLASS probe;
        if (GetClassInfo(HINSTANCE(), c.name, &probe)) return true;
        WNDCLASS wc;
        wc.style = c.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = kControlExtraBytes;
        wc.hCursor = LoadCursor(HINSTANCE(), c.cursor);
        wc.lpszClassName = c.name;
        return RegisterClass(&wc) != 0;
    }
    return false;
}

}  // namespace platform::controls
