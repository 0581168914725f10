#include "colour_window.h"

#include "function_window.h"
#include "quilldex_messages.h"
#include "tutor.h"

#include "core/settings_path.h"
#include "ui/push_button_bar.h"
#include "ui/bevels.h"
#include "ui/screen_metrics.h"
#include "ui/ui_context.h"
#include "ui/window_helpers.h"
#include "ui/checked_calls.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr DWORD kHelpContext = 30;
constexpr int kTipTopic = 7;

void okAction(void* window) { static_cast<ColourWindow*>(window)->ok(); }
void cancelAction(void* window) { static_cast<ColourWindow*>(window)->cancel(); }

}  // namespace

// clang-format off
const std::array<COLORREF, ColourWindow::kRows * ColourWindow::kColumns> ColourWindow::kPalette = {
    RGB(255,255,255), RGB(0,0,0),       0, RGB(255,255,255), RGB(255,251,240), RGB(192,192,192), RGB(160,160,164), RGB(128,128,128), RGB(64,64,64),   RGB(32,32,32),   RGB(0,0,0),
    RGB(192,192,192), RGB(128,128,128), 0, RGB(255,192,128), RGB(192,128,255), RGB(128,255,192), RGB(255,128,192), RGB(128,192,255), RGB(192,255,128), RGB(192,128,0),  RGB(0,128,192),
    RGB(255,255,0),   RGB(128,128,0),   0, RGB(255,255,192), RGB(255,255,128), RGB(255,255,0),   RGB(192,192,128), RGB(192,192,0),   RGB(128,128,64),  RGB(128,128,0),  RGB(64,64,0),
    RGB(0,255,0),     RGB(0,128,0),     0, RGB(192,255,192), RGB(128,255,128), RGB(0,255,0),     RGB(192,220,192), RGB(128,192,128), RGB(0,192,0),     RGB(64,128,64),  RGB(0,128,0),
    RGB(0,255,255),   RGB(0,128,128),   0, RGB(192,255,255), RGB(128,255,255), RGB(128,255,192), RGB(0,255,255),   RGB(0,192,192),   RGB(64,192,128),  RGB(0,128,128),  RGB(0,64,64),
    RGB(0,0,255),     RGB(0,0,128),     0, RGB(164,200,240), RGB(192,192,255), RGB(128,128,255), RGB(0,0,255),     RGB(128,128,192), RGB(0,0,192),     RGB(64,64,128),  RGB(0,0,128),
    RGB(255,0,255),   RGB(128,0,128),   0, RGB(255,192,255), RGB(255,128,255), RGB(255,128,192), RGB(255,0,255),   RGB(192,0,192),   RGB(192,64,128),  RGB(128,0,128),  RGB(64,0,64),
    RGB(255,0,0),     RGB(128,0,0),     0, RGB(255,192,192), RGB(255,128,128), RGB(192,128,128), RGB(255,0,0),     RGB(192,0,0),     RGB(192,64,64),   RGB(128,0,0),    RGB(64,0,0),
};
// clang-format on

ATOM ColourWindow::registerClass() {
    // A class can be registered only once, so a second window finds it here. The 1 means "already
    // there" and is no real atom; use the result only as zero or nonzero.
    WNDCLASS probe;
    if (GetClassInfo(GetModuleHandle(nullptr), kClassName, &probe)) return 1;
    return RegisterAppClass(kClassName, AppWindow::procedure);
}

// The dynamic cast turns a window of another AppWindow kind into null, so callers need to test
// only the pointer.
ColourWindow* ColourWindow::fromHandle(HWND window) {
    return dynamic_cast<ColourWindow*>(AppWindow::fromWindow(window));
}

ColourWindow::ColourWindow(ConfigServices& services, HWND owner, int textSelection, int backgroundSelection)
    : services_(services), owner_(owner), textSelection_(textSelection), backgroundSelection_(backgroundSelection) {
    registerClass();
    cell_ = ScaleX(20);
    gap_ = ScaleX(4);
    leftMargin_ = ScaleX(4);
    rightMargin_ = gap_;
    topMargin_ = ScaleX(4) + CharHeight();
    sampleBox_.left = leftMargin_;
    sampleBox_.top = topMargin_ + kRows * (cell_ + gap_);

    const int width = 2 * GetSystemMetrics(SM_CXBORDER) + kColumns * cell_ + (kColumns - 1) * gap_ + leftMargin_ +
                      rightMargin_;
    const int height = 2 * GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION) + kRows * (cell_ + gap_) +
                       topMargin_ + gap_ + ScaleY(20);
    // Above the recolour sample.
    const int top = std::max(0, FunctionWindow::lowerTop() - ScaleY(20) - height);
    HWND self = createWindow(kClassName, kCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, top, width, height, owner);
    ShowWindow(self, SW_SHOWNORMAL);
    UpdateWindow(self);

    SetButtonColours(kBlack, kLightGrey, kDarkGrey, kLightGrey);
    const int buttonTop = sampleBox_.top - gap_ / 2;
    okButton_ = new PushButtonBar(this, RECT{0, buttonTop, -1, -1}, "OK", okAction, this);
    cancelButton_ = new PushButtonBar(this, RECT{0, buttonTop, -1, -1}, "Cancel", cancelAction, this);
    helpButton_ = new PushButtonBar(
        this, RECT{0, buttonTop, -1, -1}, "&Help",
        [](void* window) {
            auto* colours = static_cast<ColourWindow*>(window);
            if (colours->services_.showHelp) colours->services_.showHelp(colours->window(), kHelpContext);
        },
        this);
    okButton_->setDefault(true);
    RECT client;
    GetClientRect(self, &client);
    const int okLeft = client.right - (okButton_->rect().right - okButton_->rect().left) - rightMargin_ - ScaleX(2);
    const int cancelLeft = okLeft - (cancelButton_->rect().right - cancelButton_->rect().left) - 2;
    const int helpLeft = cancelLeft - (helpButton_->rect().right - helpButton_->rect().left) - 2;
    okButton_->moveTo(okLeft, buttonTop);
    cancelButton_->moveTo(cancelLeft, buttonTop);
    helpButton_->moveTo(helpLeft, buttonTop);
    for (PushButtonBar* button : {okButton_, cancelButton_, helpButton_}) {
        button->setFixedColours(true);
        ShowWindow(button->window(), SW_SHOWNORMAL);
    }

    SetFocus(self);
    if (services_.tutor) services_.tutor->showTip(self, kTipTopic);
}

