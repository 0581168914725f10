/*
 * A window of text rows that answers list box messages, keeps its rows either in items_ or as a
 * bare count whose texts the parent supplies, and draws itself and its own scroll bar. Messages
 * enter through procedure, controlProc finds the object and handle does the work. Selection moves
 * by mouse and key go through setCurrent, which marks the affected rows for repainting and scrolls
 * by way of ensureVisible and setTop. The scroll bar is drawn in window coordinates, so mouse
 * points are converted before they are compared with it.
 */
#include "list_box_control.h"

#include "../dialogs/dialog_calls.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace platform::controls {

namespace {
int fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
}  // namespace

// Byte order with A to Z folded to lower case: below 0, 0 or above 0. The NUL takes part, so "ab"
// against "abc" gives 0 - 99 = -99 and the loop stops at the end of the shorter string. b must not
// be null.
int ListBoxControl::compare(const std::string& a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a.c_str());
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        int d = fold(*x) - fold(*y);
        if (d != 0 || !*x) return d;
    }
}

// noData_ is fixed here from the creation style, because it decides whether rows live in items_ or
// are just counted in rows_; a later style change does not switch it.
ListBoxControl::ListBoxControl(HWND hwnd, const CREATESTRUCT& cs) : hwnd_(hwnd) {
    itemHeight_ = fontLineHeight(font_);
    noData_ = (static_cast<DWORD>(cs.style) & LBS_NODATA) != 0;
}

std::string ListBoxControl::textOf(long index) const {
    if (!noData_) return items_[static_cast<std::size_t>(index)].text;
    HWND parent = GetParent(hwnd_);
    if (!parent) return {};
    // Most texts fit the first buffer; a longer one is asked for again whole.
    char buffer[320];
    ITEMTEXTSTRUCT request;
    request.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
    request.hwndItem = hwnd_;
    request.itemID = index;
    request.text = buffer;
    request.textMax = sizeof buffer;
    buffer[0] = 0;
    LRESULT length = SendMessage(parent, WM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&request));
    if (length <= 0) return {};
    // The length leaves out the NUL: 319 characters are the longest that fit, and 320 leads to a
    // second question with room for 321 bytes.
    if (length < static_cast<LRESULT>(sizeof buffer)) return std::string(buffer, static_cast<std::size_t>(length));
    std::string whole(static_cast<std::size_t>(length) + 1, '\0');
    request.text = whole.data();
    request.textMax = static_cast<int>(whole.size());
    SendMessage(parent, WM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&request));
    whole.resize(std::strlen(whole.c_str()));
    return whole;
}

long ListBoxControl::askParentToFind(long after, const char* text, bool exact) const {
    HWND parent = GetParent(hwnd_);
    if (!parent || !text || empty()) return LB_ERR;
    FINDITEMSTRUCT request;
    request.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
    request.hwndItem = hwnd_;
    request.after = after;
    request.text = text;
    request.exact = exact ? TRUE : FALSE;
    LRESULT found = SendMessage(parent, WM_FINDITEM, 0, reinterpret_cast<LPARAM>(&request));
    // Callers use the answer as a row index, so anything outside 0 to count() - 1 becomes LB_ERR.
    return found >= 0 && found < count() ? static_cast<long>(found) : LB_ERR;
}

LRESULT CALLBACK ListBoxControl::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProc<ListBoxControl>(hwnd, message, wParam, lParam);
}

DWORD ListBoxControl::style() const { return static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE)); }

int ListBoxControl::visibleRows() const {
    RECT client;
    GetClientRect(hwnd_, &client);
    // Whole rows only: 100 pixels of 16-pixel rows give 6, and the 4 left over can show part of a
    // seventh, which is why painting and invalidating go one row further. At least 1, so page and
    // scroll arithmetic have a row to work with.
    return std::max(1, (client.bottom - client.top) / std::max(1, itemHeight_));
}

// The last page stays full: 20 rows with 6 visible give 14. A list that fits gives 0.
long ListBoxControl::maxTop() const { return std::max(0L, count() - visibleRows()); }

RECT ListBoxControl::rowRect(long index) const {
    RECT client;
    GetClientRect(hwnd_, &client);
    int y = static_cast<int>((index - top_) * itemHeight_);
    return RECT{client.left, y, client.right, y + itemHeight_};
}

