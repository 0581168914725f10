// What every standard control shares: its object kept in the window's extra
// bytes, notifications to the parent, the parent's colours, and the font it
// was given.
#pragma once

#include "../gdi/gdi.h"
#include "../user/user.h"
#include "window_object.h"
#include "control_constants.h"

#include <memory>
#include <string>

namespace platform::controls {

// Extra bytes of a control class: one pointer to its object.
inline constexpr int kControlExtraBytes = 4;

// WM_COMMAND to the parent: the identifier, the control and the code.
void notifyParent(HWND control, WORD code);
// Asks the parent (or the control itself when it has none) for the brush and
// colours of the given kind, as WM_CTLCOLOR does; never 0.
HBRUSH controlColors(HWND control, HDC dc, WORD kind);
// The font a control draws with: its WM_SETFONT one, else the system font.
HFONT controlFont(HFONT given);
// The text and height of one line in a font.
int fontLineHeight(HFONT font);
// The width of a line that is one pixel at 96 dpi: whole pixels more on a
// scaled desktop. Gaps and frames the controls draw in pixels are counted in it.
int hairline();
// A window's whole text.
std::string windowString(HWND hwnd);
// Draws the dotted focus rectangle.
void drawFocusRect(HDC dc, const RECT& r);
void fillColor(HDC dc, const RECT& r, COLORREF color);
void frameColor(HDC dc, const RECT& r, COLORREF color);

// The procedure of a control class whose object is T: made at WM_NCCREATE,
// kept for the window's life and deleted at WM_NCDESTROY.
template <class T>
LRESULT controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto object = std::make_unique<T>(hwnd, *reinterpret_cast<const CREATESTRUCT*>(lParam));
        SetWindowLong(hwnd, 0, reinterpret_cast<LONG_PTR>(keepWindowObject(hwnd, std::move(object))));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    auto* object = static_cast<T*>(reinterpret_cast<WindowObject*>(GetWindowLong(hwnd, 0)));
    if (!object) return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLong(hwnd, 0, 0);
        dropWindowObject(hwnd);
        return 0;
    }
    return object->handle(message, wParam, lParam);
}

template <class T>
T* controlObject(HWND hwnd) {
    return static_cast<T*>(reinterpret_cast<WindowObject*>(GetWindowLong(hwnd, 0)));
}

}  // namespace platform::controls