// With a left margin of 4, a cell of 20 and a gap of 4, index 14 is row 1, column 3, and its left
// edge is 4 + 3 * 24 = 76.
RECT ColourWindow::boxRect(int index) const {
    const int row = index / kColumns, column = index % kColumns;
    const int left = leftMargin_ + column * (cell_ + gap_);
    const int top = topMargin_ + row * (cell_ + gap_);
    return RECT{left, top, left + cell_, top + cell_};
}

int ColourWindow::hitTest(int x, int y) const {
    // Truncated toward zero, so a point just left of or above the first
    // box, closer than a box and gap, counts as that column or row.
    const int column = (x - leftMargin_) / (cell_ + gap_);
    const int row = (y - topMargin_) / (cell_ + gap_);
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns || column == kGapColumn) return -1;
    // The division also assigns the gap after a box to that box, so the remainder is checked here.
    // With the numbers 4, 20 and 4, x = 98 gives column 3, whose box ends at 96, and counts as a
    // miss.
    if (x > leftMargin_ + column * (cell_ + gap_) + cell_) return -1;
    if (y > topMargin_ + row * (cell_ + gap_) + cell_) return -1;
    return row * kColumns + column;
}

COLORREF ColourWindow::currentTextColour() const {
    return textSelection_ < 0 ? kBlack : kPalette[static_cast<std::size_t>(textSelection_)];
}

COLORREF ColourWindow::currentBackgroundColour() const {
    return backgroundSelection_ < 0 ? kBlack : kPalette[static_cast<std::size_t>(backgroundSelection_)];
}

void ColourWindow::paint(HDC dc) {
    RECT client;
    GetClientRect(window_, &client);
    FillRect(dc, &client, HBRUSH(GetStockObject(LTGRAY_BRUSH).value));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    TextOut(dc, leftMargin_, ScaleY(2), "Text", 4);
    TextOut(dc, leftMargin_ + 3 * (cell_ + gap_), ScaleY(2), "Background", 10);

    for (int index = 0; index < kRows * kColumns; ++index) {
        // The palette holds only filler in the gap column.
        if (index % kColumns == kGapColumn) continue;
        const RECT box = boxRect(index);
        HBRUSH fill = CheckedCreateSolidBrush(kPalette[static_cast<std::size_t>(index)]);
        FillRect(dc, &box, fill);
        // Each brush is freed within its own turn, so a paint holds one at a time instead of
        // eighty.
        CheckedDeleteObject(fill);
        const bool sunken = index == textSelection_ || index == backgroundSelection_;
        DrawBevel(dc, box.left, box.top, box.right, box.bottom, sunken, false);
        DrawBevel(dc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, sunken, false);
    }

    SetTextColor(dc, currentTextColour());
    // The constructor gives sampleBox_ only its left and top. Its address is passed here, and the
    // later repaints of the sample invalidate the rectangle it then holds.
    DrawLabelBox(dc, sampleBox_.left, sampleBox_.top, "Sample", 0, CharHeight(), currentBackgroundColour(),
                 &sampleBox_);
}

// Returns a reference so that callers can set or clear the selection in place: index 12 is column
// 1 and gives the text selection, index 14 is column 3 and gives the background. The index must
// not be negative, since -1 would pass for a text column; callers test pressedBox_ first.
int& ColourWindow::selectionHolding(int index) {
    return index % kColumns < kGapColumn ? textSelection_ : backgroundSelection_;
}

// UpdateWindow paints before it returns, so selections must be changed before this is called. No
// erase is asked for because paint fills the background itself.
void ColourWindow::repaintNow(const RECT& r) {
    InvalidateRect(window_, &r, FALSE);
    UpdateWindow(window_);
}

