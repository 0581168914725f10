/*
 * Runs a one-line text field from its window messages. Typing, pasting, cutting and deleting all
 * end in replaceSelection, which applies case, length and width rules, stores the text and calls
 * changed to repaint, scroll and notify the parent. Navigation keys and the mouse go through
 * moveCaret, and both routes finish in scrollToCaret and placeCaret. The selection is the range
 * between anchor_ and caret_, in either order, and is empty when they are equal. Measuring and
 * painting both take their characters from shown, so positions agree with the screen even when a
 * password is masked.
 */
#include "edit_control.h"

#include "../kernel/memory.h"
#include "../user/clipboard_calls.h"

#include "../dialogs/dialog_calls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace platform::controls {

namespace {
// Used when EM_LIMITTEXT is sent with 0; limit_ starts at the same value.
constexpr std::size_t kDefaultLimit = 30000;
constexpr int kMargin = 1;

// The cast matters: isalnum is undefined for negative values, which a plain char above 127 can be.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
}  // namespace

// hwnd_ is set before the body because convertCase reads the window style through it. A line break
// in the initial text becomes a space, so the field holds one line from the start.
EditControl::EditControl(HWND hwnd, const CREATESTRUCT& cs) : hwnd_(hwnd) {
    if (cs.lpszName) text_ = convertCase(cs.lpszName);
    for (char& c : text_)
        if (c == '\r' || c == '\n') c = ' ';
}

LRESULT CALLBACK EditControl::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return controlProc<EditControl>(hwnd, message, wParam, lParam);
}

DWORD EditControl::style() const { return static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE)); }

// Works byte by byte, so the length never changes and indices into the text stay valid. Uppercase
// wins when both style bits are set.
std::string EditControl::convertCase(std::string text) const {
    DWORD s = static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE));
    if (s & ES_UPPERCASE)
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (s & ES_LOWERCASE)
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gives the characters as they appear on screen for the range from..to. The end is clamped and an
// empty or reversed range gives an empty string, so substr is never called with a start past the
// end. Only the display is masked: text_ keeps the real characters.
std::string EditControl::shown(std::size_t from, std::size_t to) const {
    to = std::min(to, text_.size());
    if (from >= to) return std::string();
    if (style() & ES_PASSWORD) return std::string(to - from, passwordChar_);
    return text_.substr(from, to - from);
}

// Measures in pixels with the control's own font, since a DC from GetDC does not have it selected.
// The old font goes back before the DC is released. An empty range returns 0 without taking a DC.
int EditControl::widthOf(std::size_t from, std::size_t to) const {
    std::string s = shown(from, to);
    if (s.empty()) return 0;
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, controlFont(font_));
    int w = LOWORD(GetTextExtent(dc, s.c_str(), static_cast<int>(s.size())));
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return w;
}

// The margin is taken off the left and right only. Painting, caret placement and hit testing all
// start from this rectangle and must keep doing so to stay aligned.
RECT EditControl::textArea() const {
    RECT r;
    GetClientRect(hwnd_, &r);
    InflateRect(&r, -kMargin, 0);
    return r;
}

// Turns a client x into the nearest gap between characters. With gaps at 0, 6 and 12 pixels, rel 8
// is 4 from the right gap and 2 from the left, so index 1 is returned; rel 10 gives 2, and the tie
// at 9 goes left. Past the end of the text the result is its length.
std::size_t EditControl::hitIndex(int x) const {
    RECT area = textArea();
    int rel = x - area.left;
    // Left of the text area the answer is one character before the first visible one, so dragging
    // out to the left scrolls the field a step at a time.
    if (rel <= 0) return firstVisible_ > 0 && x < area.left ? firstVisible_ - 1 : firstVisible_;
    std::size_t best = firstVisible_;
    int prev = 0;
    for (std::size_t i = firstVisible_ + 1; i <= text_.size(); ++i) {
        int w = widthOf(firstVisible_, i);
        if (w >= rel) return (w - rel < rel - prev) ? i : i - 1;
        prev = w;
        best = i;
    }
    return best;
}

// Uses the same vertical centring as paint. Without the focus the field has no caret of its own to
// move.
void EditControl::placeCaret() {
    if (!focused_) return;
    RECT area = textArea();
    int lineHeight = fontLineHeight(font_);
    int y = std::max(0, (area.bottom - area.top - lineHeight) / 2);
    int x = area.left + widthOf(firstVisible_, caret_);
    SetCaretPos(x, y);
}

