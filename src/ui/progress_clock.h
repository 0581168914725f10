// The progress clock: a round face drawn straight onto a window, the part
// swept clockwise from twelve o'clock filled as bytes are done, the
// percentage in the middle and a drop shadow below and to the right.
#pragma once

#include "platform/win16.h"

#include <cstdint>

class ProgressClock {
public:
    static constexpr WORD kShowPercent = 1;
    static constexpr WORD kShowSecondsLeft = 2;

    ProgressClock(HWND window, std::int16_t left, std::int16_t top, std::int16_t radius, std::int16_t shadowDx,
                  std::int16_t shadowDy);

    // Begins counting towards `total` bytes and draws the face.
    void start(DWORD total);
    // Counts bytes done; redraws the pie when it moved enough, and the texts.
    void advance(DWORD bytes);
    // Ends the count; the milliseconds since start.
    DWORD stop();
    // The whole clock as it stands now, for the owner's WM_PAINT.
    void paint(HDC dc);

    void setShownTexts(WORD bits) { shownTexts_ = bits; }
    std::int16_t percent() const { return percent_; }
    DWORD position() const { return position_; }
    std::int32_t estimate() const { return estimate_; }
    // Where the hand points for the current position.
    POINT handPoint() const;

private:
    bool complete() const { return position_ >= total_; }
    void drawFace(HDC dc);
    void drawPie(HDC dc, bool always);
    void drawTexts(HDC dc);
    void drawEllipse(HDC dc, COLORREF outline, COLORREF fill, int dx, int dy);

    COLORREF doneColour_ = RGB(255, 255, 0);
    COLORREF shadowColour_ = RGB(0, 0, 0);
    COLORREF faceColour_ = RGB(255, 255, 255);
    COLORREF outlineColour_ = RGB(0, 0, 0);
    COLORREF textColour_ = RGB(0, 0, 0);
    DWORD total_ = 0;
    DWORD last_ = 0;
    DWORD position_ = 0;
    DWORD startTime_ = 0;
    std::int32_t estimate_ = 0;
    HWND window_;
    std::int16_t radius_ = 0;
    std::int16_t centreX_ = 0;
    std::int16_t centreY_ = 0;
    std::int16_t shadowDx_ = 0;
    std::int16_t shadowDy_ = 0;
    std::int16_t left_ = 0;
    std::int16_t top_ = 0;
    std::int16_t right_ = 0;
    std::int16_t bottom_ = 0;
    std::int16_t percent_ = 0;
    WORD shownTexts_ = kShowPercent;
};
