// Menus as a program writes them: a named table of lines reading like the
// lines of a resource script, POPUP ... END around the items of a pop-up.
//
//     constexpr MenuLine kMainLines[] = {
//         MenuItem("E&xit", 1),
//         Popup("&Help"),
//             MenuItem("&Contents", 10),
//             MenuSeparator(),
//         End(),
//     };
//     constexpr MenuTemplate kMainMenu{"quilldex", kMainLines};
#pragma once

#include "../win16_types.h"

#include <span>

namespace platform::menus {

struct MenuLine {
    enum class Kind { Item, Separator, Popup, End };
    Kind kind = Kind::Item;
    const char* text = "";
    UINT id = 0;
    UINT flags = 0;  // MF_GRAYED, MF_CHECKED ... as AppendMenu takes them
};

constexpr MenuLine MenuItem(const char* text, UINT id, UINT flags = 0) {
    return {MenuLine::Kind::Item, text, id, flags};
}
constexpr MenuLine MenuSeparator() { return {MenuLine::Kind::Separator, "", 0, 0}; }
constexpr MenuLine Popup(const char* text, UINT flags = 0) { return {MenuLine::Kind::Popup, text, 0, flags}; }
constexpr MenuLine End() { return {MenuLine::Kind::End, "", 0, 0}; }

struct MenuTemplate {
    const char* name = nullptr;
    std::span<const MenuLine> lines;
};

// A program's menus, kept by address like its other resources; adding the
// same table twice keeps one. LoadMenu finds them by name ignoring case.
void addMenuResources(std::span<const MenuTemplate* const> menus);
const MenuTemplate* findMenuTemplate(const char* name);

}  // namespace platform::menus