// Changes firstVisible_ only when the caret has left the visible part, then places the caret in
// either case. With firstVisible_ 12 and the caret at 10, the new start is 6.
void EditControl::scrollToCaret() {
    RECT area = textArea();
    int width = area.right - area.left;
    std::size_t before = firstVisible_;
    if (caret_ < firstVisible_) {
        // Going left shows some text before the caret too.
        firstVisible_ = caret_ > 4 ? caret_ - 4 : 0;
    } else if (widthOf(firstVisible_, caret_) > width - 1) {
        // The first start from which the caret sits two thirds in; widths only grow leftwards.
        std::size_t lo = firstVisible_, hi = caret_;
        // Binary search for the smallest start that fits. With 6-pixel characters, a width of 90
        // and the caret at 40, the target is 60 pixels, so the start becomes 30.
        while (lo < hi) {
            std::size_t mid = lo + (hi - lo) / 2;
            if (widthOf(mid, caret_) > width * 2 / 3) lo = mid + 1;
            else hi = mid;
        }
        firstVisible_ = lo;
    }
    // The text may have become shorter since the last scroll, so the start is held within it.
    if (firstVisible_ > text_.size()) firstVisible_ = text_.size();
    if (before != firstVisible_) InvalidateRect(hwnd_, nullptr, TRUE);
    placeCaret();
}

// Positions past the end are clamped, so callers may pass caret_ + 1 freely. Without extend the
// anchor follows and the selection collapses.
void EditControl::moveCaret(std::size_t to, bool extend) {
    to = std::min(to, text_.size());
    // Read before the caret moves: a selection that collapses needs a repaint too, to take its
    // highlight away.
    bool hadSelection = caret_ != anchor_;
    caret_ = to;
    if (!extend) anchor_ = to;
    if (hadSelection || caret_ != anchor_) InvalidateRect(hwnd_, nullptr, FALSE);
    scrollToCaret();
}

// Runs after text_ and the caret have their new values, so a parent that queries the field from
// its notification handler gets the new state.
void EditControl::changed(bool byUser) {
    (void)byUser;
    modified_ = true;
    InvalidateRect(hwnd_, nullptr, TRUE);
    scrollToCaret();
    notifyParent(hwnd_, EN_UPDATE);
    notifyParent(hwnd_, EN_CHANGE);
}

// Every edit except undo and WM_SETTEXT passes through here. With byUser false the read-only style
// and the field width are not checked, but the length limit still holds. An empty text deletes the
// selection.
bool EditControl::replaceSelection(std::string text, bool byUser) {
    if (byUser && (style() & ES_READONLY)) return false;
    text = convertCase(std::move(text));
    std::size_t start = selStart(), end = selEnd();
    // Room is what the limit leaves once the selected text is gone: limit 10, length 8 and 3
    // selected give 10 - 5 = 5. The comparison comes first because the subtraction is unsigned and
    // would wrap when the remaining text already exceeds the limit.
    std::size_t room = limit_ > text_.size() - (end - start) ? limit_ - (text_.size() - (end - start)) : 0;
    bool cut = false;
    if (text.size() > room) {
        text.resize(room);
        cut = true;
    }
    if (!(style() & ES_AUTOHSCROLL) && byUser) {
        // Without scrolling, what does not fit in the field is refused.
        std::string after = text_.substr(0, start) + text + text_.substr(end);
        std::string saved = text_;
        // The candidate text is swapped in just long enough for widthOf to measure it, then
        // swapped back, so no notification or repaint sees it.
        text_.swap(after);
        std::size_t firstSaved = firstVisible_;
        firstVisible_ = 0;
        RECT area = textArea();
        bool fits = widthOf(0, text_.size()) <= area.right - area.left - 1;
        text_.swap(after);
        firstVisible_ = firstSaved;
        // Drops characters from the end of the new text until the whole fits, so a long paste
        // keeps as much of its beginning as there is room for.
        while (!fits && !text.empty()) {
            text.pop_back();
            cut = true;
            std::string tryText = text_.substr(0, start) + text + text_.substr(end);
            text_.swap(tryText);
            firstVisible_ = 0;
            fits = widthOf(0, text_.size()) <= area.right - area.left - 1;
            text_.swap(tryText);
            firstVisible_ = firstSaved;
        }
        if (!fits) text.clear();
    }
    // Nothing to insert and nothing selected means no change, so the undo text and modified_ are
    // left alone. An empty text with a selection goes on and deletes it.
    if (text.empty() && start == end) {
        if (cut) {
            MessageBeep(0);
            notifyParent(hwnd_, EN_MAXTEXT);
        }
        return false;
    }
    // One step of undo: the whole text as it was before this edit.
    undoText_ = text_;
    text_.replace(start, end - start, text);
    caret_ = anchor_ = start + text.size();
    changed(byUser);
    if (cut) notifyParent(hwnd_, EN_MAXTEXT);
    return true;
}

