/*
 * Draws a round progress display straight onto a window and estimates the time left. start resets
 * the count and draws the face, advance adds bytes, works out the percentage and the estimate and
 * then draws, and paint rebuilds the picture from the stored state. The position against the total
 * decides everything shown: drawPie fills the whole face when the count is complete, and otherwise
 * asks handPoint where the two sectors meet. start must come before advance, which relies on its
 * total and start time.
 */
#include "progress_clock.h"

#include "core/internal_error.h"
#include "checked_calls.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kSource = "..\\src\\pctclock";
// These two numbers go to reportInternalError and tell which of the two sectors could not be
// drawn.
constexpr int kDoneSectorLine = 119;
constexpr int kFaceSectorLine = 124;

// Selects a pen and a brush for one shape and puts the old ones back after.
class ShapeTools {
public:
    ShapeTools(HDC dc, COLORREF outline, COLORREF fill) : dc_(dc) {
        pen_ = CheckedCreatePen(PS_SOLID, 1, outline);
        brush_ = CheckedCreateSolidBrush(fill);
        oldPen_ = CheckedSelectObject(dc_, pen_);
        oldBrush_ = CheckedSelectObject(dc_, brush_);
    }
    ~ShapeTools() {
        // The old tools go back first, because GDI does not properly delete a pen or brush that is
        // still selected.
        CheckedSelectObject(dc_, oldPen_);
        CheckedSelectObject(dc_, oldBrush_);
        CheckedDeleteObject(pen_);
        CheckedDeleteObject(brush_);
    }
    ShapeTools(const ShapeTools&) = delete;
    ShapeTools& operator=(const ShapeTools&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ oldPen_;
    HGDIOBJ oldBrush_;
};

}  // namespace

// Centre and edges are worked out once here: left 10 and radius 50 give a centre at 60 and a right
// edge at 110. The casts are needed because the sums are made as int.
ProgressClock::ProgressClock(HWND window, std::int16_t left, std::int16_t top, std::int16_t radius,
                             std::int16_t shadowDx, std::int16_t shadowDy)
    : window_(window),
      radius_(radius),
      centreX_(static_cast<std::int16_t>(left + radius)),
      centreY_(static_cast<std::int16_t>(top + radius)),
      shadowDx_(shadowDx),
      shadowDy_(shadowDy),
      left_(left),
      top_(top),
      right_(static_cast<std::int16_t>(left + 2 * radius)),
      bottom_(static_cast<std::int16_t>(top + 2 * radius)) {}

void ProgressClock::start(DWORD total) {
    startTime_ = GetTickCount();
    estimate_ = 0;
    total_ = total;
    position_ = 0;
    last_ = 0;
    // Nothing to copy is as good as done.
    percent_ = total_ == 0 ? 100 : 0;
    HDC dc = CheckedGetDC(window_);
    drawFace(dc);
    // With a total of 0, complete() holds at once and the whole face is filled.
    if (total_ == 0) drawPie(dc, true);
    CheckedReleaseDC(window_, dc);
}

void ProgressClock::advance(DWORD bytes) {
    if (bytes == 0) return;
    // The sum may wrap round at 32 bits: 4294967290 + 10 gives 4. That is less than the bytes just
    // added, which is how the next test notices it.
    position_ += bytes;
    // More bytes than announced cannot make the clock go past full.
    if (position_ > total_ || position_ < bytes) position_ = total_;
    // Unsigned subtraction stays right when the tick count wraps to 0 between the two readings.
    DWORD elapsed = GetTickCount() - startTime_;
    // Time left is time spent times bytes left over bytes done: 3000 ms for 250 of 1000 bytes
    // gives 3000 * 750 / 250 = 9000 ms. The position is still 0 here when the total is 0, and the
    // test then avoids dividing by it.
    if (position_ > 0)
        estimate_ = static_cast<std::int32_t>(static_cast<double>(elapsed) * static_cast<double>(total_ - position_) /
                                              static_cast<double>(position_));
    // Adding 0.5 rounds to the nearest whole number: 2 of 3 bytes gives 67, and 199 of 200 already
    // gives 100.
    percent_ = total_ == 0 ? 100
                           : static_cast<std::int16_t>(static_cast<double>(position_) * 100.0 /
                                                           static_cast<double>(total_) +
                                                       0.5);
    HDC dc = CheckedGetDC(window_);
    drawPie(dc, false);
    drawTexts(dc);
    CheckedReleaseDC(window_, dc);
    last_ = position_;
}

DWORD ProgressClock::stop() {
    position_ = 0;
    last_ = 0;
    return GetTickCount() - startTime_;
}

void ProgressClock::paint(HDC dc) {
    drawFace(dc);
    // An expose must not lose the progress: the pie is always drawn here.
    if (position_ > 0 || total_ == 0) drawPie(dc, true);
    drawTexts(dc);
}