long ListBoxControl::rowAt(int y) const {
    // Above the client area, as in a drag with the mouse captured, the row over the top one is
    // answered, so that selecting it scrolls the list up by one.
    if (y < 0) return top_ > 0 ? top_ - 1 : 0;
    long i = top_ + y / std::max(1, itemHeight_);
    return std::min(i, count() - 1);
}

void ListBoxControl::invalidateRow(long index) {
    // A row of -1 (no selection) is below top_ and drops out here, so callers pass current_
    // unchecked.
    if (index < top_ || index >= top_ + visibleRows() + 1 || !redraw_) return;
    RECT r = rowRect(index);
    InvalidateRect(hwnd_, &r, TRUE);
}

// Shrinks the window to whole rows, and does not grow it: a client height of 100 with 16-pixel
// rows keeps 6 rows and takes 4 pixels off the window. The frame keeps its size, as the surplus is
// subtracted from the window height.
void ListBoxControl::fitHeight() {
    itemHeight_ = fontLineHeight(font_);
    if (style() & LBS_NOINTEGRALHEIGHT) return;
    RECT client, window;
    GetClientRect(hwnd_, &client);
    GetWindowRect(hwnd_, &window);
    int rows = (client.bottom - client.top) / itemHeight_;
    int extra = (client.bottom - client.top) - rows * itemHeight_;
    if (extra <= 0 || rows < 1) return;
    POINT origin{window.left, window.top};
    // GetWindowRect gives screen coordinates, but MoveWindow places a child in its parent's client
    // coordinates; without this the list would jump.
    if (HWND parent = GetParent(hwnd_)) ScreenToClient(parent, &origin);
    MoveWindow(hwnd_, origin.x, origin.y, window.right - window.left, window.bottom - window.top - extra, TRUE);
}

long ListBoxControl::insert(long at, const char* text) {
    if (noData_) return LB_ERR;
    Item item;
    item.text = text ? text : "";
    if (at < 0 || at > count()) at = count();
    if (style() & LBS_SORT) {
        // Keys mostly arrive in order: then the new one simply goes last.
        if (items_.empty() || compare(items_.back().text, item.text.c_str()) <= 0) {
            at = count();
        } else {
            // upper_bound places a row after its equals: "apple" added to "Apple", "pear" goes to
            // index 1.
            auto it = std::upper_bound(items_.begin(), items_.end(), item.text,
                                       [](const std::string& v, const Item& e) { return compare(e.text, v.c_str()) > 0; });
            at = static_cast<long>(it - items_.begin());
        }
    }
    items_.insert(items_.begin() + at, std::move(item));
    // The selection stays on the same item, which has moved down one; -1 is below any value of at
    // and stays -1.
    if (current_ >= at) ++current_;
    if (redraw_) {
        if (at < top_ + visibleRows() + 1) {
            RECT client;
            GetClientRect(hwnd_, &client);
            RECT below = rowRect(std::max(at, top_));
            below.bottom = client.bottom;
            InvalidateRect(hwnd_, &below, TRUE);
        }
        scrollBarChanged();
    }
    return at;
}

namespace {
// Does text start with prefix, letters folded?
bool startsWithFolded(const std::string& text, const char* prefix, std::size_t n) {
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (fold(static_cast<unsigned char>(text[i])) != fold(static_cast<unsigned char>(prefix[i]))) return false;
    return true;
}
}  // namespace

// Searches from the row after `after`, or from row 0 when that is -1 or out of range, and wraps
// round. A list without data passes the question on to its parent. Returns LB_ERR when there is no
// match.
long ListBoxControl::findPrefix(long after, const char* prefix, bool exact) const {
    if (noData_) return askParentToFind(after, prefix, exact);
    if (!prefix || items_.empty()) return LB_ERR;
    std::size_t n = std::strlen(prefix);
    long start = (after < 0 || after >= count()) ? 0 : after + 1;
    auto matches = [&](long i) {
        const std::string& t = items_[static_cast<std::size_t>(i)].text;
        return exact ? compare(t, prefix) == 0 : startsWithFolded(t, prefix, n);
    };
    if (style() & LBS_SORT) {
        // Matches sit together in a sorted list: the next one, or the first.
        if (start < count() && matches(start)) return start;
        // A binary search that relies on rows in compare's order. In "pa", "pb", "q" a search for
        // "p" after row 0 gives row 1 above; after row 1 it lands here and returns to row 0.
        auto it = std::lower_bound(items_.begin(), items_.end(), prefix,
                                   [](const Item& e, const char* p) { return compare(e.text, p) < 0; });
        long first = static_cast<long>(it - items_.begin());
        if (first < count() && matches(first)) return first;
        return LB_ERR;
    }
    for (long k = 0; k < count(); ++k) {
        // With 5 rows and after = 3 the order is 4, 0, 1, 2, 3: `after` itself is tried last, so a
        // single match is found again.
        long i = (start + k) % count();
        if (matches(i)) return i;
    }
    return LB_ERR;
}

