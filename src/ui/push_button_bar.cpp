/*
 * Draws push buttons and turns mouse clicks into actions or colour changes. The buttons are linked
 * in a list whose head lies in the shared UI context, beside the colours for buttons made next. A
 * mouse press goes to press and a release to activate, which runs the action; in recolour mode the
 * press instead recolours the listed buttons whose colours are not fixed. Calls to the owner, a
 * message or an action may destroy the button, so handlers keep the window handle in a local and
 * ask stillThere before using members again.
 */
#include "push_button_bar.h"

#include "button_recolouring.h"
#include "core/internal_error.h"
#include "core/message_catalog.h"
#include "mnemonic_text.h"
#include "screen_metrics.h"
#include "ui_context.h"
#include "window_helpers.h"
#include "checked_calls.h"

#include <cstring>

namespace {

constexpr const char* kSource = "pbwin";
constexpr int kReleaseLine = 192;
constexpr COLORREF kHoverRed = RGB(255, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);

PushButtonState& state() { return uiContext().buttons; }

// Shows a catalogue message when the program has its catalogue; a question
// without one is No.
int showMessage(HWND owner, const char* module, int number) {
    MessageCatalog* catalog = MessageCatalog::programCatalog();
    return catalog ? catalog->show(owner, module, number) : 0;
}

void line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveTo(dc, x1, y1);
    CheckedLineTo(dc, x2, y2);
}

// Our own window still stands and is still this object's.
bool stillThere(HWND window, const PushButtonBar* object) {
    // A handle can be reused by another window, hence the second test. It compares the object's
    // address without reading the object, so it works even when the object has been deleted.
    return IsWindow(window) && AppWindow::fromWindow(window) == object;
}

}  // namespace

void SetButtonRecolouring(ButtonRecolouring* source) { state().recolouring = source; }

bool RecolourModeOn() {
    ButtonRecolouring* source = state().recolouring;
    // A recolour mode whose colour window has gone has nothing to take colours from.
    return source && source->active() && IsWindow(source->colourWindow());
}

PushButtonBar::PushButtonBar(AppWindow* owner, RECT where, const char* text, Action action, void* actionArgument)
    : owner_(owner), action_(action), actionArgument_(actionArgument) {
    if (!text) text = "";
    char buffer[300];
    // "&Save|Saves the file" gives the label "&Save" and the explanation "Saves the file". Without
    // a bar the whole text is the label and explanation_ stays null. A label is cut at 299
    // characters, an explanation is not.
    std::size_t length = std::strcspn(text, "|");
    if (length > sizeof buffer - 1) length = sizeof buffer - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    label_ = DupString(buffer);
    if (const char* bar = std::strchr(text, '|')) explanation_ = DupString(bar + 1);
    PushButtonState& buttons = state();
    // Text, face and background are copied when the button is made, so SetButtonColours must come
    // before it. The shadow is not copied: paint reads the shared one, and a change reaches
    // existing buttons when they are next painted.
    textColour_ = buttons.nextText;
    faceColour_ = buttons.nextFace;
    backgroundColour_ = buttons.nextBackground;

    HWND parent = owner_ ? owner_->window() : HWND();
    // A right or bottom of -1 asks for that side to be fitted to the label; the other side keeps
    // the caller's value.
    if (where.right == -1 || where.bottom == -1) {
        HDC dc = CheckedGetDC(parent);
        DWORD extent = MnemonicTextExtent(dc, label_.get(), -1);
        CheckedReleaseDC(parent, dc);
        // Leaves one character width on either side and a quarter of the character height above
        // and below. With characters 8 by 16 and a label 40 by 16, the button is 56 by 24.
        if (where.right == -1) where.right = where.left + 2 * CharWidth() + LOWORD(extent);
        if (where.bottom == -1) where.bottom = where.top + HIWORD(extent) + CharHeight() / 2;
    }
    createWindow(kClassName, "", WS_CHILD, where.left, where.top, where.right - where.left, where.bottom - where.top,
                 parent);
    // The newest button goes to the front of the list.
    next_ = buttons.head;
    buttons.head = this;
}

PushButtonBar::~PushButtonBar() { unlink(); }

ATOM PushButtonBar::registerClass() { return RegisterAppClass(kClassName, AppWindow::procedure); }

