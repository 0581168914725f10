/*
 * Shows a function call as one scrolling line of slots and lets the user edit it, with a list or a
 * dialog for a parameter's alternatives. Input reaches handle and is passed to the CallLine.
 * Operations that may move the text take a Snapshot first; changed then scrolls the current slot
 * into view and tells the owner what moved. Positions are character indexes into the whole line,
 * with scrollStart_ the first one shown, and become pixels by measuring. Build mode puts list
 * choices into the slot, while Edit mode sends them to the dialog, which changes the owner's
 * description.
 */
#include "text_line_window.h"

#include "alternatives_dialog.h"
#include "choice_text.h"
#include "alternatives_list.h"
#include "text_line_resources.h"

#include "core/internal_error.h"
#include "core/message_catalog.h"
#include "ui/edit_text_dialog.h"
#include "ui/screen_metrics.h"
#include "ui/text_fit.h"
#include "ui/ui_context.h"
#include "ui/checked_calls.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr const char* kSource = "txwin";
constexpr int kLineNoObjectOnFocus = 37;
constexpr int kLineNotCreated = 288;
constexpr int kLineNoScrollSlot = 370;
constexpr int kLineNoCurrentSlot = 373;
constexpr int kLineUnexpectedMode = 1022;

constexpr const char* kModule = "TXWIN";
constexpr int kMsgTooWide = 3;
constexpr int kMsgSameColours = 10;
constexpr int kMsgUntypeable = 13;

constexpr int kTextColour = 9;
constexpr int kBackgroundColour = 10;
constexpr COLORREF kHighlightText = RGB(255, 255, 255);
constexpr COLORREF kHighlightBackground = RGB(0, 128, 128);
constexpr COLORREF kFailTestDialogColour = RGB(192, 192, 192);

constexpr int kCaretWidth = 2;
constexpr int kCaretHeight = 16;
constexpr int kMaxPadCount = 20;
constexpr LPARAM kAltContext = LPARAM(1) << 29;

