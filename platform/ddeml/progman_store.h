// Program Manager's groups and items as freedesktop menu entries:
//
//   group      $XDG_DATA_HOME/desktop-directories/quillery-<group>.directory
//   its menu   one <Menu> in $XDG_CONFIG_HOME/menus/applications-merged/quillery.menu,
//              which takes the group's items by their category X-Quillery-<group>
//   item       $XDG_DATA_HOME/applications/quillery-<group>-<item>.desktop
//   start-up   items in $XDG_CONFIG_HOME/autostart/quillery-startup-<item>.desktop
//
// <group> and <item> are the names folded to lower case with every byte but
// a-z and 0-9 written as '_' and two hex digits, so a name always gives the
// same file and two names that differ (other than in case) never share one.
// The start-up group is the one progman.ini names ("Settings"/"Startup",
// default "StartUp") or "Start Up". Every file is written to a temporary name
// and renamed into place; a step that fails fails the whole operation.
#pragma once

#include <string>

namespace platform {

struct ProgmanItem {
    std::string commandLine;       // program (a platform-style name) and its arguments
    std::string name;              // shown in the menu; empty: the program's name
    std::string workingDirectory;  // where the program is and runs; may be empty
    std::string iconPath;          // the icon's file; empty: the program's own
};

class ProgmanStore {
public:
    bool isStartupGroup(const std::string& group) const;
    bool groupExists(const std::string& group) const;
    bool createGroup(const std::string& group);
    // Removes the group's entry and its items (the start-up folder itself stays).
    bool deleteGroup(const std::string& group);
    // Writes the item, replacing one of the same name.
    bool addItem(const std::string& group, const ProgmanItem& item);
    // False when the group has no item of that name.
    bool removeItem(const std::string& group, const std::string& name);

    // The file an item of this group and name is kept in.
    std::string itemPath(const std::string& group, const std::string& name) const;
    std::string directoryEntryPath(const std::string& group) const;
    std::string menuPath() const;

private:
    std::string groupId(const std::string& group) const;
    std::string itemFolder(const std::string& group) const;
    bool writeMenu() const;
};

}  // namespace platform
