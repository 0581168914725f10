// The menu calls: making and changing menus, and a window's menu bar.
#include "menu_calls.h"

#include "../user/user_state.h"
#include "menu_frame.h"
#include "menu_state.h"
#include "menu_tracker.h"
#include "system_menu.h"

#include <algorithm>
#include <cstring>

using namespace platform::menus;

namespace {

// The flags an item keeps for its lifetime. MF_BYPOSITION only says how a call finds its place, so
// it is masked out before the flags are stored.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_MENUBREAK | MF_MENUBARBREAK |
                             MF_HELP | MF_SEPARATOR | MF_POPUP | MF_BITMAP | MF_OWNERDRAW;

// An item as AppendMenu/InsertMenu/ModifyMenu describe it; false when a
// pop-up handle is not a menu or would hold its own parent.
bool makeItem(HMENU into, UINT flags, UINT item, LPCSTR text, MenuItemRecord& out) {
    out.flags = flags & kStateFlags;
    out.id = 0;
    out.popup = HMENU();
    out.text.clear();
    if (flags & MF_POPUP) {
        // A 16-bit menu handle travels in the low word of `item`, in the place where other items
        // carry their command.
        HMENU sub(static_cast<WORD>(item & 0xFFFF));
        if (sub == into || !findMenu(sub)) return false;
        out.popup = sub;
    } else {
        out.id = item & 0xFFFF;
    }
    // Under MF_BITMAP or MF_OWNERDRAW a caller may pass something other than a string in `text`,
    // so it is not read then. A null pointer leaves the text empty and turns a plain item into a
    // separator, while "" gives an ordinary item with an empty label.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) out.text = text;
    // An empty string item with no text is a separator, as the platform draws it.
    if (!(flags & (MF_POPUP | MF_BITMAP | MF_OWNERDRAW)) && out.text.empty() && !text) out.flags |= MF_SEPARATOR;
    return true;
}

void destroyTree(HMENU menu, int depth) {
    MenuRecord* m = findMenu(menu);
    if (!m || depth > 16) return;
    // Pop-ups go before the menu that holds them, because resetting that menu's slot ends the item
    // list walked here.
    for (const MenuItemRecord& item : m->items)
        if (item.flags & MF_POPUP) destroyTree(item.popup, depth + 1);
    // A handle is its slot's index plus one: handle 1 is slot 0, and 0 is left to mean no menu.
    // The slot is emptied rather than erased, so the handles of other menus still lead to the
    // right place.
    menuState().menus[menu.value - 1u].reset();
}

void redrawBarsShowing(HMENU) {
    // The bar is small: every window with a menu redraws its frame.
    std::vector<HWND> bars;
    // Only handles are gathered during the walk over the windows; each is looked up again before
    // painting, and one whose window has gone by then is passed over.
    platform::user::state().windows.forEach([&](const platform::user::WindowRecord& w) {
        if (w.menu && !(w.style & WS_CHILD) && !w.destroyed) bars.push_back(w.handle);
    });
    for (HWND h : bars)
        if (platform::user::WindowRecord* w = platform::user::find(h)) platform::user::sendNcPaint(*w);
}

}  // namespace

HMENU CreateMenu() { return newMenu(false); }
HMENU CreatePopupMenu() { return newMenu(true); }

BOOL IsMenu(HMENU menu) { return findMenu(menu) ? TRUE : FALSE; }

BOOL DestroyMenu(HMENU menu) {
    if (!findMenu(menu)) return FALSE;
    destroyTree(menu, 0);
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT item, LPCSTR text) {
    MenuRecord* m = findMenu(menu);
    if (!m) return FALSE;
    MenuItemRecord record;
    if (!makeItem(menu, flags, item, text, record)) return FALSE;
    m->items.push_back(std::move(record));
    // Nothing is redrawn here. Clearing the flag makes the next bar layout measure the items
    // again, and a program shows the change with DrawMenuBar.
    m->barMeasured = false;
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT item, LPCSTR text) {
    MenuRecord* m = findMenu(menu);
    if (!m) return FALSE;
    MenuItemRecord record;
    if (!makeItem(menu, flags, item, text, record)) return FALSE;
    m->barMeasured = false;
    // Before the item named; a position past the end appends.
    if (flags & MF_BYPOSITION) {
        std::size_t at = position >= m->items.size() ? m->items.size() : position;
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
        return TRUE;
    }
    // Without MF_BYPOSITION, `position` is a command identifier. The new item goes in front of the
    // match, in the menu the search reports; with no match it is appended to `menu` itself.
    FoundItem f = findItem(menu, position, MF_BYCOMMAND);
    if (!f.menu) {
        m->items.push_back(std::move(record));
        return TRUE;
    }
    f.menu->items.insert(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index), std::move(record));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT item, LPCSTR text) {
    FoundItem f = findItem(menu, position, flags);
    if (!f.menu) return FALSE;
    // The new record starts empty, so a check mark or graying the old item had is lost unless
    // `flags` asks for it again. Until makeItem succeeds the old item is untouched.
    MenuItemRecord record;
    if (!makeItem(menu, flags, item, text, record)) return FALSE;
    f.menu->items[f.index] = std::move(record);
    // The number of items has not changed, so only this flag tells barWidths that its kept widths
    // are out of date.
    f.menu->barMeasured = false;
    return TRUE;
}