// An information context of the display for measuring, released on scope exit.
class DisplayContext {
public:
    DisplayContext() : dc_(CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {}
    ~DisplayContext() {
        if (dc_) CheckedDeleteDC(dc_);
    }
    DisplayContext(const DisplayContext&) = delete;
    DisplayContext& operator=(const DisplayContext&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

int textWidth(HDC dc, const char* text, int count) {
    if (count <= 0) return 0;
    SIZE size{};
    GetTextExtentPoint(dc, text, count, &size);
    return size.cx;
}

// The fewest spaces, up to 20, that leave room for the button and a small gap.
int padWidthFor(int buttonWidth) {
    DisplayContext ic;
    const std::string spaces(kMaxPadCount, ' ');
    // If 20 pixels are needed and a space is 3 wide, 6 spaces give 18 and 7 give 21, so the pad is
    // 7. When even 20 spaces are too narrow, 20 is used.
    const int needed = ScaleX(4) + buttonWidth;
    for (int p = 1; p <= kMaxPadCount; ++p)
        if (textWidth(ic.get(), spaces.c_str(), p) >= needed) return p;
    return kMaxPadCount;
}

}  // namespace

// Owns the three button pictures for as long as the window object lives. The size is read from
// "SLOT" alone, and its width also sets how many spaces a pad gets.
struct TextLineWindow::Bitmaps {
    Bitmaps() {
        HINSTANCE instance = GetModuleHandle(nullptr);
        slot = CheckedLoadBitmap(instance, "SLOT");
        combo = CheckedLoadBitmap(instance, "COMBO");
        comboDown = CheckedLoadBitmap(instance, "COMBOD");
        BITMAP info{};
        CheckedGetObject(slot, sizeof info, &info);
        width = info.bmWidth;
        height = info.bmHeight;
    }
    ~Bitmaps() {
        CheckedDeleteObject(slot);
        CheckedDeleteObject(combo);
        CheckedDeleteObject(comboDown);
    }
    Bitmaps(const Bitmaps&) = delete;
    Bitmaps& operator=(const Bitmaps&) = delete;

    HBITMAP slot;
    HBITMAP combo;
    HBITMAP comboDown;
    int width = 0;
    int height = 0;
};

namespace {
// Edit mode gets no copy, so its edits reach the owner's own description. Other modes work on a
// copy stripped of characters that cannot be typed, and the original stays as it was. The
// alternatives are not stripped here; the list refuses such values when they are chosen.
std::unique_ptr<FunctionDescription> typeableCopyOf(const FunctionDescription& original, CallLine::Mode mode) {
    if (mode == CallLine::Mode::Edit) return nullptr;
    auto copy = std::make_unique<FunctionDescription>(original);
    using choice_text::typeableOnly;
    for (int k = 0; k < copy->argumentCount(); ++k) {
        ArgumentEntry* arg = copy->argument(k);
        arg->setType(typeableOnly(arg->type()));
        // Number 0 stands for the function itself, and its name is set after the loop from the
        // original's name.
        if (k > 0) copy->setArgumentName(k, typeableOnly(arg->name()));
    }
    copy->setArgumentName(0, typeableOnly(original.name()));
    if (!choice_text::isTypeable(original.prefix())) copy->setPrefix(typeableOnly(original.prefix()));
    copy->setFailTest(typeableOnly(original.failTest()));
    return copy;
}
}  // namespace

// The initialisers depend on each other: the resources must be registered before Bitmaps loads
// them, and the pad width needs the bitmap's width. So bitmaps_ has to be declared before line_.
TextLineWindow::TextLineWindow(TextLineOwner& owner, RECT area)
    : owner_(owner),
      bitmaps_((AddTextLineResources(), std::make_unique<Bitmaps>())),
      typeableCopy_(typeableCopyOf(owner.lineDescription(), owner.lineMode())),
      line_(*this, owner.catalog(), padWidthFor(bitmaps_->width)) {
    // The line takes an eighth of the area's height. For an area from 0 to 160 that is 20, and the
    // top comes to 70 plus a quarter of a character's height.
    const int h = (area.bottom - area.top) / 8;
    const int width = area.right - ScaleX(20);
    const int left = ScaleX(20) >> 1;
    const int top = area.top + ((area.bottom - h) >> 1) + (CharHeight() >> 2);
    if (!createWindow(kClassName, "", WS_CHILD | WS_VISIBLE, left, top, width, h, owner.ownerWindow()))
        reportInternalError(kSource, kLineNotCreated);
    FunctionDescription& description = typeableCopy_ ? *typeableCopy_ : owner.lineDescription();
    line_.build(description, owner.lineMode());
    if (editing()) cleanNamesForEditing();
    // WM_CREATE took the focus while the line was not yet built, so the caret can be given its
    // place only now.
    if (GetFocus() == window_) placeCaretNow();
}

TextLineWindow::~TextLineWindow() = default;

void TextLineWindow::cleanNamesForEditing() {
    // Names the line cannot type lose those characters; the change is the
    // user's to keep or cancel like any other edit of the names.
    const int first = line_.currentSlot();
    for (int k = 0; k < line_.slotCount(); ++k) {
        // The text is read afresh on each pass because a deletion shifts what follows. For "a", a
        // tab and "b" the first pass puts the caret at offset 1 and deletes the tab, and the
        // second finds nothing and leaves the loop.
        for (;;) {
            const std::string text = line_.slotText(k);
            auto bad = std::find_if(text.begin(), text.end(), [](char c) { return c < 32 || c > 126; });
            if (bad == text.end()) break;
            line_.selectSlot(k);
            line_.placeCaret(line_.start(k) + static_cast<int>(bad - text.begin()));
            line_.deleteForward();
        }
    }
    line_.selectSlot(first);
}

HWND TextLineWindow::alternativesDialog() const { return dialog_ ? dialog_->window() : HWND(); }

FunctionDescription& TextLineWindow::description() {
    return typeableCopy_ ? *typeableCopy_ : owner_.lineDescription();
}

int TextLineWindow::clientWidth() const {
    RECT client{};
    GetClientRect(window_, &client);
    return client.right - client.left;
}

// Clamping from first and then to against it makes a reversed or outlying range measure 0 instead
// of reading past the text. The run is measured in one piece, as it is drawn.
int TextLineWindow::extent(HDC dc, int from, int to) const {
    const std::string& text = line_.text();
    from = std::clamp(from, 0, line_.length());
    to = std::clamp(to, from, line_.length());
    return textWidth(dc, text.c_str() + from, to - from);
}

int TextLineWindow::extentOnDisplay(int from, int to) const {
    DisplayContext ic;
    return extent(ic.get(), from, to);
}

// Looks one past the last slot, so the position after the final slot counts too. With starts at 0,
// 8 and 15, a scroll of 8 gives 15; when no start lies further on, the result is -1.
int TextLineWindow::nextSlotStart(int scroll) const {
    for (int k = 0; k <= line_.slotCount(); ++k)
        if (line_.start(k) > scroll) return line_.start(k);
    return -1;
}

bool TextLineWindow::fitsFrom(HDC dc, int scroll) const {
    // Through the first character of the next slot: the current slot's
    // separator (or, for the last slot, the character after the end mark).
    const int cur = line_.currentSlot();
    const int through = std::min(line_.start(cur + 1) + 1, line_.length());
    return extent(dc, scroll, through) < clientWidth();
}

// Works out the scroll without storing it. A slot or caret left of the view brings the view
// straight back to the slot's start. Otherwise the view moves on by whole slots until the current
// one fits. With starts 0, 10 and 18 and slot 2 current, it tries 0, then 10, and settles for 18
// even if the slot is wider than the window.
int TextLineWindow::scrollFor(HDC dc) const {
    const int cur = line_.currentSlot();
    if (cur < 0) return scrollStart_;
    const int slotStart = line_.start(cur);
    if (line_.caret() < scrollStart_ || slotStart < scrollStart_) return slotStart;
    int scroll = scrollStart_;
    while (scroll < slotStart && !fitsFrom(dc, scroll)) {
        const int next = nextSlotStart(scroll);
        if (next < 0) reportInternalError(kSource, kLineNoScrollSlot);
        scroll = next;
    }
    return scroll;
}

// --- CallLineHost -----------------------------------------------------------

CallLineHost::Fit TextLineWindow::fitTest(const CallLine&) {
    // The view moves on slot by slot until the current slot fits, so one
    // answer covers what several scrolls would; it never passes the
    // current slot's start.
    DisplayContext ic;
    const int slotStart = line_.start(line_.currentSlot());
    // A view already past the current slot starts from that slot instead, so the measured run
    // includes the slot's beginning.
    int scroll = std::min(scrollStart_, slotStart);
    while (!fitsFrom(ic.get(), scroll)) {
        // Even with the slot at the left edge there is no room. The user is told and scrollStart_
        // stays unchanged, as it is stored only after a fit.
        if (scroll >= slotStart) {
            owner_.catalog().show(messageOwner(), kModule, kMsgTooWide);
            return Fit::TooWide;
        }
        const int next = nextSlotStart(scroll);
        if (next < 0 || next > slotStart) {
            scroll = slotStart;
            continue;
        }
        scroll = next;
    }
    setScrollStart(scroll);
    return Fit::Fits;
}

void TextLineWindow::setScrollStart(int start) {
    if (start == scrollStart_) return;
    scrollStart_ = start;
    // Everything shown moves.
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void TextLineWindow::focusLine() {
    if (window_ && GetFocus() != window_) SetFocus(window_);
}

void TextLineWindow::closeChoiceList() {
    // Called from inside the list's own notification: the list goes later.
    if (list_ && window_) CheckedPostMessage(window_, kCloseList, 0, 0);
}

HWND TextLineWindow::messageOwner() const { return owner_.ownerWindow(); }

bool TextLineWindow::editFailTest(std::string& text) {
    HeapString edited = EditTextDialog(owner_.ownerWindow(), "DLGFAIL", text.c_str(), kFailTestDialogColour);
    if (!edited) return false;
    // The view borrows the buffer held by edited, so it may be used only while edited lives. The
    // caller's text is replaced only after the check passes.
    std::string_view result(edited.get());
    // The test goes in front of calls typed into editors, and into the record as one line.
    if (!choice_text::isTypeable(result) || result.find("[@") != std::string_view::npos) {
        owner_.catalog().show(messageOwner(), kModule, kMsgUntypeable);
        return false;
    }
    text.assign(result);
    return true;
}

// --- the function window's buttons ------------------------------------------

void TextLineWindow::castSlot() {
    // Must come before the operation: changed compares the slot, scroll and slot start recorded
    // here with those found afterwards.
    Snapshot before = snapshot();
    line_.castSlot();
    changed(before);
    repaint();
}

void TextLineWindow::togglePrefix() {
    Snapshot before = snapshot();
    line_.togglePrefix();
    changed(before);
    repaint();
}

void TextLineWindow::toggleFailTest() {
    Snapshot before = snapshot();
    line_.toggleFailTest();
    changed(before);
    repaint();
}

std::optional<std::string> TextLineWindow::finalText() {
    std::string text = line_.finalText();
    if (!choice_text::isTypeable(text)) {
        owner_.catalog().show(messageOwner(), kModule, kMsgUntypeable);
        return std::nullopt;
    }
    return text;
}

// --- state after an operation -----------------------------------------------

TextLineWindow::Snapshot TextLineWindow::snapshot() const {
    const int cur = line_.currentSlot();
    return Snapshot{cur, scrollStart_, line_.start(cur)};
}

// The owner is told when the current slot, the scroll or the slot's start differs. Typing inside a
// slot that stays in place tells it nothing, while text added in front of the slot moves its start
// and does.
void TextLineWindow::changed(const Snapshot& before) {
    if (!window_ || line_.currentSlot() < 0) return;
    {
        DisplayContext ic;
        setScrollStart(scrollFor(ic.get()));
    }
    const int cur = line_.currentSlot();
    if (cur != before.current || scrollStart_ != before.scroll || line_.start(cur) != before.slotStart)
        owner_.currentArgumentChanged();
}

void TextLineWindow::repaint() {
    if (window_) PaintAppWindow(window_, WM_USER);
}

// Marks only the part from the changed character to the right edge, as the text before it has not
// moved. If the view scrolled, or the change lies left of it, everything shown may differ and the
// whole window is marked.
void TextLineWindow::invalidateFrom(int index, int oldScroll) {
    if (!window_) return;
    if (scrollStart_ != oldScroll || index < scrollStart_) {
        InvalidateRect(window_, nullptr, FALSE);
        return;
    }
    RECT client{};
    GetClientRect(window_, &client);
    const int x = extentOnDisplay(scrollStart_, index) + CharWidth();
    if (x >= client.right) {
        InvalidateRect(window_, nullptr, FALSE);
        return;
    }
    client.left = x;
    InvalidateRect(window_, &client, FALSE);
}

// The button lies over the pad spaces that follow the slot's text, in window coordinates. Slot 0,
// slots without a pad and slots that end left of the view have none. paint works out the same
// position by itself, so the two sums must change together, or clicks would miss the picture.
std::optional<RECT> TextLineWindow::buttonRect(int slot) const {
    if (slot < 1 || !line_.hasPad(slot)) return std::nullopt;
    const int end = line_.slotEnd(slot);
    if (end < scrollStart_) return std::nullopt;
    const int x = extentOnDisplay(scrollStart_, end) + CharWidth() + ScalePixels(2);
    return RECT{x, textTop(), x + buttonSize(), textTop() + buttonSize()};
}

void TextLineWindow::invalidateButton() {
    if (!window_) return;
    if (std::optional<RECT> r = buttonRect(line_.currentSlot())) InvalidateRect(window_, &*r, FALSE);
}

// --- painting ---------------------------------------------------------------

void TextLineWindow::placeCaretNow() {
    // The caret is the focus window's: another one's is left where it is.
    if (!window_ || line_.currentSlot() < 0 || GetFocus() != window_) return;
    const int x = extentOnDisplay(scrollStart_, line_.caret()) + CharWidth() - ScalePixels(1);
    SetCaretPos(x, textTop());
}

void TextLineWindow::paint(HDC dc) {
    // The highlight uses fixed colours, so it is dropped here to show the slot in the colours
    // being chosen.
    if (line_.mode() == CallLine::Mode::Recolour) line_.setWholeSlot(false);
    const bool ownsCaret = GetFocus() == window_;
    // HideCaret calls add up, so this one needs the matching ShowCaret at the end. A return in
    // between would leave the caret hidden.
    if (ownsCaret) HideCaret(window_);
    RECT client{};
    GetClientRect(window_, &client);
    HBRUSH background = CheckedCreateSolidBrush(owner_.config().colour(kBackgroundColour));
    FillRect(dc, &client, background);
    CheckedDeleteObject(background);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, owner_.config().colour(kTextColour));

    const int cur = line_.currentSlot();
    if (cur < 0) reportInternalError(kSource, kLineNoCurrentSlot);
    const int scroll = scrollFor(dc);
    if (scroll != scrollStart_) setScrollStart(scroll);  // and paint all again

    const std::string& text = line_.text();
    int x = CharWidth();
    auto draw = [&](int from, int to) {
        if (to <= from) return;
        CheckedTextOut(dc, x, textTop(), text.c_str() + from, to - from);
        x += extent(dc, from, to);
    };
    // The line is drawn in three runs: before the current slot, the slot itself, and the rest. The
    // lower bounds keep the runs in order, and draw carries x from one to the next.
    const int slotStart = std::max(line_.start(cur), scrollStart_);
    const int slotEnd = std::max(line_.slotEnd(cur), slotStart);
    draw(scrollStart_, slotStart);
    if (line_.wholeSlot()) {
        SetBkMode(dc, OPAQUE);
        CheckedSetBkColor(dc, kHighlightBackground);
        SetTextColor(dc, kHighlightText);
        draw(slotStart, slotEnd);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, owner_.config().colour(kTextColour));
    } else {
        draw(slotStart, slotEnd);
    }
    draw(slotEnd, line_.length());

    if (ownsCaret) SetCaretPos(extent(dc, scrollStart_, line_.caret()) + CharWidth() - ScalePixels(1), textTop());

    HDC memory = CheckedCreateCompatibleDC(dc);
    // Keeps the bitmap the memory context came with. It is selected back before the context is
    // deleted, because a bitmap still selected into a context cannot be deleted.
    HGDIOBJ before = HGDIOBJ();
    for (int k = 1; k < line_.slotCount(); ++k) {
        if (!line_.hasPad(k) || line_.slotEnd(k) < scrollStart_) continue;
        HBITMAP bitmap = bitmaps_->combo;
        // A temporary pad exists only on the current slot and shows "SLOT". A current slot with a
        // lasting pad shows "COMBOD" while pressed; other padded slots show "COMBO".
        if (k == cur && line_.hasTemporaryPad())
            bitmap = bitmaps_->slot;
        else if (k == cur && !buttonUp_)
            bitmap = bitmaps_->comboDown;
        HGDIOBJ old = CheckedSelectObject(memory, bitmap);
        if (!before) before = old;
        const int bx = extent(dc, scrollStart_, line_.slotEnd(k)) + CharWidth() + ScalePixels(2);
        CheckedBitBlt(dc, bx, textTop(), buttonSize(), buttonSize(), memory, 0, 0, SRCCOPY);
    }
    if (before) CheckedSelectObject(memory, before);
    CheckedDeleteDC(memory);
    if (ownsCaret) ShowCaret(window_);
}

// --- messages ---------------------------------------------------------------

LRESULT CALLBACK TextLineWindow::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETFOCUS && !AppWindow::fromWindow(hwnd)) reportInternalError(kSource, kLineNoObjectOnFocus);
    return AppWindow::procedure(hwnd, message, wParam, lParam);
}

