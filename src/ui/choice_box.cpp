/*
 * Builds a pop-up with word-wrapped text beside a picture and a row of push buttons, and passes
 * the user's answer to a callback. ShowChoiceBox creates the box, sets the callback and calls
 * show(), which measures the text, fixes the height and places the buttons. One routine does both
 * measuring and painting, so the two wrap alike. Clicks and keys are turned into WM_COMMAND with a
 * button id; the answer is reported there and the box closes through posted messages. The boxes
 * share a count of live ones, which decides when the window class is unregistered, and a caption
 * for the next box.
 */
#include "choice_box.h"

#include "app_font.h"
#include "copy_bitmap.h"
#include "core/internal_error.h"
#include "mnemonic_text.h"
#include "screen_metrics.h"
#include "window_helpers.h"
#include "checked_calls.h"

#include "platform/context.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr const char* kClassName = "mchoice";
constexpr const char* kSource = "mchoice";
constexpr int kCreateLine = 97;
constexpr int kCommandLine = 39;
// The same source and line as CheckedLoadBitmap reports, so a missing picture reads alike from
// either place.
constexpr int kLoadBitmapLine = 165;
constexpr UINT kRaise = WM_USER;  // UM_RAISE
// Counts the trailing spaces as well as the letters.
constexpr std::size_t kMaxWord = 79;

// What the program keeps for all boxes: how many live, and the next caption;
// in the platform context, which the boxes' windows live in too.
struct ChoiceBoxes : platform::AreaState {
    // Raised in the constructor and lowered in the destructor; at 0 the window class is
    // unregistered.
    int live = 0;
    HeapString title;
};
ChoiceBoxes& boxes() { return platform::context().programPart<ChoiceBoxes>("ui.choice_boxes"); }

// One word of the text: its characters with the spaces after it, and
// whether it breaks the line instead.
struct Word {
    // May hold a space in the middle, where a single line break stood; such a pair is wrapped as
    // one piece.
    std::string text;
    bool lineBreak = false;
};

// Reads the word at `at`; false at the end of the text.
bool nextWord(const char* text, std::size_t& at, Word& word) {
    word = Word();
    const char* p = text + at;
    // Tested before the plain line break below, which would otherwise take the first half of the
    // end mark.
    if (!*p || (p[0] == '\n' && p[1] == '@')) return false;
    if (*p == '\n') {
        word.lineBreak = true;
        ++at;
        return true;
    }
    // Example: "one\ntwo  x" gives the word "one two  " and moves `at` by 9, to the x. The first
    // character here is neither the end nor a line break, so at least one character is consumed
    // and the caller's loop moves on.
    std::size_t i = 0;
    while (p[i] && p[i] != ' ') {
        if (p[i] == '\n') {
            // The line break is left unread, so that the next call sees it at a word's start and
            // returns it as a break or as the end of the text.
            if (p[i + 1] == '@' || p[i + 1] == ' ' || p[i + 1] == '\n' || p[i + 1] == 0) break;
            word.text += ' ';  // a line break inside a word is a space
        } else {
            word.text += p[i];
        }
        ++i;
    }
    while (p[i] == ' ') {
        word.text += ' ';
        ++i;
    }
    // The part beyond the limit is dropped, not carried over: `at` moves past the whole word.
    if (word.text.size() > kMaxWord) word.text.resize(kMaxWord);
    at += i;
    return true;
}

}  // namespace

HeapString& ChoiceBoxTitle() { return boxes().title; }

