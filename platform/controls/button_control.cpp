/*
 * Draws a button window and turns mouse and keyboard input into clicks for its parent. The
 * button's type sits in the low bits of the window style and is read afresh when needed, so one
 * object can change type while it lives. Messages enter through handle(); presses go through
 * setPushed(), and a completed press ends in click(), which sets the check mark by sending
 * BM_SETCHECK and then notifies the parent. Painting works from the stored flags, mostly after an
 * invalidation, while an owner-drawn button asks its parent to draw at once when it is pressed,
 * released or gains the focus.
 */
#include "button_control.h"

#include "../dialogs/dialog_calls.h"

#include <string>

#include <strings.h>

namespace platform::controls {

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);

// LineTo leaves out its end point, so callers pass an end one past the last pixel wanted: from x 1
// to x 9 colours 1 to 8. The old pen goes back before the new one is deleted, because a pen still
// selected into a device context must not be deleted.
void line(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}
}  // namespace

ButtonControl::ButtonControl(HWND hwnd, const CREATESTRUCT&) : hwnd_(hwnd) {}

LRESULT CALLBACK ButtonControl::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProc<ButtonControl>(hwnd, message, wParam, lParam);
}

// Read from the window style on every call instead of being stored, so a type changed by
// BM_SETSTYLE applies from the next message on.
DWORD ButtonControl::kind() const { return static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE)) & BS_TYPEMASK; }

bool ButtonControl::isPush() const {
    DWORD k = kind();
    return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON;
}

// No erase is requested, since the paint methods fill the whole client area themselves; erasing
// first would only add flicker.
void ButtonControl::redraw() { InvalidateRect(hwnd_, nullptr, FALSE); }

// Returns early when nothing changes, so mouse moves and repeated key-downs during a press cause
// no repainting. An owner-drawn button is drawn at once with ODA_SELECT, which tells the parent
// what changed; a later WM_PAINT would only say ODA_DRAWENTIRE.
void ButtonControl::setPushed(bool pushed) {
    if (pushed_ == pushed) return;
    pushed_ = pushed;
    if (kind() == BS_OWNERDRAW) {
        HDC dc = GetDC(hwnd_);
        RECT client;
        GetClientRect(hwnd_, &client);
        paintOwnerDrawn(dc, client, ODA_SELECT);
        ReleaseDC(hwnd_, dc);
        return;
    }
    redraw();
}