LRESULT TextLineWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        SetFocus(window_);
        return 0;
    case WM_DESTROY:
        // Set before the dialog and the list go, so that dialogClosed and closeList do not give
        // the focus back to a window being destroyed. The dialog closes the list in its own
        // clean-up, and the call after it covers a list open without a dialog.
        destroying_ = true;
        if (dialog_) DestroyWindow(dialog_->window());
        closeList();
        return AppWindow::handle(message, wParam, lParam);
    case WM_SETFOCUS:
        CreateCaret(window_, HBITMAP(), ScalePixels(kCaretWidth), ScalePixels(kCaretHeight));
        placeCaretNow();
        ShowCaret(window_);
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        return 0;
    case WM_KEYDOWN:
        return onKey(wParam, lParam);
    case WM_CHAR:
        onChar(wParam);
        return 0;
    case WM_SYSKEYDOWN:
        return onSysKey(wParam, lParam);
    case WM_LBUTTONDOWN:
        // The casts keep the sign: during capture the pointer may be left of or above the window,
        // and 0xFFFB has to read as -5, not 65531.
        onButtonDown(static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam)));
        repaint();
        return 0;
    case WM_LBUTTONUP:
        onButtonUp(static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam)));
        repaint();
        return 0;
    case WM_LBUTTONDBLCLK:
        onDoubleClick();
        repaint();
        return 0;
    case WM_MOUSEMOVE:
        if (capturing_)
            onCapturedMove(static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam)));
        return AppWindow::handle(message, wParam, lParam);
    case WM_CANCELMODE:
        // A box opening while the button is held: the press is forgotten.
        if (capturing_) {
            capturing_ = false;
            ReleaseCapture();
        }
        if (!buttonUp_) {
            buttonUp_ = true;
            invalidateButton();
        }
        return 0;
    case kCloseList:
        closeList();
        return 0;
    default:
        return AppWindow::handle(message, wParam, lParam);
    }
}

