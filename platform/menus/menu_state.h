// What the menus keep for the process, in the platform context's Menus
// area: every menu made, the menu resources, and the Alt key's state.
// Internal to the platform.
#pragma once

#include "../context.h"
#include "menu_template.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::menus {

struct MenuItemRecord {
    UINT flags = 0;  // MF_ flags as given, MF_POPUP for a pop-up
    UINT id = 0;
    HMENU popup;
    std::string text;
};

struct MenuRecord {
    bool isPopup = false;
    std::vector<MenuItemRecord> items;
    // The width of each item on a bar, measured once after a change: the
    // window core asks for the bar's height on every client-area question.
    mutable std::vector<int> barWidths;
    mutable bool barMeasured = false;
};

class MenuTracker;

struct MenuState : AreaState {
    std::vector<std::unique_ptr<MenuRecord>> menus;  // HMENU n is entry n - 1; null once destroyed
    std::vector<std::span<const MenuTemplate* const>> resources;
    bool altAlone = false;  // Alt went down and nothing else since
    MenuTracker* tracker = nullptr;  // the menu loop that runs, if any
    bool popupClassMade = false;
    // Each window's own system menu, with the window it was made for (a handle comes back in time).
    struct SystemMenu {
        HMENU menu;
        std::weak_ptr<const void> window;
    };
    std::map<WORD, SystemMenu> systemMenus;
    std::map<WORD, int> barHeights;  // the bar height each window was last sized for
    ~MenuState() override = default;
};

MenuState& menuState();
MenuRecord* findMenu(HMENU menu);
HMENU newMenu(bool popup);
// The position of the item `item` names (by command or by position as
// `flags` say), searching pop-ups too for a command; the menu holding it.
struct FoundItem {
    MenuRecord* menu = nullptr;
    std::size_t index = 0;
};
FoundItem findItem(HMENU menu, UINT item, UINT flags);
// The item's mnemonic letter upper-cased, 0 when it has none.
char mnemonicOf(const std::string& text);

}  // namespace platform::menus