void PushButtonBar::unlink() {
    // Walking over the links rather than the buttons removes the head and a later entry in the
    // same way. If the button is no longer listed nothing is found, so the destructor may call
    // this again after WM_DESTROY.
    for (PushButtonBar** link = &state().head; *link; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
    next_ = nullptr;
}

bool PushButtonBar::recolourable() const { return !fixedColours_ && RecolourModeOn(); }

void PushButtonBar::enter() {
    AppWindow::enter();
    // Copied now, because window_ cannot be read if showing the explanation destroys this button.
    HWND self = window_;
    if (owner_) owner_->showExplanation(enabled_ ? explanation_.get() : "Disabled.");
    if (stillThere(self, this)) drawLabel();
}

void PushButtonBar::leave() {
    // Leaving while pressed cancels the press, so a release afterwards runs no action.
    if (pressed_) {
        pressed_ = false;
        repaintNow();
        return;
    }
    HWND self = window_;
    if (owner_) owner_->showExplanation(nullptr);
    if (stillThere(self, this)) drawLabel();
}

void PushButtonBar::enable() {
    enabled_ = true;
    drawLabel();
}

void PushButtonBar::disable() {
    enabled_ = false;
    // A press in progress is dropped, and so cannot turn into an action if the button is enabled
    // again.
    pressed_ = false;
    drawLabel();
}

void PushButtonBar::press() {
    HWND self = window_;
    if (recolourable()) {
        ButtonRecolouring* source = state().recolouring;
        HWND colours = source->colourWindow();
        SetFocus(colours);
        COLORREF text = source->currentTextColour(), face = source->currentBackgroundColour();
        // Text in the colour of its face could not be read, so equal colours need a non-zero
        // answer before they are applied.
        if (text == face && !showMessage(self, "DADWIN", 10)) return;
        // The question ran a message loop: the button or the colour window may be gone.
        if (!stillThere(self, this)) return;
        source->storeButtonColours(text, face);
        for (PushButtonBar* b = state().head; b; b = b->next_) {
            if (b->fixedColours_) continue;
            b->setColours(text, face);
            b->repaintNow();
        }
    }
    // A disabled button can still recolour, but it does not go down.
    if (enabled_) pressed_ = true;
}

void PushButtonBar::activate() {
    // A release counts if this button is still held down; leaving or disabling it has cleared the
    // flag.
    if (!pressed_) return;
    // The button is up again and painted so before the action starts, which may take long or
    // remove it.
    pressed_ = false;
    repaintNow();
    if (recolourable()) return;  // the click served to recolour
    HWND self = window_;
    // Without an argument of its own the action receives the owner, passed as an AppWindow
    // pointer, and must cast it back to that type.
    if (action_) {
        // The action may close the owner and so this button: nothing of it is used afterwards.
        action_(actionArgument_ ? actionArgument_ : static_cast<void*>(owner_));
        return;
    }
    showMessage(self, "COMMON", 1);
}

void PushButtonBar::repaintNow() {
    if (window_ && IsWindow(window_)) PaintAppWindow(window_, WM_MOUSEMOVE);
}

void PushButtonBar::drawLabel() {
    if (!window_ || !IsWindow(window_)) return;
    HDC dc = CheckedGetDC(window_);
    drawLabelOn(dc);
    if (!ReleaseDC(window_, dc)) reportInternalError(kSource, kReleaseLine);
}

void PushButtonBar::drawLabelOn(HDC dc) {
    RECT r;
    GetClientRect(window_, &r);
    SetBkMode(dc, TRANSPARENT);
    DWORD extent = MnemonicTextExtent(dc, label_.get(), -1);
    int x = (r.left + r.right) / 2 - LOWORD(extent) / 2;
    int y = (r.top + r.bottom) / 2 - HIWORD(extent) / 2;
    // The label moves with the face, 2 pixels right and down, while the button is held.
    if (pressed_) {
        x += 2;
        y += 2;
    }
    // In recolour mode a disabled button still accepts clicks, so its label is not grey. Among
    // live buttons the one under the mouse is red.
    bool live = enabled_ || recolourable();
    COLORREF colour = kGrey;
    if (live) colour = uiContext().hoverWindow == this ? kHoverRed : textColour_;
    SetTextColor(dc, colour);
    DrawMnemonicText(dc, x, y, label_.get(), -1);
}

void PushButtonBar::paint(HDC dc) {
    RECT r;
    GetClientRect(window_, &r);
    // R and B lie one past the last pixel, so the last column is R - 1 and the last row B - 1.
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    // A default button has a second black outline one pixel further in; d moves the ends of the
    // shadow lines inside it.
    const int d = isDefault_ ? 1 : 0;
    HGDIOBJ oldPen = CheckedSelectObject(dc, CheckedGetStockObject(BLACK_PEN));
    HBRUSH background = CheckedCreateSolidBrush(backgroundColour_);
    // The background fills the full rectangle first and stays visible at the four corners that the
    // outline cuts off.
    FillRect(dc, &r, background);
    CheckedDeleteObject(background);

    HBRUSH face = CheckedCreateSolidBrush(faceColour_);
    HGDIOBJ oldBrush = CheckedSelectObject(dc, face);
    const POINT outline[] = {{L + 2, T}, {R - 3, T}, {R - 1, T + 2}, {R - 1, B - 3},
                             {R - 3, B - 1}, {L + 2, B - 1}, {L, B - 3}, {L, T + 2}};
    Polygon(dc, outline, 8);
    CheckedSelectObject(dc, oldBrush);
    CheckedDeleteObject(face);

    if (isDefault_) {
        line(dc, L + 2, T + 1, R - 2, T + 1);
        line(dc, L + 2, B - 2, R - 2, B - 2);
        line(dc, L + 1, T + 2, L + 1, B - 2);
        line(dc, R - 2, T + 2, R - 2, B - 2);
    }
    if (!pressed_) {
        HPEN white = CheckedCreatePen(PS_SOLID, 1, kWhite);
        CheckedSelectObject(dc, white);
        line(dc, L + 3, T + 2, R - 3, T + 2);
        // The black pen replaces the white one before that is deleted, as a selected pen must not
        // be.
        CheckedSelectObject(dc, CheckedGetStockObject(BLACK_PEN));
        CheckedDeleteObject(white);
    }
    COLORREF shadowColour = state().shadow;
    HPEN shadow = CheckedCreatePen(PS_SOLID, 1, shadowColour);
    CheckedSelectObject(dc, shadow);
    // A pressed button has its shadow at the top and left and looks sunken; a raised one has it at
    // the bottom and right. The outer line of each pair is left out on a default button, where the
    // second outline already lies.
    if (pressed_) {
        if (!isDefault_) line(dc, L + 2, T + 1, R - 2, T + 1);
        line(dc, L + d + 1, T + 2, R - d - 1, T + 2);
        if (!isDefault_) line(dc, L + 1, T + 2, L + 1, B - 2);
        line(dc, L + 2, T + d + 1, L + 2, B - d - 1);
    } else {
        if (!isDefault_) line(dc, L + 2, B - 2, R - 2, B - 2);
        line(dc, L + d + 1, B - 3, R - d - 1, B - 3);
        if (!isDefault_) line(dc, R - 2, T + 2, R - 2, B - 3);
        line(dc, R - 3, T + d + 1, R - 3, B - 3);
        // One extra pixel fills the inside of the corner where the two shadow lines meet.
        CheckedSetPixel(dc, R - 4, B - 4, shadowColour);
    }
    CheckedSelectObject(dc, oldPen);
    CheckedDeleteObject(shadow);
    drawLabelOn(dc);
}

LRESULT PushButtonBar::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        // Taken off the list as soon as the window goes, so that walks over the list do not meet a
        // button without one.
        unlink();
        return AppWindow::handle(message, wParam, lParam);
    case WM_PAINT:
        // Widens the update area to the whole window, since paint draws the complete button.
        // Nothing needs erasing because paint fills the background itself.
        InvalidateRect(window_, nullptr, FALSE);
        PaintAppWindow(window_, WM_PAINT);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {  // a quick second click is a press too
        HWND self = window_;
        press();
        if (stillThere(self, this)) repaintNow();
        return 0;
    }
    case WM_LBUTTONUP: {
        // A disabled button was never put down, so its release gets the default handling.
        if (!enabled_) return defaultHandling(message, wParam, lParam);
        HWND self = window_;
        activate();
        if (stillThere(self, this)) repaintNow();
        return 0;
    }
    default:
        return AppWindow::handle(message, wParam, lParam);
    }
}

void SetButtonColours(COLORREF text, COLORREF face, COLORREF shadow, COLORREF background) {
    PushButtonState& buttons = state();
    buttons.nextText = text;
    buttons.nextFace = face;
    buttons.shadow = shadow;
    buttons.nextBackground = background;
}

// Changes the buttons that exist now; those made later still take their background from
// SetButtonColours.
void SetAllBackgrounds(COLORREF colour) {
    for (PushButtonBar* b = state().head; b; b = b->next()) {
        if (b->fixedColours()) continue;
        b->setBackground(colour);
        InvalidateRect(b->window(), nullptr, TRUE);
        UpdateWindow(b->window());
    }
}

void DisableAll() {
    for (PushButtonBar* b = state().head; b; b = b->next()) {
        if (b->fixedColours()) continue;
        b->disable();
        // disable redraws just the label, so a full repaint is needed to raise a button that was
        // held down.
        b->repaintNow();
    }
}
