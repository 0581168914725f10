#include "recolour_sample.h"

// The function window has no recolour mode yet: the colours are chosen in
// the colour window alone until it has.
HWND openRecolourSample(HWND, const std::string&) { return HWND(); }
