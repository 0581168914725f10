/*
 * Keeps one pop-up menu per window handle in menuState(), made when first asked for and handed
 * back on later calls. systemMenuOf finds or builds the menu; refreshSystemMenu then grays items
 * from the window's current style, so it has to run again for the menu to follow a change of
 * state. systemBoxOnScreen works from style and metrics alone and needs no menu.
 */
#include "system_menu.h"

#include "../user/nonclient.h"
#include "../user/system_metrics.h"
#include "../user/user_state.h"
#include "menu_calls.h"
#include "menu_state.h"

namespace platform::menus {

namespace {

// A handle value can be reused by a later window, so the entry's weak reference is compared with
// the record now behind the handle. Testing `live` first keeps two null pointers from counting as
// a match.
bool stillTheSameWindow(const MenuState::SystemMenu& entry, HWND hwnd) {
    auto live = user::state().windows.share(hwnd);
    return live && live == entry.window.lock();
}

}  // namespace

HMENU systemMenuOf(HWND hwnd) {
    user::WindowRecord* w = user::find(hwnd);
    if (!w || !(w->style & WS_SYSMENU)) return HMENU();
    MenuState& s = menuState();
    auto found = s.systemMenus.find(hwnd.value);
    if (found != s.systemMenus.end()) {
        if (stillTheSameWindow(found->second, hwnd) && findMenu(found->second.menu)) return found->second.menu;
        // An entry left by an earlier window, or one whose menu is gone, is dropped here, and a
        // new menu is built below.
        DestroyMenu(found->second.menu);
        s.systemMenus.erase(found);
    }
    // Only what this platform's windows can do: a frame is moved and sized with the mouse.
    HMENU menu = CreatePopupMenu();
    // One of these styles is enough to add all three commands; refreshSystemMenu grays those that
    // do not apply.
    if (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) {
        AppendMenu(menu, MF_STRING, static_cast<UINT>(SC_RESTORE), "&Restore");
        AppendMenu(menu, MF_STRING, static_cast<UINT>(SC_MINIMIZE), "Mi&nimize");
        AppendMenu(menu, MF_STRING, static_cast<UINT>(SC_MAXIMIZE), "Ma&ximize");
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    }
    AppendMenu(menu, MF_STRING, static_cast<UINT>(SC_CLOSE), "&Close\tAlt+F4");
    s.systemMenus[hwnd.value] = MenuState::SystemMenu{menu, user::state().windows.share(hwnd)};
    return menu;
}

void refreshSystemMenu(HWND hwnd, HMENU menu) {
    user::WindowRecord* w = user::find(hwnd);
    if (!w) return;
    bool minimized = (w->style & WS_MINIMIZE) != 0, maximized = (w->style & WS_MAXIMIZE) != 0;
    auto set = [&](WPARAM command, bool can) {
        EnableMenuItem(menu, static_cast<UINT>(command), MF_BYCOMMAND | (can ? MF_ENABLED : MF_GRAYED));
    };
    set(SC_RESTORE, minimized || maximized);
    set(SC_MINIMIZE, (w->style & WS_MINIMIZEBOX) && !minimized);
    set(SC_MAXIMIZE, (w->style & WS_MAXIMIZEBOX) && !maximized);
    set(SC_CLOSE, !(w->windowClass->info.style & CS_NOCLOSE));
}

RECT systemBoxOnScreen(HWND hwnd) {
    user::WindowRecord* w = user::find(hwnd);
    if (!w || !(w->style & WS_SYSMENU) || !user::hasCaption(w->style)) return RECT{};
    RECT r = user::screenWindowRect(*w);
    int f = user::frameWidth(user::frameKind(w->style, w->exStyle));
    int captionBottom = r.top + f + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
    return RECT{r.left + f, r.top + f, r.left + f + GetSystemMetrics(SM_CXSIZE), captionBottom};
}

}  // namespace platform::menus