void ColourWindow::repaintBox(int index) {
    if (index >= 0) repaintNow(boxRect(index));
}

void ColourWindow::buttonDown(int x, int y) {
    // A press whose release never came (the capture was taken from us) is over.
    if (!mouseUp_ && GetCapture() != window_) mouseUp_ = true;
    if (!mouseUp_) return;
    mouseUp_ = false;
    SetCapture(window_);
    // A press that misses every box still holds the capture until its release, but selects
    // nothing.
    pressedBox_ = hitTest(x, y);
    if (pressedBox_ < 0) return;
    int& selection = selectionHolding(pressedBox_);
    // The old index is kept because the next line overwrites it through the reference, and that
    // box must be drawn raised again. Going from box 0 to box 12 repaints 12, then 0; the sample
    // waits for buttonUp.
    const int previous = selection;
    selection = pressedBox_;
    repaintBox(pressedBox_);
    if (previous != pressedBox_) repaintBox(previous);
}

// Leaving the pressed box clears its selection for good: the earlier choice does not come back,
// and with pressedBox_ at -1, moving back over the box does nothing.
void ColourWindow::mouseMoved(int x, int y) {
    if (mouseUp_ || pressedBox_ < 0 || hitTest(x, y) == pressedBox_) return;
    const int left = pressedBox_;
    selectionHolding(left) = -1;
    pressedBox_ = -1;
    repaintBox(left);
    // The whole window is repainted so that the sample also loses the cleared colour.
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
}

void ColourWindow::buttonUp(int x, int y) {
    if (mouseUp_) return;
    mouseUp_ = true;
    if (GetCapture() == window_) ReleaseCapture();
    if (pressedBox_ < 0) return;
    // After a release on the same box pressedBox_ keeps its index; mouseMoved ignores it while
    // mouseUp_ is true.
    if (hitTest(x, y) == pressedBox_) {
        repaintNow(sampleBox_);
        return;
    }
    // The release can fall outside the box without a move seen first, so the selection is cleared
    // here as well.
    const int left = pressedBox_;
    selectionHolding(left) = -1;
    pressedBox_ = -1;
    repaintBox(left);
    repaintNow(sampleBox_);
}

// Posted rather than sent, so the button or key handler that called this finishes before the
// window closes.
void ColourWindow::ok() { PostMessage(window_, WM_CLOSE, 0, 0); }

void ColourWindow::cancel() {
    // The colours are put back before the close is posted, so the owner hears of the end with the
    // old colours in place. The caption's close skips this step and keeps the changes, as OK does.
    services_.config.restoreColours();
    PostMessage(window_, WM_CLOSE, 0, 0);
}

LRESULT ColourWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Sign extension matters while the mouse is captured: a point 5 pixels left of the client area
    // arrives as 0xFFFB and must read as -5, not 65531.
    const int x = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)));
    switch (message) {
    case WM_CREATE:
        windowList().push(window_);
        return 0;
    case WM_DESTROY:
        if (GetCapture() == window_) ReleaseCapture();
        // Cleared only if it still names this window, so another window's handle is left alone.
        // The members are used before the base class gets the message, as the object belongs to
        // the window that is going.
        if (services_.config.colourWindow == window_) services_.config.colourWindow = HWND();
        return AppWindow::handle(message, wParam, lParam);
    case WM_CLOSE:
        if (IsWindow(owner_)) PostMessage(owner_, kUmColorsDone, 0, 0);
        return defaultHandling(message, wParam, lParam);
    case WM_CHAR:
        if (wParam == VK_RETURN) ok();
        else if (wParam == VK_ESCAPE) cancel();
        return 0;
    case WM_LBUTTONDOWN:
        buttonDown(x, y);
        return defaultHandling(message, wParam, lParam);
    case WM_LBUTTONUP:
        buttonUp(x, y);
        return defaultHandling(message, wParam, lParam);
    case WM_MOUSEMOVE:
        mouseMoved(x, y);
        return AppWindow::handle(message, wParam, lParam);
    case kUmRaise:
        BringWindowToTop(window_);
        return 0;
    default:
        return AppWindow::handle(message, wParam, lParam);
    }
}

COLORREF CurrentTextColour(const Config& config) {
    const ColourWindow* window = ColourWindow::fromHandle(config.colourWindow);
    return window ? window->currentTextColour() : kBlack;
}

COLORREF CurrentBackgroundColour(const Config& config) {
    const ColourWindow* window = ColourWindow::fromHandle(config.colourWindow);
    return window ? window->currentBackgroundColour() : kBlack;
}

// Setting names count from 1 and the arrays from 0, so a change in colours[2] is written as
// /colors/color3.
bool writeChangedColours(const Config& config) {
    bool saved = true;
    for (int number = 1; number <= kColourCount; ++number) {
        const std::size_t at = static_cast<std::size_t>(number - 1);
        if (config.colours[at] == config.savedColours[at]) continue;
        // WriteSetting stands left of the && so that it still runs after an earlier failure; one
        // failed write makes the result false but does not stop the others.
        saved = WriteSetting("/colors/color" + std::to_string(number), FormatColour(config.colours[at])) && saved;
    }
    return saved;
}
