// Measures taken on the screen: where something is drawn, found by its
// colour, and what a desktop at twice the scale shows against the same at
// scale 1, twice as large within a pixel (or `slack` of them).
#pragma once

#include "platform/gdi/surface.h"
#include "platform/win16.h"

#include <functional>
#include <string>

// The width and height of `large` are twice those of `small`.
void expectTwiceTheSize(const RECT& small, const RECT& large, const std::string& what, int slack = 1);
// Its edges too, both measured from the same corner (the screen's or a window's).
void expectTwiceAsLarge(const RECT& small, const RECT& large, const std::string& what, int slack = 1);

// The smallest rectangle holding every pixel of the picture inside `within`
// for which `ink` holds; empty (all zero) when there is none.
RECT inkBox(const platform::gdi::Surface& picture, const RECT& within,
            const std::function<bool(platform::gdi::Pixel)>& ink);
RECT colourBox(const platform::gdi::Surface& picture, const RECT& within, platform::gdi::Pixel colour);