LRESULT TextLineWindow::onKey(WPARAM key, LPARAM lParam) {
    // While the dialog edits the alternatives, the slot it works on stays put.
    if (dialog_) return 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int cur = line_.currentSlot();
    const int last = line_.slotCount() - 1;
    const Snapshot before = snapshot();
    switch (key) {
    case VK_DELETE: line_.deleteForward(); break;
    case VK_BACK: line_.deleteBack(); break;
    case VK_TAB:
        if (shift) {
            if (cur > 0) line_.selectSlot(cur - 1);
        } else if (cur < last) {
            line_.selectSlot(cur + 1);
        } else if (editing()) {
            // Tab on the last slot adds a parameter in Edit mode; in the other modes it stays
            // where it is.
            line_.appendArgument();
        }
        break;
    // Returns at once, so nothing of this object is used after the owner has acted on Enter or
    // Escape.
    case VK_RETURN: owner_.lineOk(); return 0;
    case VK_ESCAPE: owner_.lineCancel(); return 0;
    case VK_END:
        if (control)
            line_.selectSlot(last);
        else
            line_.moveEnd();
        break;
    case VK_HOME:
        // Ctrl+Home goes to the first parameter, slot 1, and falls back to the function's name
        // when there are no parameters.
        if (control)
            line_.selectSlot(last > 0 ? 1 : 0);
        else
            line_.moveHome();
        break;
    case VK_LEFT:
        if (control)
            line_.wordLeft();
        else
            line_.moveLeft();
        break;
    case VK_RIGHT:
        if (control)
            line_.wordRight();
        else
            line_.moveRight();
        break;
    default: return defaultHandling(WM_KEYDOWN, key, lParam);
    }
    changed(before);
    repaint();
    return 0;
}