POINT ProgressClock::handPoint() const {
    // No fraction can be formed from a total of 0, so the hand stays at twelve o'clock.
    if (total_ == 0) return POINT{centreX_, top_};
    // The sizes of both offsets come from the angle, their signs from the quarter chosen below.
    // With radius 50, 125 of 1000 bytes is 45 degrees, and the offset becomes (35, -35).
    const double theta = 2.0 * M_PI * static_cast<double>(position_) / static_cast<double>(total_);
    const int x = static_cast<int>(radius_ * std::fabs(std::sin(theta)) + 0.5);
    const int y = static_cast<int>(radius_ * std::fabs(std::cos(theta)) + 0.5);
    // Comparing four times the position with multiples of the total finds the quarter in whole
    // numbers, so the quarter points are exact. 64 bits are needed because the product may not fit
    // in a DWORD.
    const std::uint64_t four = 4ull * position_;
    const std::uint64_t t = total_;
    POINT offset;
    // Screen y grows downwards, so the first quarter, up and to the right, has a negative y.
    if (four < t) offset = POINT{x, -y};
    else if (four == t) offset = POINT{x, 0};
    else if (four < 2 * t) offset = POINT{x, y};
    else if (four == 2 * t) offset = POINT{0, y};
    else if (four < 3 * t) offset = POINT{-x, y};
    else if (four == 3 * t) offset = POINT{-x, 0};
    else offset = POINT{-x, -y};
    return POINT{centreX_ + offset.x, centreY_ + offset.y};
}

void ProgressClock::drawEllipse(HDC dc, COLORREF outline, COLORREF fill, int dx, int dy) {
    ShapeTools tools(dc, outline, fill);
    Ellipse(dc, left_ + dx, top_ + dy, right_ + dx, bottom_ + dy);
}

void ProgressClock::drawFace(HDC dc) {
    // The shadow is drawn first so that the face covers the part of it that lies beneath.
    if (shadowDx_ || shadowDy_) drawEllipse(dc, shadowColour_, shadowColour_, shadowDx_, shadowDy_);
    drawEllipse(dc, outlineColour_, faceColour_, 0, 0);
}

void ProgressClock::drawPie(HDC dc, bool always) {
    if (complete()) {
        drawEllipse(dc, outlineColour_, doneColour_, 0, 0);
        return;
    }
    if (!always && position_ - last_ < (total_ >> 5)) return;
    POINT hand = handPoint();
    POINT twelve{centreX_, top_};
    // Rounding can bring the hand back to the top: with radius 50 and a total of 1000, positions 1
    // and 999 both land there.
    if (hand == twelve) {
        // Equal radials would fill the whole face: near the end that is the
        // done part, near the start it is nothing yet.
        if (2ull * position_ > total_) drawEllipse(dc, outlineColour_, doneColour_, 0, 0);
        else drawEllipse(dc, outlineColour_, faceColour_, 0, 0);
        return;
    }
    {
        // Pie runs anticlockwise from its first radial to its second, so from hand to twelve is
        // the part already swept clockwise. The other sector swaps the two points. The inner
        // blocks make the first tools go back before the second are selected.
        ShapeTools done(dc, outlineColour_, doneColour_);
        if (!Pie(dc, left_, top_, right_, bottom_, hand.x, hand.y, twelve.x, twelve.y))
            reportInternalError(kSource, kDoneSectorLine);
    }
    {
        ShapeTools face(dc, outlineColour_, faceColour_);
        if (!Pie(dc, left_, top_, right_, bottom_, twelve.x, twelve.y, hand.x, hand.y))
            reportInternalError(kSource, kFaceSectorLine);
    }
}

void ProgressClock::drawTexts(HDC dc) {
    // The context may belong to the caller, as in paint, so mode and colour are put back at the
    // end.
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, textColour_);
    char text[32];
    int textHeight = 0;
    if (shownTexts_ & kShowPercent) {
        int n = std::snprintf(text, sizeof text, "%d%%", percent_);
        DWORD extent = GetTextExtent(dc, text, n);
        int w = LOWORD(extent), h = HIWORD(extent);
        textHeight = h;
        CheckedTextOut(dc, centreX_ - w / 2, centreY_ - h / 2, text, n);
    }
    if (shownTexts_ & kShowSecondsLeft) {
        int n;
        if (estimate_ < 0) {
            n = std::snprintf(text, sizeof text, "?");
        } else {
            // Adding 500 rounds to the nearest second: 9499 ms shows 9 and 9500 shows 10.
            std::int32_t seconds = (estimate_ + 500) / 1000;
            if (seconds & 0x8000) seconds = 0;
            n = std::snprintf(text, sizeof text, "%d sec. left", static_cast<int>(seconds));
        }
        DWORD extent = GetTextExtent(dc, text, n);
        int w = LOWORD(extent), h = HIWORD(extent);
        // Without the percentage there is no height yet, so this text's own height sets the
        // distance below the centre.
        if (!textHeight) textHeight = h;
        CheckedTextOut(dc, centreX_ - w / 2, centreY_ + textHeight / 2, text, n);
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}
