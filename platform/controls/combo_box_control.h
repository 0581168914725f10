// The COMBOBOX class: simple, drop-down and drop-down list, built of real
// child windows (an EDIT field, id 1001, and a LISTBOX, id 1000), so that a
// program can subclass the field. The template's height is the height with
// the list dropped; closed, the box is one field high.
#pragma once

#include "control_support.h"

namespace platform::controls {

inline constexpr int kComboListId = 1000;
inline constexpr int kComboEditId = 1001;

class ComboBoxControl : public WindowObject {
public:
    ComboBoxControl(HWND hwnd, const CREATESTRUCT& cs);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    DWORD kind() const;
    int fieldHeight() const;
    RECT buttonRect() const;
    void create(const CREATESTRUCT& cs);
    void layout();
    void drop(bool open);
    void showSelection();
    void moveSelection(long by);
    void childCommand(WORD id, WORD code);
    void paint(HDC dc);
    LRESULT forwardToList(UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_;
    HWND edit_;
    HWND list_;
    HFONT font_;
    int width_ = 0;
    int fullHeight_ = 0;
    bool dropped_ = false;
    bool settingText_ = false;
    bool focused_ = false;
};

}  // namespace platform::controls