void TextLineWindow::onChar(WPARAM code) {
    if (dialog_ || code < 32 || code > 126) return;
    const Snapshot before = snapshot();
    // Taken before the insertion, which moves the caret. A whole selected slot is replaced from
    // its start, so the redraw must begin there. For a plain insertion it begins at the caret.
    const int changeAt = line_.wholeSlot() ? line_.start(line_.currentSlot()) : line_.caret();
    if (!line_.insertChar(static_cast<char>(code))) return;
    changed(before);
    invalidateFrom(changeAt, before.scroll);
    placeCaretNow();
}

LRESULT TextLineWindow::onSysKey(WPARAM key, LPARAM lParam) {
    // Bit 29 tells that Alt is held. WM_SYSKEYDOWN also comes without it when no window has the
    // focus, and such keys get the default handling.
    if (!(lParam & kAltContext)) return defaultHandling(WM_SYSKEYDOWN, key, lParam);
    // Stands before the dialog_ test so that Alt+Up and Alt+Down can close an open dialog. The
    // list's closing keys and double clicks arrive here as well, as a posted Alt+Down.
    if (key == VK_UP || key == VK_DOWN) {
        toggleAlternatives();
        return 0;
    }
    if (dialog_) return 0;
    if (key >= 'A' && key <= 'Z' && owner_.lineAccelerator(static_cast<char>(key))) return 0;
    return defaultHandling(WM_SYSKEYDOWN, key, lParam);
}

