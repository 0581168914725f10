// Dialog templates as the programs write them: a caption, a style, a size
// in dialog units, a font, and a table of controls, each line reading like a
// line of a resource script.
#pragma once

#include "../controls/control_constants.h"

#include <span>

namespace platform::resources {

// The helpers below fill this by position, so the order of the fields must stay as it is:
// PushButton("OK", 1, 10, 20, 40, 14) becomes {"BUTTON", "OK", 1, 10, 20, 40, 14, style}. The
// strings are borrowed pointers and must outlive the template.
struct DialogItemTemplate {
    const char* className = nullptr;
    const char* text = "";
    int id = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
};

struct DialogTemplate {
    const char* name = nullptr;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    const char* caption = "";
    const char* fontFace = nullptr;  // null: the system font
    int pointSize = 0;
    // A view, not a copy: the array of controls must live as long as the template.
    std::span<const DialogItemTemplate> items;
};

// The control lines of a template, with the styles each kind always has.
constexpr DialogItemTemplate LText(const char* text, int id, int x, int y, int cx, int cy, DWORD style = 0) {
    // The caller's style is ORed in, so it can add bits but not remove them. WS_GROUP makes each
    // text start a new group, which ends the group of controls before it.
    return {"STATIC", text, id, x, y, cx, cy, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | style};
}
constexpr DialogItemTemplate CText(const char* text, int id, int x, int y, int cx, int cy, DWORD style = 0) {
    return {"STATIC", text, id, x, y, cx, cy, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_CENTER | style};
}
constexpr DialogItemTemplate RText(const char* text, int id, int x, int y, int cx, int cy, DWORD style = 0) {
    return {"STATIC", text, id, x, y, cx, cy, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_RIGHT | style};
}
constexpr DialogItemTemplate EditText(int id, int x, int y, int cx, int cy, DWORD style = 0) {
    return {"EDIT", "", id, x, y, cx, cy, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | style};
}
constexpr DialogItemTemplate PushButton(const char* text, int id, int x, int y, int cx, int cy, DWORD style = 0) {
    // The BS_ kinds are numbers in the low style bits, not separate flags, so `style` must not
    // carry a second kind.
    return {"BUTTON", text, id, x, y, cx, cy, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | style};
}
constexpr DialogItemTemplate DefPushButton(const char* text, int id, int x, int y, int cx, int cy,
                                           DWORD style = 0) {
    return {"BUTTON", text, id, x, y, cx, cy, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | style};
}
constexpr DialogItemTemplate CheckBox(const char* text, int id, int x, int y, int cx, int cy, DWORD style = 0) {
    return {"BUTTON", text, id, x, y, cx, cy, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | style};
}
constexpr DialogItemTemplate RadioButton(const char* text, int id, int x, int y, int cx, int cy, DWORD style = 0) {
    // Neither WS_TABSTOP nor WS_GROUP is built in; the line that opens a set of radio buttons can
    // pass them.
    return {"BUTTON", text, id, x, y, cx, cy, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | style};
}
constexpr DialogItemTemplate GroupBox(const char* text, int id, int x, int y, int cx, int cy, DWORD style = 0) {
    return {"BUTTON", text, id, x, y, cx, cy, WS_CHILD | WS_VISIBLE | BS_GROUPBOX | style};
}
constexpr DialogItemTemplate ListBox(int id, int x, int y, int cx, int cy, DWORD style = 0) {
    return {"LISTBOX", "", id, x, y, cx, cy, WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | style};
}
constexpr DialogItemTemplate ComboBox(int id, int x, int y, int cx, int cy, DWORD style = 0) {
    // Neither a CBS_ kind nor a tab stop is built in; both come from `style`.
    return {"COMBOBOX", "", id, x, y, cx, cy, WS_CHILD | WS_VISIBLE | style};
}
constexpr DialogItemTemplate Icon(const char* name, int id, int x, int y, DWORD style = 0) {
    // The text field carries the icon's name, and the size is left at 0 by 0.
    return {"STATIC", name, id, x, y, 0, 0, WS_CHILD | WS_VISIBLE | SS_ICON | style};
}
// Takes the style before the position, unlike the other helpers, and adds only WS_CHILD, so a
// control meant to be seen at once needs WS_VISIBLE from the caller.
constexpr DialogItemTemplate Control(const char* text, int id, const char* className, DWORD style, int x, int y,
                                     int cx, int cy) {
    return {className, text, id, x, y, cx, cy, WS_CHILD | style};
}

}  // namespace platform::resources
