// The push buttons' view of recolour mode: the settings' flag and colour
// table, and the colour window the settings point to.
#pragma once

#include "ui/button_recolouring.h"

class Config;

class ConfigRecolouring : public ButtonRecolouring {
public:
    explicit ConfigRecolouring(Config& config) : config_(config) {}
    bool active() const override;
    HWND colourWindow() const override;
    COLORREF currentTextColour() const override;
    COLORREF currentBackgroundColour() const override;
    void storeButtonColours(COLORREF text, COLORREF face) override;

private:
    Config& config_;
};