// --- the mouse --------------------------------------------------------------

int TextLineWindow::indexAt(int x) const {
    // Left of the text's margin there is no character, hence -1. Elsewhere the count of characters
    // that fit is added to the scroll: with a view from 10 and 3 fitting, the index is 13.
    if (x < CharWidth()) return -1;
    DisplayContext ic;
    const int from = std::min(scrollStart_, line_.length());
    const int remaining = line_.length() - from;
    if (remaining <= 0) return line_.length();
    const int n = CharsThatFit(ic.get(), line_.text().c_str() + from, remaining, x - CharWidth());
    return from + std::max(n, 0);
}

// Slot starts rise, so the last one not beyond the index wins. With starts 0, 8 and 15, index 10
// is in slot 1 and index 20 in slot 2; an index before the first start gives -1.
int TextLineWindow::slotAt(int index) const {
    int hit = -1;
    for (int k = 0; k < line_.slotCount(); ++k)
        if (line_.start(k) <= index) hit = k;
    return hit;
}

bool TextLineWindow::onButton(int slot, int x, int y) const {
    std::optional<RECT> r = buttonRect(slot);
    return r && x >= r->left && x < r->right && y > r->top && y < r->bottom;
}

bool TextLineWindow::hasAlternatives(int slot) {
    const ArgumentEntry* arg = slot >= 1 ? description().argument(slot) : nullptr;
    return arg && arg->alternativeCount() > 0;
}

