/*
 * Builds a combo box from child windows: a list box that holds the entries and the selection, and,
 * except for the drop-down list kind, an edit field that holds the text. Most CB_ messages are
 * passed on as their LB_ counterparts, so no entries are kept here. The children report through
 * WM_COMMAND to childCommand(), which brings field and list into step and notifies the box's
 * parent in CBN_ terms. drop() opens and closes the list and layout() sizes the windows to match,
 * so the dropped flag must be set before layout() runs.
 */
#include "combo_box_control.h"

#include "../dialogs/dialog_calls.h"
#include "list_box_control.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform::controls {

namespace {
// Private: sent to itself after a focus change, when the new focus is known.
constexpr UINT kCheckFocus = WM_USER + 0x7F;
}  // namespace

ComboBoxControl::ComboBoxControl(HWND hwnd, const CREATESTRUCT&) : hwnd_(hwnd) {}

LRESULT CALLBACK ComboBoxControl::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProc<ComboBoxControl>(hwnd, message, wParam, lParam);
}

// A style without type bits is treated as CBS_SIMPLE, so callers always get a usable kind.
DWORD ComboBoxControl::kind() const {
    DWORD k = static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE)) & CBS_TYPEMASK;
    return k ? k : CBS_SIMPLE;
}

// Depends on the font, so layout() has to run again whenever the font changes. A line height of 16
// with a hairline of 1 gives 24.
int ComboBoxControl::fieldHeight() const { return fontLineHeight(font_) + 8 * hairline(); }

RECT ComboBoxControl::buttonRect() const {
    // A simple box has no button. The empty rectangle contains no point, so a hit test against it
    // fails.
    if (kind() == CBS_SIMPLE) return RECT{};
    int w = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{width_ - w, 0, width_, fieldHeight()};
}

// The height given at creation is that of the open box, list included. It is remembered because
// layout() shrinks the window to the field while the list is closed.
void ComboBoxControl::create(const CREATESTRUCT& cs) {
    width_ = cs.cx;
    fullHeight_ = cs.cy;
    DWORD style = static_cast<DWORD>(cs.style);
    // The scroll bar a template asks for belongs to the list, not to the box.
    if (style & (WS_VSCROLL | WS_HSCROLL))
        SetWindowLong(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(style & ~(WS_VSCROLL | WS_HSCROLL)));
    DWORD listStyle = WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    if (style & CBS_SORT) listStyle |= LBS_SORT;
    // A list without data has no text of its own to sort by, so this overrides the sorting asked
    // for above.
    if (style & CBS_NODATA) listStyle = (listStyle & ~LBS_SORT) | LBS_NODATA;
    // The list of a simple box is always open; for the other kinds drop() shows it.
    if (kind() == CBS_SIMPLE) listStyle |= WS_VISIBLE;
    // Created one pixel in size; layout() below gives both children their real place.
    list_ = CreateWindow("LISTBOX", "", listStyle, 0, 0, 1, 1, hwnd_, HMENU(static_cast<WORD>(kComboListId)),
                         cs.hInstance, nullptr);
    // A drop-down list gets no edit field. Elsewhere a null edit_ is the test for that kind, and
    // the box then draws the text itself.
    if (kind() != CBS_DROPDOWNLIST) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;
        if (style & CBS_AUTOHSCROLL) editStyle |= ES_AUTOHSCROLL;
        edit_ = CreateWindow("EDIT", "", editStyle, 0, 0, 1, 1, hwnd_, HMENU(static_cast<WORD>(kComboEditId)),
                             cs.hInstance, nullptr);
    }
    layout();
}

