// The program's own push buttons: each a child window of class
// "pushbuttonwin" backed by a PushButtonBar. A button shows a label with an
// optional '&' mnemonic and, through its owner, the explanation after the
// first '|' of its text while the mouse is over it; its label lights red
// under the mouse. It never takes the capture or the keyboard.
#pragma once

#include "app_window.h"
#include "core/string_helpers.h"

class PushButtonBar : public AppWindow {
public:
    using Action = void (*)(void* argument);
    static constexpr const char* kClassName = "pushbuttonwin";

    // right and/or bottom of -1 size the button to its label. The window is
    // made hidden: the owner places it (moveTo) and shows it.
    PushButtonBar(AppWindow* owner, RECT where, const char* text, Action action, void* actionArgument);
    ~PushButtonBar() override;

    // Registers the class with AppWindow::procedure.
    static ATOM registerClass();

    void enter() override;
    void leave() override;
    void paint(HDC dc) override;
    // Released over itself.
    virtual void activate();

    void enable();
    void disable();
    bool enabled() const { return enabled_; }
    bool pressed() const { return pressed_; }
    void setDefault(bool isDefault) { isDefault_ = isDefault; }
    void setFixedColours(bool fixed) { fixedColours_ = fixed; }
    bool fixedColours() const { return fixedColours_; }
    const char* label() const { return label_.get(); }
    const char* explanation() const { return explanation_.get(); }
    COLORREF textColour() const { return textColour_; }
    COLORREF faceColour() const { return faceColour_; }
    COLORREF backgroundColour() const { return backgroundColour_; }
    AppWindow* owner() const { return owner_; }
    PushButtonBar* next() const { return next_; }

    // The label alone, as a change of hover or of enabling needs.
    void drawLabel();
    // The whole button now, outside WM_PAINT.
    void repaintNow();
    void setColours(COLORREF text, COLORREF face) {
        textColour_ = text;
        faceColour_ = face;
    }
    void setBackground(COLORREF background) { backgroundColour_ = background; }

protected:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void press();
    bool recolourable() const;
    void drawLabelOn(HDC dc);
    void unlink();

    AppWindow* owner_;
    bool enabled_ = true;
    bool fixedColours_ = false;
    bool pressed_ = false;
    bool isDefault_ = false;
    COLORREF backgroundColour_;
    COLORREF textColour_;
    COLORREF faceColour_;
    HeapString label_;
    HeapString explanation_;
    Action action_;
    void* actionArgument_;
    PushButtonBar* next_ = nullptr;
};

// The colours of buttons made from now on; the shadow colour takes effect on
// every button at its next paint.
void SetButtonColours(COLORREF text, COLORREF face, COLORREF shadow, COLORREF background);
// Every button that does not keep its colours: the new background, repainted now.
void SetAllBackgrounds(COLORREF colour);
// Every button that does not keep its colours: disabled and repainted now.
void DisableAll();
// True while the recolour mode is on and the colour window exists.
bool RecolourModeOn();