void EditControl::copy() {
    // A masked field does not put its real text on the clipboard.
    if (caret_ == anchor_ || (style() & ES_PASSWORD)) return;
    std::string s = text_.substr(selStart(), selEnd() - selStart());
    if (!OpenClipboard(hwnd_)) return;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(s.size() + 1));
    if (block) {
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, s.c_str(), s.size() + 1);
            GlobalUnlock(block);
            // The clipboard owns the block from here on, so it is freed only on the path where
            // locking failed.
            SetClipboardData(CF_TEXT, block);
        } else {
            GlobalFree(block);
        }
    }
    CloseClipboard();
}

void EditControl::paste() {
    if (!OpenClipboard(hwnd_)) return;
    std::string s;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            DWORD size = GlobalSize(block);
            // The search for the terminator is bounded by the block's size, so a block without one
            // is not read past its end.
            std::size_t n = strnlen(p, size);
            s.assign(p, n);
            GlobalUnlock(block);
        }
    }
    // The text has been copied into s by now, so the clipboard can be closed before the edit
    // notifies the parent.
    CloseClipboard();
    // One line only: the paste stops at the first line break.
    std::size_t cut = s.find_first_of("\r\n");
    if (cut != std::string::npos) s.resize(cut);
    if (!s.empty()) replaceSelection(s, true);
}

void EditControl::cut() {
    if (caret_ == anchor_ || (style() & ES_READONLY)) return;
    // The copy must come first, as the next call removes the selection it reads.
    copy();
    replaceSelection(std::string(), true);
}

// Swaps the two texts instead of restoring one, so a second undo brings the edit back. Caret and
// scroll are reset because the old positions may lie past the end of the swapped-in text.
void EditControl::undo() {
    if (style() & ES_READONLY) return;
    std::swap(text_, undoText_);
    caret_ = anchor_ = text_.size();
    firstVisible_ = 0;
    changed(true);
}

void EditControl::keyDown(WPARAM key) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_LEFT:
        if (control) {
            // Steps back over separators, then over the word, to stop at the word's start: in "one
            // two" the caret goes from 7 to 4 and then to 0.
            std::size_t i = caret_;
            while (i > 0 && !isWordChar(text_[i - 1])) --i;
            while (i > 0 && isWordChar(text_[i - 1])) --i;
            moveCaret(i, shift);
        } else if (!shift && caret_ != anchor_) {
            // A plain arrow key with a selection only collapses it to the edge on that side; the
            // caret takes no further step.
            moveCaret(selStart(), false);
        } else {
            moveCaret(caret_ > 0 ? caret_ - 1 : 0, shift);
        }
        break;
    case VK_RIGHT:
        if (control) {
            // Skips the rest of the word and then the separators, so it lands on the next word's
            // start: from 0 to 4 in "one two".
            std::size_t i = caret_;
            while (i < text_.size() && isWordChar(text_[i])) ++i;
            while (i < text_.size() && !isWordChar(text_[i])) ++i;
            moveCaret(i, shift);
        } else if (!shift && caret_ != anchor_) {
            moveCaret(selEnd(), false);
        } else {
            moveCaret(caret_ + 1, shift);
        }
        break;
    case VK_HOME: moveCaret(0, shift); break;
    case VK_END: moveCaret(text_.size(), shift); break;
    case VK_DELETE:
        if (shift) {
            cut();
        } else if (!(style() & ES_READONLY)) {
            if (caret_ == anchor_) {
                if (caret_ >= text_.size()) break;
                // With nothing selected, the next character is made the selection, so that
                // deleting it takes the same path as deleting a range. Backspace does the same
                // with the previous one.
                anchor_ = caret_ + 1;
            }
            replaceSelection(std::string(), true);
        }
        break;
    case VK_INSERT:
        if (shift) paste();
        else if (control) copy();
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_F4:
        // The field of a combo box leaves these to the box.
        if (HWND parent = GetParent(hwnd_)) {
            // A class name too long for the buffer is cut short and cannot equal the one compared
            // with.
            char cls[16] = {};
            GetClassName(parent, cls, sizeof cls);
            if (strcasecmp(cls, "COMBOBOX") == 0) SendMessage(parent, WM_KEYDOWN, key, 0);
        }
        break;
    default: break;
    }
}