// Puts the field at the top and the list under it, then sizes the box. With a full height of 120
// and a field of 24 the list gets 96 pixels at y 24; the window is 120 high when open and 24 when
// closed.
void ComboBoxControl::layout() {
    int field = fieldHeight();
    RECT button = buttonRect();
    int fieldWidth = kind() == CBS_SIMPLE ? width_ : width_ - (button.right - button.left);
    if (edit_) MoveWindow(edit_, 0, 0, fieldWidth, field, TRUE);
    // Clamped at zero for a box created lower than its own field.
    MoveWindow(list_, 0, field, width_, std::max(0, fullHeight_ - field), TRUE);
    RECT r;
    GetWindowRect(hwnd_, &r);
    // GetWindowRect answers in screen coordinates, but MoveWindow places a child in its parent's,
    // so the origin is converted to keep the box where it is.
    POINT origin{r.left, r.top};
    if (HWND parent = GetParent(hwnd_)) ScreenToClient(parent, &origin);
    int height = (kind() == CBS_SIMPLE || dropped_) ? fullHeight_ : field;
    MoveWindow(hwnd_, origin.x, origin.y, width_, height, TRUE);
}

// Does nothing when the state already matches, so CBN_DROPDOWN and CBN_CLOSEUP are not sent twice
// for one change. A simple box has nothing to open.
void ComboBoxControl::drop(bool open) {
    if (kind() == CBS_SIMPLE || open == dropped_) return;
    dropped_ = open;
    if (open) {
        // Sent before the list is shown, which lets the parent fill it at the last moment.
        notifyParent(hwnd_, CBN_DROPDOWN);
        // Above its siblings, so the list covers what lies below the box.
        SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    layout();
    ShowWindow(list_, open ? SW_SHOW : SW_HIDE);
    if (!open) {
        if (HWND parent = GetParent(hwnd_)) {
            RECT r;
            GetWindowRect(hwnd_, &r);
            // The box has already shrunk to its field here, so the full height is put back to
            // cover the area the list occupied; the parent and what it shows there must be
            // repainted.
            r.bottom = r.top + fullHeight_;
            POINT a{r.left, r.top}, b{r.right, r.bottom};
            ScreenToClient(parent, &a);
            ScreenToClient(parent, &b);
            RECT below{a.x, a.y, b.x, b.y};
            InvalidateRect(parent, &below, TRUE);
        }
        notifyParent(hwnd_, CBN_CLOSEUP);
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// Copies the selected entry into the edit field, or empties the field when nothing is selected.
// Without an edit field the repaint is enough, as paint() fetches the text itself.
void ComboBoxControl::showSelection() {
    LRESULT at = SendMessage(list_, LB_GETCURSEL, 0, 0);
    std::string text;
    if (at >= 0) {
        // One character more than the length, for the terminating zero that LB_GETTEXT writes; it
        // is cut off again afterwards.
        text.resize(static_cast<std::size_t>(SendMessage(list_, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0)) + 1);
        SendMessage(list_, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
        text.resize(text.size() - 1);
    }
    if (edit_) {
        // While this is set childCommand() ignores the edit field, so the parent does not take a
        // text set by the program for typing.
        settingText_ = true;
        SetWindowText(edit_, text.c_str());
        // Selects the whole text: start 0 in the low word, end 0xFFFF in the high word.
        SendMessage(edit_, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        settingText_ = false;
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void ComboBoxControl::moveSelection(long by) {
    long n = static_cast<long>(SendMessage(list_, LB_GETCOUNT, 0, 0));
    if (n == 0) return;
    long at = static_cast<long>(SendMessage(list_, LB_GETCURSEL, 0, 0));
    // Without a selection either direction goes to the first entry. Otherwise the move stops at
    // the ends: with 5 entries, going down from 4 gives 5, clamped to 4, and nothing is sent.
    long to = std::clamp(at < 0 ? 0 : at + by, 0L, n - 1);
    if (to == at) return;
    SendMessage(list_, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
    // The field is updated before the notification, so a parent that reads the text in its handler
    // finds the new entry.
    showSelection();
    notifyParent(hwnd_, CBN_SELCHANGE);
}

// Translates what the children report into notifications from the box, so the parent deals with a
// single control.
void ComboBoxControl::childCommand(WORD id, WORD code) {
    if (id == kComboEditId) {
        if (settingText_) return;
        if (code == EN_UPDATE) notifyParent(hwnd_, CBN_EDITUPDATE);
        if (code == EN_CHANGE) {
            // The list follows what is typed: the first entry it begins.
            std::string text = windowString(edit_);
            if (!text.empty()) {
                // Starting at -1 searches from the first entry. When no entry begins with the
                // typed text the list stays as it is.
                LRESULT hit = SendMessage(list_, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
                if (hit >= 0)
                    if (auto* list = controlObject<ListBoxControl>(list_)) list->showRow(static_cast<long>(hit));
            }
            notifyParent(hwnd_, CBN_EDITCHANGE);
        }
        if (code == EN_SETFOCUS) notifyParent(hwnd_, CBN_SETFOCUS);
        if (code == EN_KILLFOCUS) {
            notifyParent(hwnd_, CBN_KILLFOCUS);
            // The focus may be on its way to the list, which must not close it. The posted message
            // looks again once the change is over.
            if (dropped_) PostMessage(hwnd_, kCheckFocus, 0, 0);
        }
        return;
    }
    if (id == kComboListId) {
        if (code == LBN_SELCHANGE) {
            showSelection();
            notifyParent(hwnd_, CBN_SELCHANGE);
            // A choice made with the mouse closes the list, one made with the keys leaves it open.
            // The closing is posted so that the list can finish handling the click before it is
            // hidden.
            if (dropped_ && GetKeyState(VK_LBUTTON) < 0) PostMessage(hwnd_, CB_SHOWDROPDOWN, FALSE, 0);
        }
        if (code == LBN_DBLCLK) {
            notifyParent(hwnd_, CBN_DBLCLK);
            drop(false);
        }
    }
}

// LB_ERR and CB_ERR are both -1, so results go back to the caller unchanged.
LRESULT ComboBoxControl::forwardToList(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(list_, message, wParam, lParam);
}

LRESULT ComboBoxControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: create(*reinterpret_cast<const CREATESTRUCT*>(lParam)); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        font_ = HFONT(HGDIOBJ(static_cast<WORD>(wParam)));
        if (edit_) SendMessage(edit_, WM_SETFONT, wParam, lParam);
        SendMessage(list_, WM_SETFONT, wParam, lParam);
        // The field height follows the font, so everything is placed again.
        layout();
        return 0;
    case WM_GETFONT: return font_.value;
    case WM_SETFOCUS:
        focused_ = true;
        if (edit_) {
            // The focus passes on to the edit field, whose EN_SETFOCUS then produces CBN_SETFOCUS.
            // The box sends it directly only when it has no edit field, which keeps it to one
            // notification.
            SetFocus(edit_);
            SendMessage(edit_, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        } else {
            InvalidateRect(hwnd_, nullptr, FALSE);
            notifyParent(hwnd_, CBN_SETFOCUS);
        }
        return 0;
    case kCheckFocus: {
        // The list closes once the focus has left the box for good.
        HWND focus = GetFocus();
        if (dropped_ && focus != hwnd_ && focus != edit_ && focus != list_) drop(false);
        return 0;
    }
    case WM_KILLFOCUS:
        focused_ = false;
        if (dropped_) PostMessage(hwnd_, kCheckFocus, 0, 0);
        // With an edit field this notification comes from its EN_KILLFOCUS instead.
        if (!edit_) notifyParent(hwnd_, CBN_KILLFOCUS);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_SETTEXT:
        if (edit_) return SendMessage(edit_, message, wParam, lParam);
        // A drop-down list shows just its entries, so its text cannot be set freely.
        return CB_ERR;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (edit_) return SendMessage(edit_, message, wParam, lParam);
        LRESULT at = SendMessage(list_, LB_GETCURSEL, 0, 0);
        if (at < 0) {
            if (message == WM_GETTEXT && wParam && lParam) reinterpret_cast<char*>(lParam)[0] = 0;
            return 0;
        }
        LRESULT n = SendMessage(list_, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0);
        if (message == WM_GETTEXTLENGTH) return n;
        std::vector<char> text(static_cast<std::size_t>(n) + 1);
        SendMessage(list_, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
        // Must come before the next line, where a buffer size of 0 minus one would wrap round to a
        // huge number.
        if (!wParam || !lParam) return 0;
        // Leaves room for the terminating zero: 10 characters into a buffer of 5 copies 4, and 4
        // is returned.
        std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), wParam - 1u);
        std::copy(text.begin(), text.begin() + static_cast<long>(k), reinterpret_cast<char*>(lParam));
        reinterpret_cast<char*>(lParam)[k] = 0;
        return static_cast<LRESULT>(k);
    }
    case WM_COMMAND:
        childCommand(static_cast<WORD>(wParam), HIWORD(static_cast<DWORD>(lParam)));
        return 0;
    case WM_GETITEMTEXT:
    case WM_FINDITEM: {
        // The list's questions are the box's owner's to answer, about the box.
        HWND parent = GetParent(hwnd_);
        if (!parent || !lParam) return LB_ERR;
        if (message == WM_GETITEMTEXT) {
            auto* request = reinterpret_cast<ITEMTEXTSTRUCT*>(lParam);
            // The request is readdressed in place and passed on, so the parent sees the box's id
            // and window and its answer lands in the structure the list is waiting on.
            request->CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
            request->hwndItem = hwnd_;
        } else {
            auto* request = reinterpret_cast<FINDITEMSTRUCT*>(lParam);
            request->CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
            request->hwndItem = hwnd_;
        }
        return SendMessage(parent, message, wParam, lParam);
    }
    case WM_CTLCOLOR: {
        // The children are coloured by the box's own parent.
        HWND parent = GetParent(hwnd_);
        return parent ? SendMessage(parent, message, wParam, lParam) : DefWindowProc(hwnd_, message, wParam, lParam);
    }
    case WM_KEYDOWN:
        // Checked before the plain arrows, so that Alt+Down toggles the list without moving the
        // selection as well.
        if ((wParam == VK_DOWN && (GetKeyState(VK_MENU) < 0)) || wParam == VK_F4) {
            drop(!dropped_);
            return 0;
        }
        if (wParam == VK_UP) moveSelection(-1);
        if (wParam == VK_DOWN) moveSelection(1);
        if (wParam == VK_RETURN && dropped_) drop(false);
        return 0;
    case WM_CHAR:
        if (!edit_ && wParam > ' ') {
            SendMessage(list_, WM_CHAR, wParam, lParam);  // type-ahead; the list tells us
        }
        return 0;
    case WM_LBUTTONDOWN: {
        POINT p{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))};
        RECT button = buttonRect();
        RECT field{0, 0, width_, fieldHeight()};
        // Beside an edit field just the button reacts; without one the whole field opens and
        // closes the list.
        if (PtInRect(&button, p) || (!edit_ && PtInRect(&field, p))) {
            // The focus is taken before the list opens, so the focus change is over by then and
            // cannot trigger the check that closes it.
            if (!edit_) SetFocus(hwnd_);
            else SetFocus(edit_);
            drop(!dropped_);
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        // The wheel over the field scrolls the list while it is shown.
        if (dropped_ || kind() == CBS_SIMPLE) return forwardToList(message, wParam, lParam);
        return DefWindowProc(hwnd_, message, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_ENABLE:
        if (edit_) EnableWindow(edit_, wParam);
        EnableWindow(list_, wParam);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
    case CB_ADDSTRING: return forwardToList(LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return forwardToList(LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return forwardToList(LB_DELETESTRING, wParam, lParam);
    case CB_RESETCONTENT: {
        LRESULT r = forwardToList(LB_RESETCONTENT, 0, 0);
        // The entry shown in the field may be gone, so a field drawn by the box must be painted
        // again.
        InvalidateRect(hwnd_, nullptr, FALSE);
        return r;
    }
    case CB_GETCOUNT: return forwardToList(LB_GETCOUNT, 0, 0);
    case CB_SETCOUNT: {
        LRESULT r = forwardToList(LB_SETCOUNT, wParam, 0);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return r;
    }
    case CB_GETCURSEL: return forwardToList(LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: {
        LRESULT r = forwardToList(LB_SETCURSEL, wParam, 0);
        // Runs even when the new selection is none or was refused, so the field shows whatever the
        // list now has. No CBN_SELCHANGE is sent from here, unlike for a move by the arrow keys.
        showSelection();
        return r;
    }
    case CB_GETLBTEXT: return forwardToList(LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return forwardToList(LB_GETTEXTLEN, wParam, 0);
    case CB_FINDSTRING: return forwardToList(LB_FINDSTRING, wParam, lParam);
    case CB_SELECTSTRING: {
        LRESULT r = forwardToList(LB_SELECTSTRING, wParam, lParam);
        // A failed search leaves the field and its text alone.
        if (r >= 0) showSelection();
        return r;
    }
    case CB_GETITEMDATA: return forwardToList(LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA: return forwardToList(LB_SETITEMDATA, wParam, lParam);
    case CB_SHOWDROPDOWN: drop(wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return dropped_ || kind() == CBS_SIMPLE ? dropped_ : FALSE;
    case CB_LIMITTEXT:
        if (!edit_) return CB_ERR;
        SendMessage(edit_, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL: return edit_ ? SendMessage(edit_, EM_GETSEL, 0, 0) : CB_ERR;
    // Start and end are packed into lParam, in the form EM_SETSEL takes here.
    case CB_SETEDITSEL: return edit_ ? SendMessage(edit_, EM_SETSEL, 0, lParam) : CB_ERR;
    default: return DefWindowProc(hwnd_, message, wParam, lParam);
    }
}

void ComboBoxControl::paint(HDC dc) {
    // The children of a simple box do their own drawing, and it has no button.
    if (kind() == CBS_SIMPLE) return;
    HGDIOBJ oldFont = SelectObject(dc, controlFont(font_));
    RECT button = buttonRect();
    if (!edit_) {
        RECT field{0, 0, button.left, fieldHeight()};
        HBRUSH background = controlColors(hwnd_, dc, CTLCOLOR_EDIT);
        FillRect(dc, &field, background);
        frameColor(dc, field, RGB(0, 0, 0));
        RECT inner = field;
        InflateRect(&inner, -2, -2);
        // Asked through the box's own WM_GETTEXTLENGTH and WM_GETTEXT, which answer with the
        // selected entry, or with an empty text when there is none.
        int n = static_cast<int>(SendMessage(hwnd_, WM_GETTEXTLENGTH, 0, 0));
        std::string text(static_cast<std::size_t>(n) + 1, '\0');
        SendMessage(hwnd_, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(n));
        // Comes after controlColors() so that the highlight colours win while the box has the
        // focus.
        if (focused_) {
            fillColor(dc, inner, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        SetBkMode(dc, TRANSPARENT);
        RECT textRect{inner.left + 1, inner.top, inner.right, inner.bottom};
        // DT_NOPREFIX shows an ampersand in an entry as it is instead of underlining the next
        // letter.
        DrawText(dc, text.c_str(), n, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    fillColor(dc, button, RGB(192, 192, 192));
    frameColor(dc, button, RGB(0, 0, 0));
    // The bevel and the arrow in hairlines: at a larger scale each of their
    // pixels is a square of that many.
    const int k = hairline();
    // The white and grey edges lie one hairline inside the button, which leaves the black frame
    // visible around them.
    RECT hi{button.left + k, button.top + k, button.right - k, button.top + 2 * k};
    fillColor(dc, hi, RGB(255, 255, 255));
    RECT hl{button.left + k, button.top + k, button.left + 2 * k, button.bottom - k};
    fillColor(dc, hl, RGB(255, 255, 255));
    RECT sh{button.left + k, button.bottom - 2 * k, button.right - k, button.bottom - k};
    fillColor(dc, sh, RGB(128, 128, 128));
    int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 2 * k;
    for (int i = 0; i < 4; ++i) {
        // Each row is two hairlines narrower than the one above: 7, 5, 3 and 1, all centred on the
        // same column, which makes an arrow pointing down. The start was moved up by two hairlines
        // to centre the four rows.
        RECT row{cx + (i - 3) * k, cy + i * k, cx + (4 - i) * k, cy + (i + 1) * k};
        fillColor(dc, row, RGB(0, 0, 0));
    }
    SelectObject(dc, oldFont);
}

}  // namespace platform::controls
