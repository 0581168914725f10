/*
 * Answers the push buttons' questions from the one Config it refers to: a nonzero recolourMode
 * counts as active, and colours chosen for buttons go straight into the settings' colour table.
 */
#include "config_recolouring.h"

#include "colour_window.h"

#include "core/config.h"

bool ConfigRecolouring::active() const { return config_.recolourMode != 0; }

HWND ConfigRecolouring::colourWindow() const { return config_.colourWindow; }

COLORREF ConfigRecolouring::currentTextColour() const { return CurrentTextColour(config_); }

COLORREF ConfigRecolouring::currentBackgroundColour() const { return CurrentBackgroundColour(config_); }

void ConfigRecolouring::storeButtonColours(COLORREF text, COLORREF face) {
    config_.colours[18] = text;  // colour 19
    config_.colours[19] = face;  // colour 20
}
