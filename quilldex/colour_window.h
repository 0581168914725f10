// The colour preferences window "colorwin": a palette of text colours (two
// columns) and background colours (eight columns), the pair chosen shown in
// a "Sample" box, and OK, Cancel and Help. While it is open the program is in
// recolour mode: a click on a part of the sample function window, of a text
// line or explain window, or on a push button gives that part the pair.
// Closing it, however, tells its owner (the setup dialog), which ends
// recolour mode; Cancel first puts back the colours held when it opened.
//
// The mouse is captured from a press to its release, so a release outside
// the window still ends the press.
#pragma once

#include "config_services.h"

#include "ui/app_window.h"

#include <array>

class PushButtonBar;

class ColourWindow : public AppWindow {
public:
    static constexpr const char* kClassName = "colorwin";
    static constexpr const char* kCaption = "Quillery: Color preferences.";
    static constexpr int kRows = 8;
    static constexpr int kColumns = 11;
    static constexpr int kGapColumn = 2;
    // The palette, index = row * 11 + column; the gap column is never shown.
    static const std::array<COLORREF, kRows * kColumns> kPalette;

    // Makes and shows the window; the object belongs to it from then on.
    ColourWindow(ConfigServices& services, HWND owner, int textSelection, int backgroundSelection);
    static ATOM registerClass();
    // The colour window of a handle, or null.
    static ColourWindow* fromHandle(HWND window);

    void paint(HDC dc) override;

    // The palette index at the client point, or -1.
    int hitTest(int x, int y) const;
    RECT boxRect(int index) const;
    RECT sampleBox() const { return sampleBox_; }
    int textSelection() const { return textSelection_; }
    int backgroundSelection() const { return backgroundSelection_; }
    // The chosen colours; black for no choice.
    COLORREF currentTextColour() const;
    COLORREF currentBackgroundColour() const;

    PushButtonBar* okButton() const { return okButton_; }
    PushButtonBar* cancelButton() const { return cancelButton_; }
    PushButtonBar* helpButton() const { return helpButton_; }

    void ok();
    void cancel();

protected:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void buttonDown(int x, int y);
    void mouseMoved(int x, int y);
    void buttonUp(int x, int y);
    void repaintBox(int index);
    void repaintNow(const RECT& r);
    int& selectionHolding(int index);

    ConfigServices& services_;
    HWND owner_;
    int textSelection_;
    int backgroundSelection_;
    int pressedBox_ = -1;
    bool mouseUp_ = true;
    int cell_ = 0;
    int gap_ = 0;
    int leftMargin_ = 0;
    int rightMargin_ = 0;
    int topMargin_ = 0;
    RECT sampleBox_{};
    PushButtonBar* okButton_ = nullptr;
    PushButtonBar* cancelButton_ = nullptr;
    PushButtonBar* helpButton_ = nullptr;
};

// The colours the colour window the settings point to offers (black without
// one): what a click in recolour mode gives the clicked part.
COLORREF CurrentTextColour(const Config& config);
COLORREF CurrentBackgroundColour(const Config& config);

// Writes the colours that differ from the copy taken when recolour mode
// began; false when the file could not be written.
bool writeChangedColours(const Config& config);