void ListBoxControl::setTop(long top) {
    // Clamped here, so callers can pass a target outside the list, such as top_ - 1 at the top.
    top = std::clamp(top, 0L, maxTop());
    if (top == top_) return;
    top_ = top;
    if (redraw_) {
        InvalidateRect(hwnd_, nullptr, TRUE);
        scrollBarChanged();
    }
}

void ListBoxControl::wheel(int delta) {
    // A fine-grained wheel sends parts of a notch: they add up to lines.
    if (delta == 0) return;
    if ((wheelRest_ < 0) != (delta < 0)) wheelRest_ = 0;
    wheelRest_ += delta;
    // Three deltas of 40 add up to WHEEL_DELTA (120) and make one notch; the remainder waits in
    // wheelRest_.
    int notches = wheelRest_ / WHEEL_DELTA;
    wheelRest_ %= WHEEL_DELTA;
    if (notches) setTop(top_ - static_cast<long>(notches) * kWheelLines);
}

void ListBoxControl::ensureVisible(long index) {
    if (index < 0) return;
    // Scrolls no further than needed: with 6 visible rows from top 2, row 9 moves the top to 4 and
    // becomes the last whole row.
    if (index < top_) setTop(index);
    else if (index >= top_ + visibleRows()) setTop(index - visibleRows() + 1);
}

// Moves the caret, and in a single-selection list the selection too; with multiple selection the
// selected flags are left to the caller. An index past the end becomes the last row, and -1 clears
// the selection and puts the caret on row 0. With notify, LBN_SELCHANGE goes out even if the row
// is unchanged, and after the state is up to date, so the parent can query it.
void ListBoxControl::setCurrent(long index, bool notify) {
    if (index >= count()) index = count() - 1;
    long oldCaret = caret_;
    caret_ = std::max(0L, index);
    if (!multiple()) {
        if (index != current_) {
            invalidateRow(current_);
            current_ = index;
            invalidateRow(current_);
        }
    }
    invalidateRow(oldCaret);
    invalidateRow(caret_);
    ensureVisible(index);
    if (notify) selChanged();
}

void ListBoxControl::showRow(long index) {
    setCurrent(index, false);
    if (index >= 0) setTop(index);
}

void ListBoxControl::selChanged() {
    if (style() & LBS_NOTIFY) notifyParent(hwnd_, LBN_SELCHANGE);
}

void ListBoxControl::typeAhead(char c) {
    if (empty()) return;
    char prefix[2] = {c, 0};
    // Starting after the current row makes repeated presses of a letter step through its matches.
    long from = multiple() ? caret_ : current_;
    long hit = findPrefix(from, prefix, false);
    if (hit == LB_ERR) return;
    setCurrent(hit, false);
    if (multiple()) invalidateRow(hit);
    selChanged();
}

