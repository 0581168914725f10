// Where the push buttons learn whether the colour preferences' recolour mode
// is on and which colours it offers. The program sets one source (its
// settings and its colour window); without one, buttons never recolour.
#pragma once

#include "platform/win16.h"

class ButtonRecolouring {
public:
    virtual ~ButtonRecolouring() = default;
    // The settings' recolour mode flag.
    virtual bool active() const = 0;
    // The colour preferences window, or 0.
    virtual HWND colourWindow() const = 0;
    virtual COLORREF currentTextColour() const = 0;
    virtual COLORREF currentBackgroundColour() const = 0;
    // Keeps the pair as the buttons' text and face colours of the settings.
    virtual void storeButtonColours(COLORREF text, COLORREF face) = 0;
};

// Sets (or with null clears) the program's source; it must outlive the buttons' use of it.
void SetButtonRecolouring(ButtonRecolouring* source);
