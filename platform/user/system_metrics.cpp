/*
 * Answers questions about system metrics and system colours. A metric is looked up in a table of
 * 96-dpi values that also tells whether it is a length; only lengths are then scaled, while screen
 * sizes and flags go back as they are. Colours are kept in the shared USER state, which is filled
 * with the default scheme on first use, so both reading and setting them go through the same
 * accessor.
 */
#include "system_metrics.h"

#include "user_state.h"

#include "../gdi/display_dc.h"

using namespace platform::user;

// The metrics of the 96-dpi desktop; lengths grow with the desktop's scale.
static int metricAtScaleOne(int index, SIZE screen, bool& isLength) {
    // Set before the switch because each length case returns at once; only an index that falls out
    // of the switch gets the flag cleared below.
    isLength = true;
    switch (index) {
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 4;
    case SM_CYDLGFRAME: return 4;
    case SM_CYVTHUMB: return 17;
    case SM_CXHTHUMB: return 17;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CYVSCROLL: return 17;
    case SM_CXHSCROLL: return 17;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return 64;
    case SM_CYICONSPACING: return 64;
    default: break;
    }
    isLength = false;
    switch (index) {
    case SM_CXSCREEN: return screen.cx;
    case SM_CYSCREEN: return screen.cy;
    case SM_CXFULLSCREEN: return screen.cx;
    // The caller does not scale this value, so the 20 of the caption height has to be scaled here.
    // At scale one a screen 480 high gives 460.
    case SM_CYFULLSCREEN: return screen.cy - platform::gdi::scaledLength(20);
    case SM_MOUSEPRESENT: return 1;
    default: return 0;  // SM_DEBUG, SM_SWAPBUTTON, SM_PENWINDOWS, SM_DBCSENABLED, ...
    }
}

int GetSystemMetrics(int index) {
    bool isLength = false;
    int value = metricAtScaleOne(index, display().screenSize(), isLength);
    if (!isLength) return value;
    // Borders are hairlines: they widen by whole pixels only, as lines do.
    if (index == SM_CXBORDER || index == SM_CYBORDER) return platform::gdi::lineWidth();
    return platform::gdi::scaledLength(value);
}

// The platform's default colour scheme.
static void defaultColors(std::array<COLORREF, COLOR_ENDCOLORS + 1>& c) {
    c[COLOR_SCROLLBAR] = RGB(192, 192, 192);
    c[COLOR_BACKGROUND] = RGB(0, 128, 128);
    c[COLOR_ACTIVECAPTION] = RGB(0, 0, 128);
    c[COLOR_INACTIVECAPTION] = RGB(255, 255, 255);
    c[COLOR_MENU] = RGB(255, 255, 255);
    c[COLOR_WINDOW] = RGB(255, 255, 255);
    c[COLOR_WINDOWFRAME] = RGB(0, 0, 0);
    c[COLOR_MENUTEXT] = RGB(0, 0, 0);
    c[COLOR_WINDOWTEXT] = RGB(0, 0, 0);
    c[COLOR_CAPTIONTEXT] = RGB(255, 255, 255);
    c[COLOR_ACTIVEBORDER] = RGB(192, 192, 192);
    c[COLOR_INACTIVEBORDER] = RGB(192, 192, 192);
    c[COLOR_APPWORKSPACE] = RGB(255, 255, 255);
    c[COLOR_HIGHLIGHT] = RGB(0, 0, 128);
    c[COLOR_HIGHLIGHTTEXT] = RGB(255, 255, 255);
    c[COLOR_BTNFACE] = RGB(192, 192, 192);
    c[COLOR_BTNSHADOW] = RGB(128, 128, 128);
    c[COLOR_GRAYTEXT] = RGB(128, 128, 128);
    c[COLOR_BTNTEXT] = RGB(0, 0, 0);
    c[COLOR_INACTIVECAPTIONTEXT] = RGB(0, 0, 0);
    c[COLOR_BTNHIGHLIGHT] = RGB(255, 255, 255);
}

// The defaults must be in place before the first write as well as the first read. Otherwise a
// program that set a colour first would lose it when a later read filled the table.
static std::array<COLORREF, COLOR_ENDCOLORS + 1>& colors() {
    UserState& s = state();
    if (!s.sysColorsSet) {
        defaultColors(s.sysColors);
        s.sysColorsSet = true;
    }
    return s.sysColors;
}

COLORREF GetSysColor(int index) {
    // COLOR_ENDCOLORS is itself a valid index, hence the array's extra element. An index out of
    // range gives 0, which cannot be told from black.
    if (index < 0 || index > COLOR_ENDCOLORS) return 0;
    return colors()[static_cast<std::size_t>(index)];
}

void SetSysColors(int count, const int* indices, const COLORREF* values) {
    if (!indices || !values) return;
    auto& c = colors();
    // A bad index is skipped and the rest still apply. When an index occurs twice the later value
    // wins, and a count of zero or less changes nothing.
    for (int i = 0; i < count; ++i)
        if (indices[i] >= 0 && indices[i] <= COLOR_ENDCOLORS) c[static_cast<std::size_t>(indices[i])] = values[i];
}
