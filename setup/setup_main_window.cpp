#include "setup_main_window.h"

#include "ui/app_font.h"
#include "ui/copy_bitmap.h"
#include "ui/bevels.h"
#include "ui/screen_metrics.h"
#include "ui/checked_calls.h"

namespace {

constexpr int kBoldBit = 1;
constexpr int kItalicBit = 2;

}  // namespace

SetupMainWindow::SetupMainWindow() = default;

SetupMainWindow::~SetupMainWindow() {
    clock_.reset();
    if (tile_) DeleteObject(tile_);
}

bool SetupMainWindow::open() {
    if (!create("", WS_POPUP, 0, 0, ScreenWidth(), ScreenHeight(), true)) return false;
    ShowWindow(window(), SW_SHOWMAXIMIZED);
    UpdateWindow(window());
    return true;
}

void SetupMainWindow::setStatus(const std::string& status) {
    status_ = status;
    // Before the window is made the text is only kept; the first paint shows it.
    if (!window()) return;
    InvalidateRect(window(), nullptr, TRUE);
    UpdateWindow(window());
}

// The DC serves only to turn points into pixels and goes back before the clock is made. The
// returned pointer is borrowed: stopClock or another startClock destroys the clock behind it.
ProgressClock* SetupMainWindow::startClock(DWORD total) {
    HDC dc = CheckedGetDC(window());
    int shadow = PointsToPixels(dc, 20);
    CheckedReleaseDC(window(), dc);
    clock_ = std::make_unique<ProgressClock>(window(), CharWidth(), CharWidth(),
                                             static_cast<std::int16_t>(MilsToPixelsX(750)),
                                             static_cast<std::int16_t>(shadow), static_cast<std::int16_t>(shadow));
    clock_->start(total);
    return clock_.get();
}

DWORD SetupMainWindow::stopClock() {
    if (!clock_) return 0;
    // The time is taken first, as the clock is gone after the reset.
    DWORD elapsed = clock_->stop();
    clock_.reset();
    return elapsed;
}

void SetupMainWindow::onPaint(HDC dc) {
    tileBackdrop(dc);
    paintTitle(dc);
    paintStatus(dc);
    if (clock_) clock_->paint(dc);
}

void SetupMainWindow::tileBackdrop(HDC dc) {
    if (!tile_) tile_ = CheckedLoadBitmap(HINSTANCE(), "setupbmp");
    BITMAP info{};
    CheckedGetObject(tile_, sizeof info, &info);
    // A width or height of 0 would leave the loops below without a step, and they would never end.
    if (info.bmWidth <= 0 || info.bmHeight <= 0) return;
    RECT client;
    GetClientRect(window(), &client);
    for (int y = 0; y < client.bottom; y += info.bmHeight)
        for (int x = 0; x < client.right; x += info.bmWidth) CopyBitmap(dc, tile_, x, y);
}

void SetupMainWindow::paintTitle(HDC dc) {
    HFONT font = CreateAppFont(-PointsToPixels(dc, 70), "Times New Roman", kBoldBit | kItalicBit);
    HGDIOBJ previous = CheckedSelectObject(dc, font);
    // Opaque text would fill its background, hiding the tiles and, in the second pass, the shadow.
    SetBkMode(dc, TRANSPARENT);
    int shadow = PointsToPixels(dc, 20);
    int length = static_cast<int>(title_.size());
    // The shifted black copy goes first so that the dark red text lies over it.
    SetTextColor(dc, RGB(0, 0, 0));
    CheckedTextOut(dc, ScaleX(10) + shadow, ScaleY(300) + shadow, title_.c_str(), length);
    SetTextColor(dc, RGB(128, 0, 0));
    CheckedTextOut(dc, ScaleX(10), ScaleY(300), title_.c_str(), length);
    // A font must not be deleted while a DC has it selected, so the former one goes back first.
    CheckedSelectObject(dc, previous);
    CheckedDeleteObject(font);
}

void SetupMainWindow::paintStatus(HDC dc) {
    HFONT font = CreateAppFont(-PointsToPixels(dc, 14), "MS Sans Serif", kBoldBit);
    HGDIOBJ previous = CheckedSelectObject(dc, font);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT box{};
    DrawLabelBox(dc, ScaleX(320), ScaleY(100), status_.c_str(), 0, PointsToPixels(dc, 14) * 5 / 4, RGB(0, 255, 255),
                 &box);
    // The bevel goes round the box that DrawLabelBox gave back, one pixel further out on every
    // side.
    DrawBevel(dc, box.left - 1, box.top - 1, box.right + 1, box.bottom + 1, true, true);
    CheckedSelectObject(dc, previous);
    CheckedDeleteObject(font);
}