// A group runs from a control with WS_GROUP up to, but not including, the next sibling that has
// it. Among siblings A (WS_GROUP), B, C, D (WS_GROUP), a call for B walks back to A, then visits
// A, B and C, skips B itself and stops at D.
void uncheckGroupRadios(HWND button) {
    HWND parent = GetParent(button);
    if (!parent) return;
    HWND first = button;
    // Walk back to the group's first control, then forward over the group.
    while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        // Without a WS_GROUP control before the button, the group starts at the first sibling.
        if (!prev) break;
        first = prev;
    }
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        // The first control is exempt because it normally carries WS_GROUP itself and would end
        // the walk at once.
        if (h != first && (GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
        if (h == button) continue;
        DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        if ((style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            // The low style bits mean something else in other window classes, so the class name
            // has to confirm that this is a button. Case is ignored, as it is in window class
            // names.
            char cls[16] = {};
            GetClassName(h, cls, sizeof cls);
            // Sent as a message and not set directly, so the other button updates its own mark,
            // repaints and gives up its tab stop in its BM_SETCHECK handler.
            if (strcasecmp(cls, "BUTTON") == 0) SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// The check state changes before the parent hears BN_CLICKED, so a parent that asks for
// BM_GETCHECK in its handler gets the new value. Types without the automatic behaviour only
// notify, and their parent sets the mark.
void ButtonControl::click() {
    switch (kind()) {
    case BS_AUTOCHECKBOX: SendMessage(hwnd_, BM_SETCHECK, check_ ? BST_UNCHECKED : BST_CHECKED, 0); break;
    // Cycles unchecked, checked, indeterminate: 0 to 1, 1 to 2, and 2 back to 0.
    case BS_AUTO3STATE: SendMessage(hwnd_, BM_SETCHECK, static_cast<WPARAM>((check_ + 1) % 3), 0); break;
    case BS_AUTORADIOBUTTON:
        SendMessage(hwnd_, BM_SETCHECK, BST_CHECKED, 0);
        uncheckGroupRadios(hwnd_);
        break;
    default: break;
    }
    notifyParent(hwnd_, BN_CLICKED);
}

LRESULT ButtonControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Tells the dialog code how to treat the button. An owner-drawn button answers like an
    // ordinary push button, and a group box answers as static because it takes no input.
    case WM_GETDLGCODE: {
        switch (kind()) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    }
    case WM_SETFONT:
        font_ = HFONT(HGDIOBJ(static_cast<WORD>(wParam)));
        // A non-zero lParam is the sender's request to redraw at once.
        if (lParam) redraw();
        return 0;
    case WM_GETFONT: return font_.value;
    case WM_SETTEXT: {
        // The default procedure stores the text, so it must run before the redraw that shows it.
        LRESULT r = DefWindowProc(hwnd_, message, wParam, lParam);
        redraw();
        return r;
    }
    case WM_ENABLE: redraw(); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    // Reports the background as erased: paint() fills the client area itself, and for an
    // owner-drawn button that is left to the parent.
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
        // Set before any drawing, because both the owner-draw state and the focus rectangle are
        // taken from this flag.
        focused_ = true;
        if (kind() == BS_OWNERDRAW) {
            HDC dc = GetDC(hwnd_);
            RECT client;
            GetClientRect(hwnd_, &client);
            paintOwnerDrawn(dc, client, ODA_FOCUS);
            ReleaseDC(hwnd_, dc);
        } else {
            redraw();
        }
        dialogs::controlFocused(hwnd_);
        return 0;
    // Losing the focus abandons a press in progress. With both flags cleared, a mouse or space key
    // release that arrives later finds nothing to finish and makes no click.
    case WM_KILLFOCUS:
        focused_ = false;
        tracking_ = false;
        spaceDown_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        setPushed(false);
        redraw();
        return 0;
    case WM_LBUTTONDOWN:
    // The second press of a double click counts as a press of its own, so two quick clicks give
    // two BN_CLICKED.
    case WM_LBUTTONDBLCLK:
        if (kind() == BS_GROUPBOX) return 0;
        // The focus moves before the press begins, since moving it runs other handlers. The
        // capture then brings moves and the release here even when the pointer has left the
        // window.
        SetFocus(hwnd_);
        SetCapture(hwnd_);
        tracking_ = true;
        setPushed(true);
        return 0;
    case WM_MOUSEMOVE:
        if (tracking_) {
            RECT client;
            GetClientRect(hwnd_, &client);
            // The coordinates are signed: under capture the pointer can be left of or above the
            // window, where an x of 0xFFFF means -1. Read as unsigned it would be 65535.
            POINT p{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                    static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))};
            // The button looks pressed just while the pointer is over it, and this same flag later
            // decides whether the release counts.
            setPushed(PtInRect(&client, p) != 0);
        }
        return 0;
    case WM_LBUTTONUP:
        if (tracking_) {
            tracking_ = false;
            if (GetCapture() == hwnd_) ReleaseCapture();
            // Saved before setPushed(false) clears it. A press dragged off the button and released
            // there ends without a click.
            bool inside = pushed_;
            setPushed(false);
            // Comes last, after tracking, capture and pushed state are back to rest, because the
            // parent may do anything in its BN_CLICKED handler, such as opening a dialog that
            // needs the mouse.
            if (inside) click();
        }
        return 0;
    case WM_KEYDOWN:
        // Space presses the button but clicks on its release, like the mouse. Auto-repeat sends
        // more key-downs, which change nothing further.
        if (wParam == VK_SPACE && kind() != BS_GROUPBOX) {
            spaceDown_ = true;
            setPushed(true);
            return 0;
        }
        return DefWindowProc(hwnd_, message, wParam, lParam);
    case WM_KEYUP:
        // A release counts only if its key-down was seen here; a space pressed in another window
        // before the focus came does not click.
        if (wParam == VK_SPACE && spaceDown_) {
            spaceDown_ = false;
            setPushed(false);
            click();
            return 0;
        }
        return DefWindowProc(hwnd_, message, wParam, lParam);
    case WM_CHAR:
        // A plain check box or radio answers '+', '-' and '=' as the platform's do.
        if (kind() == BS_CHECKBOX || kind() == BS_AUTOCHECKBOX) {
            if (wParam == '+' || wParam == '=') {
                // The keys go through click(), so the parent is notified as for the mouse, but a
                // box already in the wanted state stays silent.
                if (check_ != BST_CHECKED) click();
                return 0;
            }
            if (wParam == '-') {
                if (check_ != BST_UNCHECKED) click();
                return 0;
            }
        }
        return DefWindowProc(hwnd_, message, wParam, lParam);
    case BM_GETCHECK: return check_;
    case BM_SETCHECK: {
        int value = static_cast<int>(wParam);
        DWORD k = kind();
        // These types have no check mark, so the message leaves them untouched.
        if (k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_GROUPBOX || k == BS_OWNERDRAW) return 0;
        // Two-state types have no indeterminate mark, so a value of 2 is stored as 1.
        if (k != BS_3STATE && k != BS_AUTO3STATE && value > 1) value = 1;
        if (value != check_) {
            check_ = value;
            redraw();
        }
        // Only the checked radio button of a group is a tab stop.
        if (k == BS_AUTORADIOBUTTON || k == BS_RADIOBUTTON) {
            DWORD style = static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE));
            SetWindowLong(hwnd_, GWL_STYLE,
                          static_cast<LONG_PTR>(value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP)));
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check value fills the low two bits and the flags lie above it: a checked button with
        // the focus gives 1 | 8 = 9.
        return check_ | (pushed_ ? BST_PUSHED : 0) | (focused_ ? BST_FOCUS : 0);
    // Changes the look alone; no click follows and the parent is not notified.
    case BM_SETSTATE: setPushed(wParam != 0); return 0;
    case BM_SETSTYLE: {
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE));
        // Replaces just the type bits, so flags such as WS_TABSTOP, WS_GROUP and BS_LEFTTEXT
        // survive the change.
        style = (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        SetWindowLong(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(style));
        if (LOWORD(static_cast<DWORD>(lParam))) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
    }
    default: return DefWindowProc(hwnd_, message, wParam, lParam);
    }
}

