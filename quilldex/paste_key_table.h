// Which keys paste into a window, by the window's class: terminals paste
// with Ctrl+Shift+V (Ctrl+V is a control character there), xterm not at all
// (Ctrl+V is literal-next, Shift+Insert pastes PRIMARY), so the call is
// typed into it instead. The [pastekeys] section of quilldex.ini comes
// first, then the one of pastekeys.ini beside the program, then Ctrl+V.
#pragma once

#include <string>
#include <string_view>

struct PasteKey {
    enum class Keys { CtrlV, CtrlShiftV, ShiftInsert, Type };
    Keys keys = Keys::CtrlV;
    // Line breaks would run the line as a command: they become blanks.
    bool terminal = false;
    bool operator==(const PasteKey&) const = default;
};

// "ctrl+shift+v,terminal" and the like; none for a value it does not know.
bool parsePasteKey(std::string_view value, PasteKey& out);

class PasteKeyTable {
public:
    // settingsFile: the user's quilldex.ini; shippedFile: pastekeys.ini.
    PasteKeyTable(std::string settingsFile, std::string shippedFile);
    PasteKey forClass(std::string_view windowClass) const;

private:
    bool lookUp(const std::string& file, const std::string& key, PasteKey& out) const;
    std::string settingsFile_;
    std::string shippedFile_;
};
