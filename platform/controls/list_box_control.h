// The LISTBOX class: single or multiple selection, a list kept sorted
// ignoring ASCII case, type-ahead on the first letter, rows one line of the
// font high, and a vertical scroll bar whose thumb scales to any count.
// Only the rows in view are drawn, so a list of 100 000 entries is as quick
// to paint as one of ten. With LBS_NODATA it holds no rows at all: their
// texts come from the parent as they are drawn.
#pragma once

#include "control_support.h"

#include <string>
#include <vector>

namespace platform::controls {

class ListBoxControl : public WindowObject {
public:
    ListBoxControl(HWND hwnd, const CREATESTRUCT& cs);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Selects the row (any index, past what a 16-bit message carries) and
    // brings it into view, telling nobody.
    void showRow(long index);

    // Case-blind ASCII order of the sorted list.
    static int compare(const std::string& a, const char* b);

private:
    struct Item {
        std::string text;
        LPARAM data = 0;
        bool selected = false;
    };
    DWORD style() const;
    bool multiple() const { return !noData_ && (style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    long count() const { return noData_ ? rows_ : static_cast<long>(items_.size()); }
    bool empty() const { return count() == 0; }
    // A row's text: its own, or the parent's answer for a list without data.
    std::string textOf(long index) const;
    long askParentToFind(long after, const char* text, bool exact) const;
    // An index argument: -1 (none, or the end) as the full-width -1 or as the
    // 16-bit 0xFFFF while the list is too short for that to be an index.
    long indexArgument(std::uintptr_t raw) const;
    int visibleRows() const;
    long maxTop() const;
    RECT rowRect(long index) const;
    long rowAt(int y) const;
    long insert(long at, const char* text);
    long findPrefix(long after, const char* prefix, bool exact) const;
    void setTop(long top);
    void setCurrent(long index, bool notify);
    void ensureVisible(long index);
    void invalidateRow(long index);
    void selChanged();
    void keyDown(WPARAM key);
    void typeAhead(char c);
    void fitHeight();
    void paint(HDC dc);
    void paintScrollBar();
    void scrollBarChanged();
    void scroll(WPARAM code, int position);
    void wheel(int delta);
    RECT scrollBarRect() const;  // in window coordinates

    HWND hwnd_;
    HFONT font_;
    std::vector<Item> items_;
    bool noData_ = false;
    long rows_ = 0;  // the count of a list without data
    long top_ = 0;
    long current_ = -1;  // the selection of a single-selection list
    long caret_ = 0;     // the row with the focus rectangle
    int itemHeight_ = 16;
    bool focused_ = false;
    bool tracking_ = false;
    // The scroll bar's thumb held by the mouse: where in it the button went
    // down, in pixels from its top; negative when it is not held.
    int thumbGrab_ = -1;
    long topForThumbAt(int windowY) const;
    // The bar's part held down (a scroll code) while it repeats; -1 for none.
    int repeatCode_ = -1;
    static constexpr UINT kRepeatTimer = 0x5B01;
    static constexpr UINT kRepeatDelayMs = 400;
    static constexpr UINT kRepeatEveryMs = 50;
    int thumbTopInWindow() const;
    int barPartAt(int windowY) const;  // a scroll code, -1 on the thumb
    void repeatHeldPart();
    void stopRepeating();
    bool redraw_ = true;
    bool scrollBarPending_ = false;
    int wheelRest_ = 0;  // the part of a notch the wheel has turned so far
    static constexpr int kWheelLines = 3;  // lines a notch of the wheel scrolls
};

}  // namespace platform::controls
