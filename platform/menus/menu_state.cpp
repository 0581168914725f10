/*
 * Turns menu handles into records, finds items in them and looks up menu resources by name. A
 * handle is a one-based index into the process's menu table: newMenu fills the table, and findMenu
 * underlies the searches for items.
 */
#include "menu_state.h"

#include "menu_calls.h"

#include <cctype>
#include <cstdint>
#include <strings.h>

namespace platform::menus {

MenuState& menuState() { return context().area<MenuState>(Area::Menus); }

MenuRecord* findMenu(HMENU menu) {
    auto& menus = menuState().menus;
    // Handle 1 is entry 0. A destroyed menu's entry is null, so callers have one result to test.
    if (!menu || menu.value > menus.size()) return nullptr;
    return menus[menu.value - 1u].get();
}

HMENU newMenu(bool popup) {
    auto& menus = menuState().menus;
    auto record = std::make_unique<MenuRecord>();
    record->isPopup = popup;
    // Handles are not reused while fresh ones remain, so a stale one stays stale.
    if (menus.size() < 0xFFFF) {
        menus.push_back(std::move(record));
        return HMENU(static_cast<WORD>(menus.size()));
    }
    // With 65535 entries a WORD can name no more, so the first empty slot is taken; a full table
    // gives a null handle.
    for (std::size_t i = 0; i < menus.size(); ++i) {
        if (menus[i]) continue;
        menus[i] = std::move(record);
        return HMENU(static_cast<WORD>(i + 1));
    }
    return HMENU();
}

static FoundItem findCommand(MenuRecord& menu, UINT id, int depth) {
    // The limit ends the search in a menu that contains itself.
    if (depth > 16) return {};
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        MenuItemRecord& item = menu.items[i];
        if (item.flags & MF_POPUP) {
            if (MenuRecord* sub = findMenu(item.popup)) {
                FoundItem f = findCommand(*sub, id, depth + 1);
                if (f.menu) return f;
            }
            // A pop-up's own id is not compared; only what lies inside it is.
            continue;
        }
        if (!(item.flags & MF_SEPARATOR) && item.id == id) return {&menu, i};
    }
    return {};
}

FoundItem findItem(HMENU menu, UINT item, UINT flags) {
    MenuRecord* m = findMenu(menu);
    if (!m) return {};
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return {};
        return {m, item};
    }
    return findCommand(*m, item, 0);
}

char mnemonicOf(const std::string& text) {
    // "A && &B" gives 'B': the doubled ampersand is skipped as a pair. A trailing ampersand has no
    // letter to mark.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

void addMenuResources(std::span<const MenuTemplate* const> menus) {
    auto& sets = menuState().resources;
    for (const auto& known : sets)
        if (known.data() == menus.data() && known.size() == menus.size()) return;
    sets.push_back(menus);
}

const MenuTemplate* findMenuTemplate(const char* name) {
    // Values below 0x10000 are integer resource ids in pointer form and must not be read as text.
    if (!name || reinterpret_cast<std::uintptr_t>(name) < 0x10000) return nullptr;
    for (const auto& set : menuState().resources)
        for (const MenuTemplate* t : set)
            if (t && t->name && strcasecmp(t->name, name) == 0) return t;
    return nullptr;
}

}  // namespace platform::menus