void ListBoxControl::keyDown(WPARAM key) {
    if (empty()) return;
    long from = multiple() ? caret_ : std::max(0L, current_);
    long to = from;
    switch (key) {
    case VK_UP: to = from - 1; break;
    case VK_DOWN: to = current_ < 0 && !multiple() ? 0 : from + 1; break;
    // A page is one row less than is visible, so one row of the old page stays in view.
    case VK_PRIOR: to = from - (visibleRows() - 1); break;
    case VK_NEXT: to = from + (visibleRows() - 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count() - 1; break;
    case VK_SPACE:
        if (multiple()) {
            Item& it = items_[static_cast<std::size_t>(caret_)];
            it.selected = !it.selected;
            invalidateRow(caret_);
            selChanged();
        }
        return;
    default: return;
    }
    to = std::clamp(to, 0L, count() - 1);
    // With nothing selected, from is taken as 0, so Up or Home also ends at 0; the exception lets
    // that key select row 0 instead of being ignored.
    if (to == from && !(current_ < 0 && !multiple())) return;
    setCurrent(to, true);
}

// Measured from the window's top left corner, as GetWindowDC draws, not in client coordinates. A
// bordered window 120 by 100 with a 17-pixel bar gives left 102, top 1, right 119, bottom 99.
RECT ListBoxControl::scrollBarRect() const {
    RECT window;
    GetWindowRect(hwnd_, &window);
    int w = window.right - window.left, h = window.bottom - window.top;
    int border = (style() & WS_BORDER) ? 1 : 0;
    int bar = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{w - border - bar, border, w - border, h - border};
}

void ListBoxControl::scrollBarChanged() {
    if (!(style() & WS_VSCROLL) || scrollBarPending_) return;
    // Drawn with the next paint, so that filling a long list draws it once.
    scrollBarPending_ = true;
    // The bar lies outside the client area, where InvalidateRect doesn't reach; one client pixel
    // is enough to bring a WM_PAINT, whose handler draws the bar.
    RECT corner{0, 0, 1, 1};
    InvalidateRect(hwnd_, &corner, FALSE);
}

void ListBoxControl::paintScrollBar() {
    scrollBarPending_ = false;
    if (!(style() & WS_VSCROLL) || !IsWindowVisible(hwnd_)) return;
    HDC dc = GetWindowDC(hwnd_);
    RECT bar = scrollBarRect();
    // At most half the bar each, so the two arrows don't overlap in a very short list.
    int arrow = std::min(GetSystemMetrics(SM_CYVSCROLL), (bar.bottom - bar.top) / 2);
    fillColor(dc, bar, RGB(192, 192, 192));
    RECT track{bar.left, bar.top + arrow, bar.right, bar.bottom - arrow};
    fillColor(dc, track, GetSysColor(COLOR_SCROLLBAR));
    frameColor(dc, bar, RGB(0, 0, 0));
    RECT up{bar.left, bar.top, bar.right, bar.top + arrow};
    RECT down{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
    frameColor(dc, up, RGB(0, 0, 0));
    frameColor(dc, down, RGB(0, 0, 0));
    // Arrow heads.
    int cx = (bar.left + bar.right) / 2;
    for (int i = 0; i < 4; ++i) {
        RECT u{cx - i, up.top + arrow / 2 - 2 + i, cx + i + 1, up.top + arrow / 2 - 1 + i};
        fillColor(dc, u, RGB(0, 0, 0));
        RECT d{cx - i, down.bottom - arrow / 2 + 1 - i, cx + i + 1, down.bottom - arrow / 2 + 2 - i};
        fillColor(dc, d, RGB(0, 0, 0));
    }
    long range = maxTop();
    int trackLen = track.bottom - track.top;
    if (range > 0 && trackLen > arrow) {
        int thumb = arrow;
        // 64-bit so that lists past 32 767 rows still place the thumb right.
        long long pos = static_cast<long long>(top_) * (trackLen - thumb) / range;
        RECT t{bar.left, track.top + static_cast<int>(pos), bar.right, track.top + static_cast<int>(pos) + thumb};
        fillColor(dc, t, RGB(192, 192, 192));
        frameColor(dc, t, RGB(0, 0, 0));
        RECT hi{t.left + 1, t.top + 1, t.right - 2, t.top + 2};
        fillColor(dc, hi, RGB(255, 255, 255));
    }
    ReleaseDC(hwnd_, dc);
}

// Has to repeat the arithmetic of paintScrollBar, or clicks would miss the thumb as drawn. The
// thumb is as long as an arrow: with a track of 100, arrows of 17, top_ 7 and a range of 14 it
// starts 7 * 83 / 14 = 41 pixels into the track.
int ListBoxControl::thumbTopInWindow() const {
    const RECT bar = scrollBarRect();
    const int arrow = std::min(GetSystemMetrics(SM_CYVSCROLL), (bar.bottom - bar.top) / 2);
    const int trackLen = bar.bottom - bar.top - 2 * arrow;
    const long range = maxTop();
    return bar.top + arrow + (range > 0 ? static_cast<int>(static_cast<long long>(top_) * (trackLen - arrow) / range) : 0);
}

// Answers the scroll code of the part under a point in window coordinates, or -1 for the thumb,
// which is dragged instead.
int ListBoxControl::barPartAt(int windowY) const {
    const RECT bar = scrollBarRect();
    const int arrow = std::min(GetSystemMetrics(SM_CYVSCROLL), (bar.bottom - bar.top) / 2);
    const int thumbTop = thumbTopInWindow();
    if (windowY < bar.top + arrow) return SB_LINEUP;
    if (windowY >= bar.bottom - arrow) return SB_LINEDOWN;
    if (windowY < thumbTop) return SB_PAGEUP;
    if (windowY >= thumbTop + arrow) return SB_PAGEDOWN;
    return -1;
}

void ListBoxControl::repeatHeldPart() {
    // A key state of 0 or more means the button is up; its release may have gone to another
    // window, so each tick checks this and the capture.
    if (repeatCode_ < 0 || GetCapture() != hwnd_ || GetKeyState(VK_LBUTTON) >= 0) {
        stopRepeating();
        return;
    }
    // Setting the same timer again changes its period from the first delay to kRepeatEveryMs. It
    // is done before the position test, so the timer runs on while the mouse is off the part.
    SetTimer(hwnd_, kRepeatTimer, kRepeatEveryMs, nullptr);
    // Only while the mouse is still on the part it held: a page scroll stops
    // once the thumb reaches the mouse, and goes on if it comes back.
    POINT p;
    GetCursorPos(&p);
    RECT window;
    GetWindowRect(hwnd_, &window);
    const RECT bar = scrollBarRect();
    if (p.x - window.left < bar.left || p.x - window.left >= bar.right || barPartAt(p.y - window.top) != repeatCode_)
        return;
    SendMessage(hwnd_, WM_VSCROLL, static_cast<WPARAM>(repeatCode_), MAKELPARAM(0, 0));
}

void ListBoxControl::stopRepeating() {
    if (repeatCode_ < 0) return;
    repeatCode_ = -1;
    KillTimer(hwnd_, kRepeatTimer);
}

long ListBoxControl::topForThumbAt(int windowY) const {
    const RECT bar = scrollBarRect();
    const int arrow = std::min(GetSystemMetrics(SM_CYVSCROLL), (bar.bottom - bar.top) / 2);
    const int room = bar.bottom - bar.top - 3 * arrow;
    const long range = maxTop();
    if (room <= 0 || range <= 0) return top_;
    // Turns thumbTopInWindow round. thumbGrab_ keeps the grabbed point of the thumb under the
    // mouse. With room 83 and range 14, 41 pixels along give (574 + 41) / 83 = 7; without the
    // rounding, 574 / 83 would give 6 and the list would jump on the first move.
    const long long along = static_cast<long long>(windowY) - thumbGrab_ - (bar.top + arrow);
    // Rounded to the nearest row, 64-bit for lists of millions.
    const long long top = (along * range + room / 2) / room;
    return static_cast<long>(std::clamp<long long>(top, 0, range));
}

void ListBoxControl::scroll(WPARAM code, int position) {
    switch (code) {
    case SB_LINEUP: setTop(top_ - 1); break;
    case SB_LINEDOWN: setTop(top_ + 1); break;
    case SB_PAGEUP: setTop(top_ - (visibleRows() - 1)); break;
    case SB_PAGEDOWN: setTop(top_ + (visibleRows() - 1)); break;
    case SB_TOP: setTop(0); break;
    case SB_BOTTOM: setTop(maxTop()); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: setTop(position); break;
    default: break;
    }
}

long ListBoxControl::indexArgument(std::uintptr_t raw) const {
    if (raw == static_cast<std::uintptr_t>(-1)) return -1;
    // The 16-bit -1 of older callers, where it cannot be an item's index.
    if (raw == 0xFFFF && count() <= 0xFFFF) return -1;
    // Capped, since a plain cast could turn a huge value negative, which LB_INSERTSTRING would
    // take as the end of the list; at LONG_MAX the range tests reject it.
    return raw > static_cast<std::uintptr_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(raw);
}

LRESULT ListBoxControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: fitHeight(); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        font_ = HFONT(HGDIOBJ(static_cast<WORD>(wParam)));
        fitHeight();
        if (lParam) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return font_.value;
    case WM_SETREDRAW:
        redraw_ = wParam != 0;
        if (redraw_) {
            InvalidateRect(hwnd_, nullptr, TRUE);
            paintScrollBar();
        }
        return 0;
    case WM_SETFOCUS:
        focused_ = true;
        invalidateRow(caret_);
        if (style() & LBS_NOTIFY) notifyParent(hwnd_, LBN_SETFOCUS);
        dialogs::controlFocused(hwnd_);
        return 0;
    case WM_KILLFOCUS:
        focused_ = false;
        invalidateRow(caret_);
        if (style() & LBS_NOTIFY) notifyParent(hwnd_, LBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN: keyDown(wParam); return 0;
    case WM_CHAR:
        if (std::isprint(static_cast<unsigned char>(wParam)) && wParam != ' ') typeAhead(static_cast<char>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!focused_) SetFocus(hwnd_);
        if (empty()) return 0;
        int y = static_cast<short>(HIWORD(static_cast<DWORD>(lParam)));
        long row = rowAt(y);
        if (row < 0) return 0;
        if (multiple()) {
            Item& it = items_[static_cast<std::size_t>(row)];
            // The second click of a double click leaves the item selected.
            if (message == WM_LBUTTONDOWN) it.selected = !it.selected;
            else it.selected = true;
            setCurrent(row, false);
            invalidateRow(row);
            if (message == WM_LBUTTONDOWN) selChanged();
        } else {
            bool changed = row != current_;
            setCurrent(row, false);
            if (changed) selChanged();
            // Capture keeps the moves coming while the mouse is dragged outside the list, and the
            // button's release too.
            SetCapture(hwnd_);
            tracking_ = true;
        }
        if (message == WM_LBUTTONDBLCLK && (style() & LBS_NOTIFY)) notifyParent(hwnd_, LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (thumbGrab_ >= 0 && GetCapture() != hwnd_) thumbGrab_ = -1;  // the drag was cancelled
        if (thumbGrab_ >= 0) {
            POINT p{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                    static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))};
            // Client to screen to window coordinates: the bar's parts are measured from the
            // window's corner.
            ClientToScreen(hwnd_, &p);
            RECT window;
            GetWindowRect(hwnd_, &window);
            // Set directly rather than with SB_THUMBTRACK, whose position has 16 bits, so rows
            // past 32767 can be reached.
            setTop(topForThumbAt(p.y - window.top));
            return 0;
        }
        if (tracking_ && !empty()) {
            long row = rowAt(static_cast<short>(HIWORD(static_cast<DWORD>(lParam))));
            if (row != current_ && row >= 0) {
                setCurrent(row, false);
                selChanged();
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (thumbGrab_ >= 0 || repeatCode_ >= 0) {
            thumbGrab_ = -1;
            stopRepeating();
            if (GetCapture() == hwnd_) ReleaseCapture();
        }
        if (tracking_) {
            tracking_ = false;
            if (GetCapture() == hwnd_) ReleaseCapture();
        }
        return 0;
    case WM_NCPAINT: {
        LRESULT r = DefWindowProc(hwnd_, message, wParam, lParam);
        paintScrollBar();
        return r;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam == static_cast<WPARAM>(HTVSCROLL)) {
            POINT p{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                    static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))};
            RECT window;
            GetWindowRect(hwnd_, &window);
            const int y = p.y - window.top;
            const int code = barPartAt(y);
            // With the capture taken here, the release arrives as WM_LBUTTONUP, wherever the mouse
            // is, and ends the drag or the repeating.
            SetCapture(hwnd_);
            if (code < 0) {
                // On the thumb: it follows the mouse until the button is let go.
                thumbGrab_ = y - thumbTopInWindow();
                return 0;
            }
            // An arrow or the track held down goes on scrolling, as the button is held.
            repeatCode_ = code;
            // Sent as a message, so a program that subclassed the list sees the scrolling too.
            SendMessage(hwnd_, WM_VSCROLL, static_cast<WPARAM>(code), MAKELPARAM(0, 0));
            SetTimer(hwnd_, kRepeatTimer, kRepeatDelayMs, nullptr);
            return 0;
        }
        return DefWindowProc(hwnd_, message, wParam, lParam);
    case WM_TIMER:
        if (wParam == kRepeatTimer) {
            repeatHeldPart();
            return 0;
        }
        return DefWindowProc(hwnd_, message, wParam, lParam);
    case WM_VSCROLL: scroll(wParam, static_cast<short>(LOWORD(static_cast<DWORD>(lParam)))); return 0;
    case WM_CANCELMODE:
        thumbGrab_ = -1;
        tracking_ = false;
        stopRepeating();
        return DefWindowProc(hwnd_, message, wParam, lParam);
    case WM_MOUSEWHEEL: wheel(GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    // paint fills the whole client area, so erasing first would just flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        paint(dc);
        EndPaint(hwnd_, &ps);
        if (scrollBarPending_) paintScrollBar();
        return 0;
    }
    case LB_ADDSTRING: return insert(-1, reinterpret_cast<const char*>(lParam));
    case LB_INSERTSTRING: {
        long at = indexArgument(wParam);
        if (at > count()) return LB_ERR;
        DWORD s = style();
        // An insert goes where asked even in a sorted list.
        SetWindowLong(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(s & ~LBS_SORT));
        long r = insert(at, reinterpret_cast<const char*>(lParam));
        // insert reads the style from the window, so the sort bit has to be put back before any
        // other message looks at it.
        SetWindowLong(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(s));
        return r;
    }
    case LB_DELETESTRING: {
        long at = indexArgument(wParam);
        if (at < 0 || at >= count()) return LB_ERR;
        if (noData_) --rows_;
        else items_.erase(items_.begin() + at);
        // Indexes past the deleted row move up one: deleting row 2 turns a selection of 5 into 4.
        // Deleting the selected row leaves none selected.
        if (current_ == at) current_ = -1;
        else if (current_ > at) --current_;
        if (caret_ >= count()) caret_ = std::max(0L, count() - 1);
        if (top_ > maxTop()) top_ = maxTop();
        if (redraw_) {
            InvalidateRect(hwnd_, nullptr, TRUE);
            scrollBarChanged();
        }
        return count();
    }
    case LB_RESETCONTENT:
        items_.clear();
        rows_ = 0;
        current_ = -1;
        caret_ = 0;
        top_ = 0;
        if (redraw_) {
            InvalidateRect(hwnd_, nullptr, TRUE);
            scrollBarChanged();
        }
        return 0;
    case LB_GETCOUNT: return count();
    case LB_GETCURSEL: return multiple() ? caret_ : current_;
    case LB_SETCURSEL: {
        if (multiple()) return LB_ERR;
        long at = indexArgument(wParam);
        if (at >= count()) {
            setCurrent(-1, false);
            return LB_ERR;
        }
        setCurrent(at, false);
        // -1 clears the selection and is answered with LB_ERR all the same, so that answer isn't
        // proof of failure.
        return at < 0 ? LB_ERR : at;
    }
    case LB_SETCOUNT:
        // Only a list without data has a count apart from its rows.
        if (!noData_) return LB_ERR;
        rows_ = wParam > static_cast<WPARAM>(LONG_MAX) ? LONG_MAX : static_cast<long>(wParam);
        if (current_ >= rows_) current_ = -1;
        if (caret_ >= rows_) caret_ = std::max(0L, rows_ - 1);
        if (top_ > maxTop()) top_ = maxTop();
        if (redraw_) {
            InvalidateRect(hwnd_, nullptr, TRUE);
            scrollBarChanged();
        }
        return 0;
    case LB_GETTEXT: {
        // As an unsigned number -1 is larger than any count, so this one test rejects it too. The
        // caller's buffer size isn't passed: it must have room for LB_GETTEXTLEN plus the NUL.
        if (wParam >= static_cast<WPARAM>(count()) || !lParam) return LB_ERR;
        const std::string t = textOf(static_cast<long>(wParam));
        std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
        return static_cast<LRESULT>(t.size());
    }
    case LB_GETTEXTLEN:
        if (wParam >= static_cast<WPARAM>(count())) return LB_ERR;
        return static_cast<LRESULT>(textOf(static_cast<long>(wParam)).size());
    case LB_GETSEL:
        if (wParam >= static_cast<WPARAM>(count())) return LB_ERR;
        return multiple() ? items_[wParam].selected : static_cast<long>(wParam) == current_;
    case LB_SETSEL: {
        if (!multiple()) return LB_ERR;
        // The arguments are swapped compared with the other messages: wParam is the state and
        // lParam the row, -1 for all rows.
        long at = indexArgument(static_cast<std::uintptr_t>(lParam));
        if (at == -1) {
            for (Item& it : items_) it.selected = wParam != 0;
            InvalidateRect(hwnd_, nullptr, TRUE);
            return 0;
        }
        if (at < 0 || at >= count()) return LB_ERR;
        items_[static_cast<std::size_t>(at)].selected = wParam != 0;
        invalidateRow(at);
        return 0;
    }
    case LB_GETSELCOUNT: {
        if (!multiple()) return LB_ERR;
        long n = 0;
        for (const Item& it : items_) n += it.selected;
        return n;
    }
    case LB_GETSELITEMS: {
        if (!multiple()) return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        long n = 0;
        for (long i = 0; i < count() && n < static_cast<long>(wParam); ++i)
            if (items_[static_cast<std::size_t>(i)].selected) out[n++] = static_cast<int>(i);
        return n;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return findPrefix(indexArgument(wParam), reinterpret_cast<const char*>(lParam),
                          message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        long hit = findPrefix(indexArgument(wParam), reinterpret_cast<const char*>(lParam), false);
        if (hit == LB_ERR) return LB_ERR;
        if (multiple()) items_[static_cast<std::size_t>(hit)].selected = true;
        // No notification: LBN_SELCHANGE reports what the user did, and the program that sent this
        // message has the answer.
        setCurrent(hit, false);
        return hit;
    }
    case LB_GETTOPINDEX: return top_;
    case LB_SETTOPINDEX:
        if (static_cast<long>(wParam) >= count() && count() > 0) return LB_ERR;
        setTop(static_cast<long>(wParam));
        return 0;
    case LB_GETITEMDATA:
        // Checked against items_, not count(): a list without data holds no items, so it answers
        // LB_ERR for item data.
        if (wParam >= items_.size()) return LB_ERR;
        return items_[wParam].data;
    case LB_SETITEMDATA:
        if (wParam >= items_.size()) return LB_ERR;
        items_[wParam].data = lParam;
        return 0;
    case LB_GETCARETINDEX: return caret_;
    case LB_SETCARETINDEX:
        if (static_cast<long>(wParam) >= count()) return LB_ERR;
        setCurrent(static_cast<long>(wParam), false);
        return 0;
    case LB_GETITEMHEIGHT: return itemHeight_;
    case LB_GETITEMRECT:
        if (wParam >= static_cast<WPARAM>(count()) || !lParam) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = rowRect(static_cast<long>(wParam));
        return 0;
    default: return DefWindowProc(hwnd_, message, wParam, lParam);
    }
}

void ListBoxControl::paint(HDC dc) {
    RECT client;
    GetClientRect(hwnd_, &client);
    HGDIOBJ oldFont = SelectObject(dc, controlFont(font_));
    HBRUSH background = controlColors(hwnd_, dc, CTLCOLOR_LISTBOX);
    // Read after controlColors, in which the parent may have set the text colour in dc, and put
    // back for each unselected row after a highlighted one.
    COLORREF text = GetTextColor(dc);
    FillRect(dc, &client, background);
    SetBkMode(dc, TRANSPARENT);
    long last = std::min(count(), top_ + visibleRows() + 1);
    for (long i = top_; i < last; ++i) {
        RECT row = rowRect(i);
        bool selected = multiple() ? items_[static_cast<std::size_t>(i)].selected : i == current_;
        if (selected) {
            fillColor(dc, row, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, text);
        }
        const std::string shown = textOf(i);
        TextOut(dc, row.left + 2, row.top, shown.c_str(), static_cast<int>(shown.size()));
        if (focused_ && i == caret_) drawFocusRect(dc, row);
    }
    // With no row to mark, the focus shows on the place of the first.
    if (focused_ && empty()) drawFocusRect(dc, RECT{client.left, 0, client.right, itemHeight_});
    SelectObject(dc, oldFont);
}

}  // namespace platform::controls