// An owner-drawn button leaves before any font or colour is set up, since its parent does all the
// drawing. For the others the font is selected first, because the text is both measured and drawn
// with it, and the old one is put back at the end.
void ButtonControl::paint(HDC dc) {
    RECT client;
    GetClientRect(hwnd_, &client);
    if (kind() == BS_OWNERDRAW) {
        paintOwnerDrawn(dc, client, ODA_DRAWENTIRE);
        return;
    }
    HGDIOBJ oldFont = SelectObject(dc, controlFont(font_));
    HBRUSH background = controlColors(hwnd_, dc, CTLCOLOR_BTN);
    switch (kind()) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_USERBUTTON: paintPush(dc, client, background); break;
    case BS_GROUPBOX: paintGroup(dc, client, background); break;
    default: paintCheck(dc, client, background); break;
    }
    SelectObject(dc, oldFont);
}

void ButtonControl::paintPush(HDC dc, const RECT& client, HBRUSH background) {
    FillRect(dc, &client, background);
    bool isDefault = kind() == BS_DEFPUSHBUTTON;
    RECT r = client;
    // Black outline with its corner pixels left out; two pixels for the default.
    int w = r.right - r.left, h = r.bottom - r.top;
    // Too small for an outline and a bevel; only the background is filled.
    if (w < 4 || h < 4) return;
    line(dc, r.left + 1, r.top, r.right - 1, r.top, kBlack);
    line(dc, r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1, kBlack);
    line(dc, r.left, r.top + 1, r.left, r.bottom - 1, kBlack);
    line(dc, r.right - 1, r.top + 1, r.right - 1, r.bottom - 1, kBlack);
    InflateRect(&r, -1, -1);
    if (isDefault) {
        frameColor(dc, r, kBlack);
        InflateRect(&r, -1, -1);
    }
    fillColor(dc, r, kFace);
    if (pushed_) {
        line(dc, r.left, r.top, r.right, r.top, kShadow);
        line(dc, r.left, r.top, r.left, r.bottom, kShadow);
    } else {
        // The white lines stop one pixel short on both rings, which leaves the top right and
        // bottom left corners to the shadow lines drawn after them.
        line(dc, r.left, r.top, r.right - 1, r.top, kWhite);
        line(dc, r.left, r.top, r.left, r.bottom - 1, kWhite);
        line(dc, r.left + 1, r.top + 1, r.right - 2, r.top + 1, kWhite);
        line(dc, r.left + 1, r.top + 1, r.left + 1, r.bottom - 2, kWhite);
        line(dc, r.right - 1, r.top, r.right - 1, r.bottom, kShadow);
        line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, kShadow);
        line(dc, r.right - 2, r.top + 1, r.right - 2, r.bottom - 1, kShadow);
        line(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2, kShadow);
    }
    std::string text = windowString(hwnd_);
    RECT textRect = r;
    // The caption moves one pixel right and down while pressed, and the focus rectangle below
    // follows because it is computed from the same rectangle.
    if (pushed_) OffsetRect(&textRect, 1, 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, IsWindowEnabled(hwnd_) ? kBlack : kShadow);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (focused_) {
        RECT measured{0, 0, 0, 0};
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_SINGLELINE);
        int tw = measured.right - measured.left, th = measured.bottom - measured.top;
        int cx = (textRect.left + textRect.right) / 2, cy = (textRect.top + textRect.bottom) / 2;
        // Centred like the text, with two pixels of room at the sides and one above and below.
        // Adding the full width after taking off half keeps the odd pixel: a width of 31 gives cx
        // - 17 to cx + 18, which is 35.
        RECT focus{cx - tw / 2 - 2, cy - th / 2 - 1, cx - tw / 2 + tw + 2, cy - th / 2 + th + 1};
        IntersectRect(&focus, &focus, &r);
        drawFocusRect(dc, focus);
    }
}