void EditControl::character(char c) {
    switch (c) {
    case 3: copy(); return;           // Ctrl+C
    case 22: paste(); return;         // Ctrl+V
    case 24: cut(); return;           // Ctrl+X
    case 26: undo(); return;          // Ctrl+Z
    case '\b':
        if (style() & ES_READONLY) return;
        if (caret_ == anchor_) {
            if (caret_ == 0) return;
            anchor_ = caret_ - 1;
        }
        replaceSelection(std::string(), true);
        return;
    default: break;
    }
    // Other control codes, such as Tab and Enter, are not text. The cast keeps characters above
    // 127, which would be negative in a signed char.
    if (static_cast<unsigned char>(c) < 32) return;
    if (style() & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    if (!replaceSelection(std::string(1, c), true)) MessageBeep(0);
}

LRESULT EditControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFONT:
        font_ = HFONT(HGDIOBJ(static_cast<WORD>(wParam)));
        // The caret's height comes from the font, so a focused field makes a new one. A new caret
        // starts hidden and has to be shown.
        if (focused_) {
            CreateCaret(hwnd_, HBITMAP(), 1, fontLineHeight(font_));
            placeCaret();
            ShowCaret(hwnd_);
        }
        if (lParam) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return font_.value;
    case WM_SETTEXT: {
        std::string s = lParam ? reinterpret_cast<const char*>(lParam) : "";
        for (char& c : s)
            if (c == '\r' || c == '\n') c = ' ';
        // The length limit is not applied to text set by the program.
        text_ = convertCase(std::move(s));
        caret_ = anchor_ = 0;
        firstVisible_ = 0;
        undoText_.clear();
        modified_ = false;
        InvalidateRect(hwnd_, nullptr, TRUE);
        placeCaret();
        // Sent directly, since changed would mark the field as modified by the user.
        notifyParent(hwnd_, EN_UPDATE);
        notifyParent(hwnd_, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam) return 0;
        auto* buffer = reinterpret_cast<char*>(lParam);
        // wParam counts the terminator: with 5 characters and wParam 4, three are copied and 3 is
        // returned. The test above keeps wParam - 1 from wrapping at 0.
        std::size_t n = std::min(text_.size(), static_cast<std::size_t>(wParam - 1));
        std::memcpy(buffer, text_.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_.size());
    case WM_SETFOCUS:
        // Set before placeCaret, which does nothing while this is false.
        focused_ = true;
        CreateCaret(hwnd_, HBITMAP(), 1, fontLineHeight(font_));
        placeCaret();
        ShowCaret(hwnd_);
        InvalidateRect(hwnd_, nullptr, FALSE);
        notifyParent(hwnd_, EN_SETFOCUS);
        dialogs::controlFocused(hwnd_);
        return 0;
    case WM_KILLFOCUS:
        focused_ = false;
        // Losing the focus in mid-drag ends the drag, and the capture is released only if this
        // window still holds it.
        dragging_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        HideCaret(hwnd_);
        DestroyCaret();
        InvalidateRect(hwnd_, nullptr, FALSE);
        notifyParent(hwnd_, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN: keyDown(wParam); return 0;
    case WM_CHAR: character(static_cast<char>(wParam)); return 0;
    case WM_LBUTTONDOWN: {
        // Signed, because x can be negative when the mouse is left of the window.
        int x = static_cast<short>(LOWORD(static_cast<DWORD>(lParam)));
        // The focus is taken first, so that the caret exists when moveCaret places it.
        if (!focused_) SetFocus(hwnd_);
        moveCaret(hitIndex(x), (wParam & MK_SHIFT) != 0);
        SetCapture(hwnd_);
        dragging_ = true;
        return 0;
    }
    case WM_MOUSEMOVE:
        if (dragging_) moveCaret(hitIndex(static_cast<short>(LOWORD(static_cast<DWORD>(lParam)))), true);
        return 0;
    case WM_LBUTTONUP:
        if (dragging_) {
            dragging_ = false;
            if (GetCapture() == hwnd_) ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        // Widens the hit both ways over word characters: in "foo bar", a hit at 5 selects 4 to 7.
        // Between two separators both ends stay put and nothing is selected.
        std::size_t i = hitIndex(static_cast<short>(LOWORD(static_cast<DWORD>(lParam))));
        std::size_t a = i, b = i;
        while (a > 0 && isWordChar(text_[a - 1])) --a;
        while (b < text_.size() && isWordChar(text_[b])) ++b;
        anchor_ = a;
        moveCaret(b, true);
        return 0;
    }
    case WM_CUT: cut(); return 0;
    case WM_COPY: copy(); return 0;
    case WM_PASTE: paste(); return 0;
    case WM_CLEAR:
        if (caret_ != anchor_) replaceSelection(std::string(), true);
        return 0;
    case WM_UNDO:
    case EM_UNDO: undo(); return TRUE;
    case EM_CANUNDO: return undoText_ != text_;
    case EM_EMPTYUNDOBUFFER: undoText_ = text_; return 0;
    // The smaller index is in the low word, whichever way the selection was made.
    case EM_GETSEL: return MAKELONG(static_cast<WORD>(selStart()), static_cast<WORD>(selEnd()));
    case EM_SETSEL: {
        WORD start = LOWORD(static_cast<DWORD>(lParam)), end = HIWORD(static_cast<DWORD>(lParam));
        // A start of -1 drops the selection and leaves the caret where it is. An end of -1 means
        // the end of the text, so 0 and -1 select everything.
        if (start == 0xFFFF) {
            anchor_ = caret_;
        } else {
            std::size_t s = std::min<std::size_t>(start, text_.size());
            std::size_t e = end == 0xFFFF ? text_.size() : std::min<std::size_t>(end, text_.size());
            anchor_ = s;
            caret_ = e;
        }
        InvalidateRect(hwnd_, nullptr, FALSE);
        scrollToCaret();
        return TRUE;
    }
    case EM_REPLACESEL:
        replaceSelection(lParam ? reinterpret_cast<const char*>(lParam) : "", false);
        return 0;
    // Text already longer than a new limit stays; only later insertions are held to it.
    case EM_LIMITTEXT: limit_ = wParam ? wParam : kDefaultLimit; return 0;
    case EM_GETMODIFY: return modified_;
    case EM_SETMODIFY: modified_ = wParam != 0; return 0;
    case EM_GETLINECOUNT: return 1;
    case EM_LINEINDEX: return 0;
    case EM_LINELENGTH: return static_cast<LRESULT>(text_.size());
    case EM_GETLINE: {
        if (!lParam) return 0;
        auto* buffer = reinterpret_cast<char*>(lParam);
        WORD size = 0;
        // The caller puts the buffer's size in its first word, which must be read before the text
        // overwrites it. No terminator is added; the caller relies on the returned count.
        std::memcpy(&size, buffer, sizeof size);
        std::size_t n = std::min<std::size_t>(size, text_.size());
        std::memcpy(buffer, text_.data(), n);
        return static_cast<LRESULT>(n);
    }
    case EM_GETFIRSTVISIBLELINE: return 0;
    case EM_SETREADONLY: {
        DWORD s = style();
        // The style bit is the only record of this state, so the next style() call sees the
        // change.
        SetWindowLong(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(wParam ? (s | ES_READONLY) : (s & ~ES_READONLY)));
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        passwordChar_ = static_cast<char>(wParam);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
    case EM_GETRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = textArea();
        return 0;
    // paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_ENABLE: InvalidateRect(hwnd_, nullptr, TRUE); return 0;
    default: return DefWindowProc(hwnd_, message, wParam, lParam);
    }
}

void EditControl::paint(HDC dc) {
    RECT client;
    GetClientRect(hwnd_, &client);
    HGDIOBJ oldFont = SelectObject(dc, controlFont(font_));
    HBRUSH background = controlColors(hwnd_, dc, CTLCOLOR_EDIT);
    FillRect(dc, &client, background);
    // Must follow controlColors, which sets the DC's colours for the normal state.
    if (!IsWindowEnabled(hwnd_)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT area = textArea();
    int lineHeight = fontLineHeight(font_);
    int y = std::max(0, (area.bottom - area.top - lineHeight) / 2);
    SetBkMode(dc, TRANSPARENT);
    std::string visible = shown(firstVisible_, text_.size());
    TextOut(dc, area.left, y, visible.c_str(), static_cast<int>(visible.size()));
    bool showSelection = caret_ != anchor_ && (focused_ || (style() & ES_NOHIDESEL));
    if (showSelection) {
        // The highlighted part is drawn over the normal text, starting no further left than the
        // first visible character. With firstVisible_ 3 and a selection of 1 to 6, only 3 to 6 is
        // drawn; one wholly to the left is skipped.
        std::size_t s = std::max(selStart(), firstVisible_), e = selEnd();
        if (s < e) {
            int x1 = area.left + widthOf(firstVisible_, s);
            int x2 = area.left + widthOf(firstVisible_, e);
            RECT sel{x1, y, x2, y + lineHeight};
            fillColor(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            std::string part = shown(s, e);
            TextOut(dc, x1, y, part.c_str(), static_cast<int>(part.size()));
        }
    }
    SelectObject(dc, oldFont);
}

}  // namespace platform::controls