static BOOL takeOut(HMENU menu, UINT position, UINT flags, bool destroy) {
    FoundItem f = findItem(menu, position, flags);
    if (!f.menu) return FALSE;
    // The record is moved out first because its pop-up handle is still needed after the erase. The
    // pop-up is destroyed last, when this item no longer refers to it.
    MenuItemRecord gone = std::move(f.menu->items[f.index]);
    f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
    f.menu->barMeasured = false;
    if (destroy && (gone.flags & MF_POPUP)) destroyTree(gone.popup, 0);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return takeOut(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return takeOut(menu, position, flags, false); }

int GetMenuItemCount(HMENU menu) {
    MenuRecord* m = findMenu(menu);
    // An empty menu gives 0, which differs from the -1 for a handle that is no menu.
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuRecord* m = findMenu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return 0xFFFF;
    const MenuItemRecord& item = m->items[static_cast<std::size_t>(position)];
    if (item.flags & MF_POPUP) return 0xFFFF;
    return item.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    FoundItem f = findItem(menu, item, flags);
    if (!f.menu) return 0xFFFF;
    const MenuItemRecord& r = f.menu->items[f.index];
    // The low byte holds the gray, disabled, check, break and highlight bits. MF_SEPARATOR is
    // 0x0800, outside that byte, and is put back separately.
    UINT state = r.flags & 0xFF & ~MF_POPUP;
    if (r.flags & MF_SEPARATOR) state |= MF_SEPARATOR;
    if (r.flags & MF_POPUP) {
        MenuRecord* sub = findMenu(r.popup);
        UINT count = sub ? static_cast<UINT>(std::min<std::size_t>(sub->items.size(), 0xFF)) : 0;
        // The high byte now means a count, so the separator bit must not remain in it: it would
        // read as 8 items. A grayed pop-up with 3 items gives 0x0311. The count stops at 255 to
        // fit its byte.
        state = (count << 8) | (state & 0xFF) | MF_POPUP;
    }
    return state;
}

int GetMenuString(HMENU menu, UINT item, LPSTR text, int size, UINT flags) {
    FoundItem f = findItem(menu, item, flags);
    if (!f.menu) return 0;
    const std::string& s = f.menu->items[f.index].text;
    // Without a usable buffer the answer is the full length, not counting the ending zero.
    if (!text || size <= 0) return static_cast<int>(s.size());
    // One place is kept for the ending zero: with size 5, "Options" is copied as "Opti" and 4 is
    // returned. Size 1 gives an empty string and 0.
    std::size_t n = std::min(s.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(text, s.data(), n);
    text[n] = 0;
    return static_cast<int>(n);
}

HMENU GetSubMenu(HMENU menu, int position) {
    MenuRecord* m = findMenu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return HMENU();
    const MenuItemRecord& item = m->items[static_cast<std::size_t>(position)];
    return (item.flags & MF_POPUP) ? item.popup : HMENU();
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    FoundItem f = findItem(menu, item, flags);
    if (!f.menu) return -1;
    UINT& state = f.menu->items[f.index].flags;
    BOOL previous = static_cast<BOOL>(state & (MF_GRAYED | MF_DISABLED));
    // MF_ENABLED is 0, so passing it clears both bits and sets neither.
    state = (state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    // Graying shows in a bar at once, so the frames are painted again; an item inside a pop-up
    // does not appear in any frame.
    if (!f.menu->isPopup) redrawBarsShowing(menu);
    return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    FoundItem f = findItem(menu, item, flags);
    if (!f.menu) return 0xFFFFFFFFu;
    UINT& state = f.menu->items[f.index].flags;
    DWORD previous = state & MF_CHECKED;
    // No frame is redrawn, since paintBar draws no check marks.
    state = (state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags) {
    FoundItem f = findItem(menu, item, flags);
    if (!f.menu) return FALSE;
    UINT& state = f.menu->items[f.index].flags;
    // paintBar and paintPopup show MF_HILITE just like the tracker's selection. MF_UNHILITE is 0
    // and so only clears the bit.
    state = (state & ~MF_HILITE) | (flags & MF_HILITE);
    DrawMenuBar(hwnd);
    return TRUE;
}

// The bar's height changed (a bar set or taken away, items wrapping to another
// row): the client area is drawn again and the window told its new size.
static void resizeForBar(HWND hwnd, int before) {
    platform::user::WindowRecord* w = platform::user::find(hwnd);
    if (!w) return;
    int now = platform::menus::menuBarHeight(*w);
    // Stored before WM_SIZE goes out: a program that calls DrawMenuBar while handling it then
    // finds the new height already known, and no second WM_SIZE follows.
    menuState().barHeights[hwnd.value] = now;
    if (now != before) {
        platform::user::invalidateClient(*w, nullptr, true, platform::user::ChildUpdate::All);
        RECT c = platform::user::screenClientRect(*w);
        platform::user::deliver(*w, WM_SIZE, SIZE_RESTORED,
                                MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
    }
    // The window may be gone after WM_SIZE, so the earlier pointer is not used again.
    if ((w = platform::user::find(hwnd))) platform::user::sendNcPaint(*w);
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    platform::user::WindowRecord* w = platform::user::find(hwnd);
    if (!w || (w->style & WS_CHILD)) return FALSE;
    if (menu && !findMenu(menu)) return FALSE;
    // The old height must be taken while the old menu is still set. That menu is not destroyed
    // here; it stays with the caller.
    int before = platform::menus::menuBarHeight(*w);
    w->menu = menu;
    resizeForBar(hwnd, before);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    platform::user::WindowRecord* w = platform::user::find(hwnd);
    if (!w || (w->style & WS_CHILD)) return HMENU();
    return w->menu;
}

void DrawMenuBar(HWND hwnd) {
    platform::user::WindowRecord* w = platform::user::find(hwnd);
    if (!w || (w->style & WS_CHILD)) return;
    auto& heights = menuState().barHeights;
    auto known = heights.find(hwnd.value);
    // The items have usually changed already, so measuring now would give the new height and hide
    // the difference. The last height recorded is compared instead. With none recorded, before and
    // now are equal, and the call just records the height and paints.
    resizeForBar(hwnd, known != heights.end() ? known->second : platform::menus::menuBarHeight(*w));
}

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
    const MenuTemplate* t = findMenuTemplate(name);
    if (!t) return HMENU();
    HMENU top = CreateMenu();
    // The menus being filled, innermost last. A Popup line pushes one, an End line pops it, and
    // Items and Separators go into the last.
    std::vector<HMENU> open{top};
    for (const MenuLine& line : t->lines) {
        HMENU into = open.back();
        switch (line.kind) {
        case MenuLine::Kind::Item: AppendMenu(into, MF_STRING | line.flags, line.id, line.text); break;
        case MenuLine::Kind::Separator: AppendMenu(into, MF_SEPARATOR, 0, nullptr); break;
        case MenuLine::Kind::Popup: {
            HMENU sub = CreatePopupMenu();
            // The pop-up is attached while still empty; the parent holds only its handle, so items
            // added later appear in it all the same.
            AppendMenu(into, MF_POPUP | MF_STRING | line.flags, sub.value, line.text);
            open.push_back(sub);
            break;
        }
        case MenuLine::Kind::End:
            // The top menu is never popped, so an extra End line cannot leave the stack empty for
            // open.back().
            if (open.size() > 1) open.pop_back();
            break;
        }
    }
    return top;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return MenuTracker::trackPopup(menu, flags, POINT{x, y}, owner) ? TRUE : FALSE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (revert) {
        auto& menus = menuState().systemMenus;
        auto found = menus.find(hwnd.value);
        if (found != menus.end()) {
            DestroyMenu(found->second.menu);
            // The entry goes together with the menu, or the map would still name a destroyed
            // handle.
            menus.erase(found);
        }
        return HMENU();
    }
    return platform::menus::systemMenuOf(hwnd);
}
