// The BUTTON class: push and default push buttons, check boxes, radio
// buttons (plain and automatic), group boxes and owner-drawn buttons.
#pragma once

#include "control_support.h"

namespace platform::controls {

class ButtonControl : public WindowObject {
public:
    ButtonControl(HWND hwnd, const CREATESTRUCT& cs);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    DWORD kind() const;
    bool isPush() const;
    void paint(HDC dc);
    void paintPush(HDC dc, const RECT& client, HBRUSH background);
    void paintCheck(HDC dc, const RECT& client, HBRUSH background);
    void paintGroup(HDC dc, const RECT& client, HBRUSH background);
    void paintOwnerDrawn(HDC dc, const RECT& client, UINT action);
    void setPushed(bool pushed);
    void click();
    void redraw();

    HWND hwnd_;
    HFONT font_;
    int check_ = BST_UNCHECKED;
    bool pushed_ = false;
    bool focused_ = false;
    bool tracking_ = false;
    bool spaceDown_ = false;
};

// Unchecks the automatic radio buttons of the button's group other than it.
void uncheckGroupRadios(HWND button);

}  // namespace platform::controls