void ButtonControl::paintCheck(HDC dc, const RECT& client, HBRUSH background) {
    FillRect(dc, &client, background);
    // Counted in hairlines, so that the box grows with the text beside it.
    const int k = hairline();
    const int box = 13 * k;
    bool leftText = (GetWindowLong(hwnd_, GWL_STYLE) & BS_LEFTTEXT) != 0;
    // Centres the box vertically: a client height of 20 with a 13 pixel box puts its top at 3.
    int top = client.top + (client.bottom - client.top - box) / 2;
    int left = leftText ? client.right - box : client.left;
    RECT b{left, top, left + box, top + box};
    bool radio = kind() == BS_RADIOBUTTON || kind() == BS_AUTORADIOBUTTON;
    if (radio) {
        HBRUSH fill = CreateSolidBrush(pushed_ ? kFace : kWhite);
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        Ellipse(dc, b.left, b.top, b.right - 1, b.bottom - 1);
        if (check_) {
            HGDIOBJ dot = SelectObject(dc, GetStockObject(BLACK_BRUSH));
            // With a hairline of 1 and the box at 0, the circle spans 0 to 12 and the dot 3 to 9,
            // so both are centred on 6.
            Ellipse(dc, b.left + 3 * k, b.top + 3 * k, b.right - 4 * k, b.bottom - 4 * k);
            SelectObject(dc, dot);
        }
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(fill);
    } else {
        fillColor(dc, b, pushed_ ? kFace : kWhite);
        frameColor(dc, b, kBlack);
        if (check_ == BST_CHECKED) {
            // The cross stays inside the frame. With a hairline of 1 and the box at 0, this
            // diagonal runs from 1 to 11 and the other from 11 back to 1, while the frame takes 0
            // and 12.
            line(dc, b.left + k, b.top + k, b.right - k, b.bottom - k, kBlack);
            line(dc, b.right - 2 * k, b.top + k, b.left, b.bottom - k, kBlack);
        } else if (check_ == BST_INDETERMINATE) {
            RECT in = b;
            InflateRect(&in, -2 * k, -2 * k);
            fillColor(dc, in, kShadow);
        }
    }
    std::string text = windowString(hwnd_);
    RECT textRect = client;
    if (leftText)
        textRect.right = b.left - 4 * k;
    else
        textRect.left = b.right + 4 * k;
    SetBkMode(dc, TRANSPARENT);
    // When enabled, the text keeps the colour the device context already has, unlike on a push
    // button, where black is set.
    if (!IsWindowEnabled(hwnd_)) SetTextColor(dc, kShadow);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // Without text there is nothing to put the focus rectangle around.
    if (focused_ && !text.empty()) {
        RECT measured{0, 0, 0, 0};
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_SINGLELINE);
        int th = measured.bottom - measured.top;
        int cy = (textRect.top + textRect.bottom) / 2;
        RECT focus{textRect.left - 1, cy - th / 2 - 1, textRect.left + (measured.right - measured.left) + 1,
                   cy - th / 2 + th + 1};
        IntersectRect(&focus, &focus, &client);
        drawFocusRect(dc, focus);
    }
}

