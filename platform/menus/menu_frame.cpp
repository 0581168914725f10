/*
 * Ties menus to the window frame: it sizes and paints the bar, turns presses and keys into
 * WM_SYSCOMMAND, starts the tracker from that message, and gives up a window's menus when the
 * window goes. The bar's height is worked out from the window's width and menu at each call, and a
 * height of 0 is how the other functions know there is no bar. Opening by Alt alone spans two
 * messages, joined by the altAlone flag in the menu state.
 */
#include "menu_frame.h"

#include "../user/nonclient.h"
#include "../user/system_metrics.h"
#include "../user/user_state.h"
#include "menu_calls.h"
#include "menu_layout.h"
#include "menu_tracker.h"

#include <algorithm>

namespace platform::menus {

// The bar spans the window inside its frame, over a vertical scroll bar's place too.
static int barWidth(const user::WindowRecord& w) {
    int f = user::frameWidth(user::frameKind(w.style, w.exStyle));
    return std::max(0, static_cast<int>(w.rect.right - w.rect.left) - 2 * f);
}

int menuBarHeight(const user::WindowRecord& w) {
    if (w.style & WS_CHILD) return 0;
    MenuRecord* bar = findMenu(w.menu);
    if (!bar) return 0;
    return barHeightForRows(barRowCount(*bar, barWidth(w)));
}

RECT barRectInWindow(const user::WindowRecord& w) {
    user::FrameInsets in = user::frameInsets(w.style, w.exStyle);
    int f = user::frameWidth(user::frameKind(w.style, w.exStyle));
    return RECT{f, in.top, f + barWidth(w), in.top + menuBarHeight(w)};
}

void paintMenuBar(const user::WindowRecord& w, HDC dc) {
    if (!menuBarHeight(w)) return;
    MenuRecord* bar = findMenu(w.menu);
    if (!bar) return;
    paintBar(dc, *bar, barRectInWindow(w), MenuTracker::barSelection(w.handle));
}

static bool holdsCommand(HMENU menu, UINT command, int depth) {
    MenuRecord* m = findMenu(menu);
    // Past depth 16 the search gives up, so it ends even if pop-ups hold each other.
    if (!m || depth > 16) return false;
    for (const MenuItemRecord& item : m->items) {
        if (item.flags & MF_POPUP) {
            if (holdsCommand(item.popup, command, depth + 1)) return true;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == command) {
            return true;
        }
    }
    return false;
}

bool acceleratorCommandAllowed(HWND hwnd, UINT command) {
    user::WindowRecord* w = user::find(hwnd);
    if (!w || !menuBarHeight(*w)) return true;
    HMENU bar = w->menu;
    if (!holdsCommand(bar, command, 0)) return true;
    SendMessage(hwnd, WM_INITMENU, bar.value, 0);
    // The bar is looked up afresh, since the program may have destroyed it during WM_INITMENU.
    if (MenuRecord* m = findMenu(bar)) {
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            const MenuItemRecord& item = m->items[i];
            // Depth starts at 1 because the pop-up is already one level below the bar. A command
            // standing directly in the bar brings no WM_INITMENUPOPUP.
            if (!(item.flags & MF_POPUP) || !holdsCommand(item.popup, command, 1)) continue;
            SendMessage(hwnd, WM_INITMENUPOPUP, item.popup.value, MAKELPARAM(static_cast<WORD>(i), 0));
            // The loop must end here: the program may have changed the items during the message,
            // leaving `item` and `m` unusable.
            break;
        }
    }
    // The program may have changed the item, or the menu, while it was told.
    if (!IsWindow(hwnd)) return false;
    FoundItem f = findItem(bar, command, MF_BYCOMMAND);
    // An item removed during those messages no longer holds its command back.
    if (!f.menu) return true;
    return !(f.menu->items[f.index].flags & (MF_GRAYED | MF_DISABLED));
}

void windowGone(HWND hwnd) {
    if (!context().has(Area::Menus)) return;
    MenuState& s = menuState();
    s.barHeights.erase(hwnd.value);
    auto system = s.systemMenus.find(hwnd.value);
    if (system != s.systemMenus.end()) {
        DestroyMenu(system->second.menu);
        s.systemMenus.erase(system);
    }
    user::WindowRecord* w = user::find(hwnd);
    if (w && !(w->style & WS_CHILD) && findMenu(w->menu)) {
        HMENU bar = w->menu;
        // The window lets go of the handle before the menu is destroyed, so it never names a dead
        // one. A child's menu field is left alone, as in SetMenu and GetMenu.
        w->menu = HMENU();
        DestroyMenu(bar);
    }
}

bool defaultMenuMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    MenuState& s = menuState();
    switch (message) {
    case WM_NCLBUTTONDOWN:
        if (static_cast<LRESULT>(wParam) == HTSYSMENU) {
            // The low four bits carry the place hit, which WM_SYSCOMMAND separates again with
            // 0x000F and 0xFFF0. Sending the message, rather than tracking at once, lets the
            // window's own procedure see it first.
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam);
            return true;
        }
        if (static_cast<LRESULT>(wParam) != HTMENU) return false;
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
        return true;
    case WM_SYSCOMMAND: {
        user::WindowRecord* w = user::find(hwnd);
        if (!w) return false;
        // The system menu: a press on its box, or Alt+Space.
        if (((wParam & 0xFFF0) == SC_MOUSEMENU && (wParam & 0x000F) == static_cast<WPARAM>(HTSYSMENU)) ||
            ((wParam & 0xFFF0) == SC_KEYMENU && lParam == ' ')) {
            if (!(w->style & WS_SYSMENU) || (w->style & WS_CHILD)) return false;
            MenuTracker::trackSystemMenu(hwnd, (wParam & 0xFFF0) == SC_MOUSEMENU);
            return true;
        }
        if (!menuBarHeight(*w)) return false;
        if ((wParam & 0xFFF0) == SC_MOUSEMENU) {
            // The casts to short keep the sign: a low word of 0xFFFB is x = -5, a point left of
            // the screen's origin.
            POINT at{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                     static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))};
            MenuTracker::trackBarMouse(hwnd, at);
            return true;
        }
        if ((wParam & 0xFFF0) == SC_KEYMENU) {
            // lParam is the letter typed with Alt, or 0 when F10 or Alt alone opened the bar.
            MenuTracker::trackBarKeyboard(hwnd, static_cast<char>(lParam));
            return true;
        }
        return false;
    }
    case WM_SYSKEYDOWN:
        if (wParam == VK_MENU) {
            // Repeats of a held Alt do not set the flag again, so after Alt+F, with Alt still
            // down, its release opens nothing.
            if (!(lParam & KF_REPEAT_BIT)) s.altAlone = true;
            return false;
        }
        s.altAlone = false;
        if (wParam == VK_F10 && !(lParam & KF_ALTDOWN_BIT)) {
            SendMessage(user::topLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
            return true;
        }
        return false;
    case WM_KEYDOWN: s.altAlone = false; return false;
    case WM_SYSKEYUP:
    case WM_KEYUP:
        if (wParam == VK_MENU && s.altAlone) {
            // Cleared before sending, because the tracker runs inside that SendMessage and may
            // meet further keys.
            s.altAlone = false;
            HWND top = user::topLevelOf(hwnd);
            user::WindowRecord* t = user::find(top);
            if (t && menuBarHeight(*t)) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return true;
        }
        return false;
    default: return false;
    }
}

}  // namespace platform::menus
