/*
 * Finds accelerator tables by name in the registered resource sets and turns matching key messages
 * into WM_COMMAND. LoadAccelerators makes a handle from a table's place in the shared
 * loadedAccelerators list; TranslateAccelerator takes the handle back to the table and walks its
 * lines until one fits. Handles keep their meaning because the code here only appends to that
 * list.
 */
#include "resource_set.h"

#include "../dialogs/dialog_state.h"
#include "../menus/menu_frame.h"
#include "../user/input_calls.h"
#include "../user/user_constants.h"

#include <cstdint>
#include <strings.h>

namespace platform::resources {

const AcceleratorTable* findAccelerators(const char* name) {
    // A value below 0x10000 is a number in a name's place, not an address, so it must not reach
    // strcasecmp.
    if (!name || reinterpret_cast<std::uintptr_t>(name) < 0x10000) return nullptr;
    for (const ResourceSet* set : dialogs::dialogState().resourceSets)
        for (const AcceleratorTable* t : set->accelerators)
            if (t && t->name && strcasecmp(t->name, name) == 0) return t;
    return nullptr;
}

const AcceleratorTable* acceleratorsOf(HACCEL table) {
    auto& loaded = dialogs::dialogState().loadedAccelerators;
    if (!table || table.value > loaded.size()) return nullptr;
    // Handles count from 1 so that 0 can mean none: handle 3 is loaded[2].
    return loaded[table.value - 1u];
}

}  // namespace platform::resources

using namespace platform::resources;

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
    const AcceleratorTable* t = findAccelerators(name);
    if (!t) return HACCEL();
    auto& loaded = platform::dialogs::dialogState().loadedAccelerators;
    for (std::size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i] == t) return HACCEL(static_cast<WORD>(i + 1));
    loaded.push_back(t);
    return HACCEL(static_cast<WORD>(loaded.size()));
}

BOOL TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
    const AcceleratorTable* t = acceleratorsOf(table);
    if (!t || !msg || !hwnd) return FALSE;
    bool keyMessage = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool charMessage = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyMessage && !charMessage) return FALSE;
    bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    bool alt = GetKeyState(VK_MENU) < 0 || (msg->lParam & KF_ALTDOWN_BIT);
    for (const AcceleratorEntry& e : t->entries) {
        if (e.flags & FVIRTKEY) {
            if (!keyMessage || e.key != msg->wParam) continue;
            // Shift, Control and Alt must match exactly: a line with only FCONTROL does not fire
            // on Ctrl+Shift.
            if (((e.flags & FSHIFT) != 0) != shift || ((e.flags & FCONTROL) != 0) != control ||
                ((e.flags & FALT) != 0) != alt)
                continue;
        } else {
            if (!charMessage || e.key != msg->wParam) continue;
            // Shift and Control are not compared, since the character already reflects them.
            if (((e.flags & FALT) != 0) != alt) continue;
        }
        // A grayed menu item of the same command keeps its accelerator quiet too.
        if (!platform::menus::acceleratorCommandAllowed(hwnd, e.command)) return TRUE;
        SendMessage(hwnd, WM_COMMAND, e.command, MAKELPARAM(0, 1));
        return TRUE;
    }
    return FALSE;
}