// Takes over the bitmap, which the destructor deletes. The height is provisional until show() has
// measured the text; the width is final and sets where lines wrap.
ChoiceBox::ChoiceBox(HWND parent, HBITMAP bitmap, HeapString text, const char* buttons, int width, int height)
    : WindowObject(Lifetime::EndsWithWindow), parent_(parent), bitmap_(bitmap), text_(std::move(text)),
      buttons_(DupString(buttons ? buttons : "")), width_(static_cast<std::int16_t>(width)),
      height_(static_cast<std::int16_t>(height)) {
    x_ = static_cast<std::int16_t>((ScreenWidth() - width_) / 2);
    y_ = static_cast<std::int16_t>((ScreenHeight() - height_) / 2);
    if (bitmap_) {
        BITMAP info{};
        GetObject(bitmap_, sizeof info, &info);
        bitmapWidth_ = info.bmWidth;
        bitmapHeight_ = info.bmHeight;
    }
    WNDCLASS probe;
    // Registered with the first box; a fresh platform context has lost it, so look.
    if (!GetClassInfo(GetModuleHandle(nullptr), kClassName, &probe)) RegisterAppClass(kClassName, procedure);
    ++boxes().live;

    const char* caption = boxes().title ? boxes().title.get() : "Quillery: Please respond.";
    if (!makeWindow(kClassName, caption, WS_POPUPWINDOW | WS_DLGFRAME, x_, y_, width_, height_, parent))
        reportInternalError(kSource, kCreateLine);

    buttonHeight_ = static_cast<std::int16_t>(ScaleY(8) + CharHeight());
    // Frame sizes turn the window's outer size into the client area, in which text and buttons are
    // placed.
    frameWidth_ = static_cast<std::int16_t>(2 * GetSystemMetrics(SM_CXBORDER));
    frameHeight_ = static_cast<std::int16_t>(2 * GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION));

    // Split the list in place; one trailing '|' adds no button.
    std::vector<char*> labels;
    // "Yes|No|" gives "Yes" and "No"; "A||B" gives an empty label in the middle. Labels after the
    // ninth are dropped. The pointers lead into buttons_, so that string must live as long as
    // labels_ is used.
    char* p = buttons_.get();
    while (*p && labels.size() < static_cast<std::size_t>(kMaxButtons)) {
        labels.push_back(p);
        char* bar = std::strchr(p, '|');
        if (!bar) break;
        *bar = 0;
        p = bar + 1;
    }
    count_ = static_cast<std::int16_t>(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) labels_[i + 1] = labels[i];

    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    int right = width_ - frameWidth_;
    int buttonY = height_ - buttonHeight_ - frameHeight_ - ScaleY(2);
    // Places the buttons from the right edge leftwards, so ids run against the labels: of three,
    // the rightmost gets id 1 and the first label id 3. Elsewhere count_ - id + 1 turns an id into
    // a position and back. The buttons are created hidden, and show() sets their final height in
    // the window.
    for (int position = count_, id = 1; position >= 1; --position, ++id) {
        const char* label = labels_[position];
        int labelWidth = LOWORD(GetTextExtent(ic, label, static_cast<int>(std::strlen(label))));
        int buttonWidth = labelWidth + 2 * CharWidth();
        right -= buttonWidth + ScaleX(3);
        buttonWindows_[id] = CheckedCreateWindow("BUTTON", label, WS_CHILD | BS_PUSHBUTTON, right, buttonY,
                                                 buttonWidth, buttonHeight_, window_, HMENU(static_cast<WORD>(id)),
                                                 GetModuleHandle(nullptr), nullptr);
    }
    DeleteDC(ic);
    // The highest id is the leftmost button, the same one that Enter picks in WM_CHAR.
    if (count_ > 0) SendMessage(buttonWindows_[count_], BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

ChoiceBox::~ChoiceBox() {
    if (bitmap_) DeleteObject(bitmap_);
    if (--boxes().live == 0) UnregisterAppClass(kClassName);
}

void ChoiceBox::report(int code) {
    if (callback_) callback_(callbackArgument_, code);
}

// Runs the same wrapping with or without a paint context, so a change to the layout reaches both
// the measured height and the drawn text.
void ChoiceBox::layoutAndPaint(HDC paintDC) {
    HDC dc = paintDC ? paintDC : CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (paintDC) {
        RECT client;
        GetClientRect(window_, &client);
        HBRUSH page = CreateSolidBrush(pageColour_);
        FillRect(dc, &client, page);
        DeleteObject(page);
        SetBkMode(dc, TRANSPARENT);
        if (bitmap_) CopyBitmap(dc, bitmap_, 0, 0);
    }
    int fontHeight = -PointsToPixels(dc, 10);
    HFONT normal = CreateAppFont(fontHeight, "MS Sans Serif", 0);
    HFONT bold = CreateAppFont(fontHeight, "MS Sans Serif", kFontBold);
    HGDIOBJ oldFont = SelectObject(dc, normal);
    int x = CharWidth(), y = 0;
    int rightLimit = width_ - CharWidth();
    std::size_t at = 0;
    Word word;
    while (nextWord(text_.get(), at, word)) {
        if (word.lineBreak) {
            x = CharWidth();
            y += CharHeight();
            continue;
        }
        std::string shown = word.text;
        // The mark is two characters, a backslash and a b, and is removed before measuring so that
        // it takes no room.
        bool isBold = shown.size() >= 2 && shown[0] == '\\' && shown[1] == 'b';
        if (isBold) shown.erase(0, 2);
        SelectObject(dc, isBold ? bold : normal);
        int w = LOWORD(MnemonicTextExtent(dc, shown.c_str(), static_cast<int>(shown.size())));
        // The width includes the spaces after the word. With a limit of 290, a word 50 wide at x
        // 250 would end at 300 and goes to the next line.
        if (x + w > rightLimit) {
            x = CharWidth();
            y += CharHeight();
        }
        // Lines that start above the picture's lower edge are moved to its right; lines below it
        // use the full width.
        if (y < bitmapHeight_ && x < bitmapWidth_) {
            x = bitmapWidth_ + CharWidth();
            // Moved right of the picture, the word may no longer fit.
            if (x + w > rightLimit) {
                x = CharWidth();
                y += CharHeight();
                if (y < bitmapHeight_) x = bitmapWidth_ + CharWidth();
            }
        }
        if (paintDC) DrawMnemonicText(dc, x, y, shown.c_str(), static_cast<int>(shown.size()));
        x += w;
    }
    // The fonts can be deleted only once neither is selected.
    SelectObject(dc, oldFont);
    DeleteObject(normal);
    DeleteObject(bold);
    // A paint context belongs to BeginPaint and EndPaint, so just the information context made
    // here is deleted.
    if (!paintDC) DeleteDC(dc);
    textAreaHeight_ = static_cast<std::int16_t>(std::max(y, bitmapHeight_) + CharHeight());
    height_ = static_cast<std::int16_t>(textAreaHeight_ + buttonHeight_ + frameHeight_ + ScaleY(2));
}

void ChoiceBox::show(bool takeKeyboard) {
    // Has to come first: the centring, the window size and the button row below depend on the
    // height it stores.
    layoutAndPaint(HDC());
    y_ = static_cast<std::int16_t>((ScreenHeight() - height_) / 2);
    MoveWindow(window_, x_, y_, width_, height_, FALSE);
    ShowWindow(window_, takeKeyboard ? SW_SHOWNORMAL : SW_SHOWNA);
    UpdateWindow(window_);
    // Undoes the sum that made height_, so the row starts exactly at textAreaHeight_.
    int buttonY = height_ - buttonHeight_ - frameHeight_ - ScaleY(2);
    for (int id = 1; id <= count_; ++id) {
        RECT r;
        // The rectangle is in screen coordinates, but a child is moved in its parent's, hence the
        // conversion. The horizontal place from the constructor is kept.
        GetWindowRect(buttonWindows_[id], &r);
        POINT origin{r.left, r.top};
        ScreenToClient(window_, &origin);
        MoveWindow(buttonWindows_[id], origin.x, buttonY, r.right - r.left, r.bottom - r.top, TRUE);
        ShowWindow(buttonWindows_[id], SW_SHOW);
    }
}

// Gives a button id, not a label position: with three buttons, a match on the first label returns
// 3. When two labels share a mnemonic, the left one wins.
int ChoiceBox::mnemonicButton(WPARAM virtualKey) const {
    // Only the digit and letter keys: the keypad and function keys have codes
    // that would read as letters.
    bool digit = virtualKey >= '0' && virtualKey <= '9';
    // These key codes equal the upper-case characters and the comparison below is exact, so the
    // letter after '&' must be upper case to be found.
    bool letter = virtualKey >= 'A' && virtualKey <= 'Z';
    if (!digit && !letter) return 0;
    for (int position = 1; position <= count_; ++position) {
        for (const char* p = labels_[position]; *p; ++p)
            if (p[0] == '&' && p[1] && static_cast<unsigned char>(p[1]) == virtualKey)
                return count_ - position + 1;
    }
    return 0;
}

LRESULT ChoiceBox::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        report(0);  // the box goes with its window once this returns
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = CheckedBeginPaint(window_, &ps);
        layoutAndPaint(dc);
        EndPaint(window_, &ps);
        return 0;
    }
    case WM_CLOSE:
        report(-1);
        result_ = -1;
        // Default handling destroys the window, which brings WM_DESTROY and the final code 0. The
        // box may be gone when this returns, so no member may be touched afterwards.
        return DefWindowProc(window_, message, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) PostMessage(window_, WM_CLOSE, 0, 0);
        return DefWindowProc(window_, message, wParam, lParam);
    case WM_CHAR:
        // Escape can report -1 here and again through the WM_CLOSE posted at key down, so a
        // callback must accept -1 more than once. Enter needs a button, since id 0 would be an
        // internal error.
        if (wParam == 27) report(-1);
        else if (wParam == '\r' && count_ > 0) PostMessage(window_, WM_COMMAND, static_cast<WPARAM>(count_), 0);
        return 0;
    case WM_KEYUP:
        if (int id = mnemonicButton(wParam)) PostMessage(window_, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt with a digit is left to the default handling; a plain digit is answered at WM_KEYUP.
        if ((lParam & KF_ALTDOWN_BIT) && wParam >= 'A' && wParam <= 'Z') {
            if (int id = mnemonicButton(wParam)) {
                PostMessage(window_, WM_COMMAND, static_cast<WPARAM>(id), 0);
                return 0;
            }
        }
        // The box's own default handling: Alt+F4 closes the box, not the program.
        return DefWindowProc(window_, message, wParam, lParam);
    case WM_SYSKEYUP: return DefWindowProc(window_, message, wParam, lParam);
    case WM_COMMAND: {
        int id = wParam;
        if (id <= 0 || id > count_) reportInternalError(kSource, kCommandLine);
        result_ = static_cast<std::int16_t>(id);
        // With three buttons, id 3 is reported as 1, the first label. The close is posted, so the
        // callback hears the answer before -1 and 0.
        report(count_ - id + 1);
        PostMessage(window_, WM_CLOSE, 0, 0);
        PostMessage(window_, WM_CLOSE, 0, 0);
        return 0;
    }
    case kRaise:
        if (IsWindowVisible(window_)) BringWindowToTop(window_);
        return 0;
    default: return DefWindowProc(window_, message, wParam, lParam);
    }
}

HWND ShowChoiceBox(HWND parent, const char* text, const char* bitmapName, const char* buttons, int widthMils,
                   void* callbackArgument, ChoiceCallback callback, bool takeKeyboard) {
    HBITMAP bitmap = LoadBitmap(GetModuleHandle(nullptr), bitmapName);
    if (!bitmap) reportInternalError(kWinerrSource, kLoadBitmapLine);
    HeapString copy = DupString(text ? text : "");
    // Turns "\r\n" into the bare "\n" that nextWord looks for.
    RemoveChar(copy.get(), '\r');
    auto box = std::make_unique<ChoiceBox>(parent, bitmap, std::move(copy), buttons, MilsToPixelsX(widthMils),
                                           MilsToPixelsY(1000));
    // Set before the box is shown, so that a message handled during show() already finds the
    // callback.
    box->setCallback(callbackArgument, callback);
    ChoiceBox* shown = box.release();  // owned by its window from here; deleted at WM_DESTROY
    shown->show(takeKeyboard);
    return shown->window();
}