void ButtonControl::paintGroup(HDC dc, const RECT& client, HBRUSH background) {
    FillRect(dc, &client, background);
    std::string text = windowString(hwnd_);
    RECT measured{0, 0, 0, 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_SINGLELINE);
    int th = measured.bottom - measured.top;
    // The top edge runs through the middle of the caption: a text height of 16 puts it 8 pixels
    // down.
    RECT frame{client.left, client.top + th / 2, client.right, client.bottom};
    frameColor(dc, frame, kBlack);
    if (!text.empty()) {
        // The patch is two pixels wider than the text. Moving its left edge by one before drawing
        // leaves a pixel free on either side.
        RECT label{client.left + 8, client.top, client.left + 10 + (measured.right - measured.left), client.top + th};
        // The caption interrupts the frame. A parent that gives the box no
        // brush (so that it covers none of the controls inside it) still has
        // its own background, and the caption stands on that.
        HBRUSH labelBrush = background;
        if (background.value == HBRUSH(GetStockObject(NULL_BRUSH)).value)
            labelBrush = controlColors(hwnd_, dc, CTLCOLOR_DLG);
        FillRect(dc, &label, labelBrush);
        label.left += 1;
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_LEFT | DT_SINGLELINE);
    }
}

// Has the parent draw the button; the action says whether everything, the pressed state or the
// focus changed. SendMessage returns after the parent has finished, so a structure on the stack
// and a borrowed device context are good enough. Without a parent nothing is drawn.
void ButtonControl::paintOwnerDrawn(HDC dc, const RECT& client, UINT action) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
    dis.itemAction = action;
    dis.itemState = (pushed_ ? ODS_SELECTED : 0) | (focused_ ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(hwnd_) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd_;
    dis.hDC = dc;
    dis.rcItem = client;
    if (HWND parent = GetParent(hwnd_))
        SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

}  // namespace platform::controls