void TextLineWindow::onButtonDown(int x, int y) {
    const Snapshot before = snapshot();
    switch (line_.mode()) {
    case CallLine::Mode::Recolour:
        recolour();
        break;
    case CallLine::Mode::Build:
    case CallLine::Mode::Edit: {
        bool onlyPosition = false;
        if (line_.mode() == CallLine::Mode::Build && list_) {
            // The click that dismisses the list does nothing else.
            closeList();
            break;
        }
        if (line_.mode() == CallLine::Mode::Edit && dialog_) {
            // Sent, not posted: the dialog is gone and dialog_ cleared before the click is looked
            // at. onlyPosition then keeps the same click from pressing the button of a slot with
            // alternatives, except where the pad is temporary.
            SendMessage(dialog_->window(), WM_CLOSE, 0, 0);
            buttonUp_ = true;
            onlyPosition = true;
        }
        SetFocus(window_);
        const int index = indexAt(x);
        // Text in front of slot 0 belongs to no slot, so a click there selects nothing.
        if (index < 0 || index < line_.start(0)) break;
        const int slot = slotAt(index);
        const bool temporary = slot == line_.currentSlot() && line_.hasTemporaryPad();
        const bool testButton = temporary || (!onlyPosition && hasAlternatives(slot));
        if (testButton && onButton(slot, x, y)) {
            // Only the press is recorded here; onButtonUp opens the list or the dialog. Capture
            // brings the release to this window even when the pointer has left it.
            buttonUp_ = false;
            line_.setWholeSlot(true);
            invalidateButton();
            line_.selectSlot(slot);
            capturing_ = true;
            SetCapture(window_);
            break;
        }
        // On a pad or a separator; an empty slot is reached on its separator.
        if (index >= line_.slotEnd(slot) && line_.slotEnd(slot) > line_.start(slot)) break;
        if (slot != line_.currentSlot())
            line_.selectSlot(slot);
        else
            line_.placeCaret(index);
        break;
    }
    default:
        reportInternalError(kSource, kLineUnexpectedMode);
    }
    changed(before);
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void TextLineWindow::onCapturedMove(int x, int y) {
    // The button shows pressed only while the pointer is over it.
    const bool over = onButton(line_.currentSlot(), x, y);
    // Equal means the picture already agrees with the pointer: over the button and pressed, or off
    // it and up. Only a crossing of the edge redraws.
    if (over == !buttonUp_) return;
    buttonUp_ = !over;
    invalidateButton();
}

void TextLineWindow::onButtonUp(int x, int y) {
    const bool wasCapturing = capturing_;
    if (capturing_) {
        capturing_ = false;
        ReleaseCapture();
    }
    // Without a press there is nothing to open. Dragging off the button set buttonUp_ in
    // onCapturedMove, so letting go outside ends here as well.
    if (buttonUp_) return;
    if (list_) {
        closeList();
        return;
    }
    buttonUp_ = true;
    invalidateButton();
    if (wasCapturing && !onButton(line_.currentSlot(), x, y)) return;
    if (line_.mode() == CallLine::Mode::Build)
        openList();
    else if (editing())
        openDialog();
}

void TextLineWindow::onDoubleClick() {
    if (line_.currentSlot() < 0) return;
    // In Build mode the function's name is not a value to replace, so a double click does not
    // select it whole.
    if (line_.currentSlot() == 0 && line_.mode() == CallLine::Mode::Build) return;
    line_.placeCaret(line_.slotEnd(line_.currentSlot()));
    line_.setWholeSlot(true);
}

void TextLineWindow::recolour() {
    COLORREF text = 0, background = 0;
    owner_.offeredColours(text, background);
    if (text == background && owner_.catalog().show(messageOwner(), kModule, kMsgSameColours) != 1) return;
    Config& config = owner_.config();
    // Colours are numbered from 1 and the array from 0, so colour 9 is at index 8 and colour 10 at
    // index 9.
    config.colours[kTextColour - 1] = text;
    config.colours[kBackgroundColour - 1] = background;
    InvalidateRect(window_, nullptr, FALSE);
}

// --- alternatives -----------------------------------------------------------

void TextLineWindow::toggleAlternatives() {
    const int cur = line_.currentSlot();
    switch (line_.mode()) {
    case CallLine::Mode::Build:
        if (list_) {
            closeList();
            return;
        }
        if (hasAlternatives(cur)) {
            openList();
            repaint();
        }
        return;
    case CallLine::Mode::Edit:
        // Unlike Build mode, no alternatives are needed: the dialog is also how a parameter gets
        // its first one.
        if (cur < 1) return;
        if (dialog_) {
            CheckedPostMessage(dialog_->window(), WM_CLOSE, 0, 0);
            buttonUp_ = true;
        } else {
            invalidateButton();
            openDialog();
        }
        return;
    default:
        return;
    }
}

void TextLineWindow::openList() { openListFor(line_.currentSlot()); }

void TextLineWindow::openListFor(int argument) {
    if (list_ || !window_ || argument < 1) return;
    const ArgumentEntry* arg = description().argument(argument);
    if (!arg) return;
    std::vector<Alternative> alternatives = arg->alternatives();
    // Item indices travel in 16 bits; a parameter offers no more than that.
    if (alternatives.size() > AlternativesList::kMaxItems) alternatives.resize(AlternativesList::kMaxItems);
    std::optional<RECT> button = buttonRect(argument);
    // Without a visible button the list lines up with the right edge of the window.
    const int buttonRight = button ? button->right : clientWidth();
    const RECT place = AlternativesList::placement(*this, buttonRight, alternatives);
    // The callback holds this window, so the list must not outlive it; WM_DESTROY closes the list
    // for that reason.
    list_ = new AlternativesList(*this, place.left, place.top, place.right - place.left, place.bottom - place.top, editing(),
                           std::move(alternatives),
                           [this](const std::string& value, const std::string& text) { listChoice(value, text); });
    if (line_.mode() == CallLine::Mode::Build) {
        // Shows what the slot already holds: "A|C" selects the entries A and C and clears the
        // others.
        list_->preselect(choice_text::splitJoined(line_.slotText(argument)));
        owner_.offerTip(8, list_->listBox());
    }
}

void TextLineWindow::closeList() {
    if (!list_) return;
    HWND holder = list_->window();
    // Cleared before the window is destroyed, so a nested closeList returns at once and listGone
    // finds nothing to do.
    list_ = nullptr;
    buttonUp_ = true;
    CheckedDestroyWindow(holder);
    // An open dialog deals with the focus itself, so the line takes it back only when there is
    // none.
    if (!destroying_ && window_ && !dialog_) SetFocus(window_);
}

// Matters when the list's window goes by some way other than closeList. The comparison keeps an
// old list from clearing the pointer to a newer one.
void TextLineWindow::listGone(AlternativesList* list) {
    if (list_ != list) return;
    list_ = nullptr;
    buttonUp_ = true;
}

void TextLineWindow::listChoice(const std::string& value, const std::string& text) {
    if (editing()) {
        if (dialog_) dialog_->showChoice(value, text);
        return;
    }
    const Snapshot before = snapshot();
    // When the slot refuses the text it keeps its old value, so the list is selected again from
    // the slot and the two agree.
    if (!line_.replaceSlot(value) && list_)
        list_->preselect(choice_text::splitJoined(line_.slotText(line_.currentSlot())));
    changed(before);
    repaint();
}

void TextLineWindow::openDialog() {
    if (dialog_ || !editing() || line_.currentSlot() < 1) return;
    AlternativesDialog::open(*this);
}

void TextLineWindow::alternativesEdited() {
    alternativesChanged_ = true;
    const int cur = line_.currentSlot();
    if (cur < 1) return;
    // The current slot's pad was laid for a slot with (or without)
    // alternatives; when that changed, the line is laid out again from the
    // names as they stand, so no pad space is taken for part of a name.
    const bool offers = hasAlternatives(cur);
    // A temporary pad marks a slot laid out without alternatives. Offers with a temporary pad
    // means the first one was added; no offers without one means the last is gone. Both need a new
    // layout, while unequal values mean the pad still suits the slot.
    if (offers != line_.hasTemporaryPad()) return;
    // The first slot in view is remembered by number, because the rebuild gives the slots new
    // character positions.
    int scrollSlot = 0;
    for (int k = 0; k < line_.slotCount(); ++k)
        if (line_.start(k) == scrollStart_) scrollSlot = k;
    FunctionDescription& d = owner_.lineDescription();
    // Names typed since the last layout exist only in the line, so they go into the description
    // before build reads it.
    line_.writeNames(d);
    if (!offers) {
        // The slot lost its alternatives: the spaces of its old pad are no part of its name.
        std::string name = line_.slotText(cur);
        const std::size_t pad = static_cast<std::size_t>(line_.padWidth());
        // The name is cut only if its last pad-width characters are all spaces. With a pad of 7,
        // "size" followed by 7 spaces has 11 characters and shrinks to 4.
        if (name.size() >= pad && name.find_first_not_of(' ', name.size() - pad) == std::string::npos)
            name.resize(name.size() - pad);
        d.setArgumentName(cur, std::move(name));
    }
    line_.build(d, CallLine::Mode::Edit);
    line_.selectSlot(cur);
    // The smaller slot number keeps the view from starting beyond the current slot.
    scrollStart_ = line_.start(std::min(scrollSlot, cur));
}

void TextLineWindow::dialogOpened(AlternativesDialog* dialog) { dialog_ = dialog; }

void TextLineWindow::dialogClosed(AlternativesDialog* dialog) {
    if (dialog_ != dialog) return;
    dialog_ = nullptr;
    buttonUp_ = true;
    if (destroying_ || !window_) return;
    SetFocus(window_);
    // The snapshot is taken just now, so the owner hears of it only if scrolling the current slot
    // into view moves the line.
    changed(snapshot());
    InvalidateRect(window_, nullptr, FALSE);
}
