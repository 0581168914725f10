/*
 * Moves the viewer's window to the position kept in the profile and writes the user's own position
 * back. placeFromProfile reads, checks and applies the entry; moved starts a timer, and remember
 * writes when it runs out. lastPosition_ ties the two directions together: a value just taken or
 * written is not acted on again.
 */
#include "help_placement.h"

#include "ui/screen_metrics.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr char kProfileSection[] = "Windows Help";
constexpr char kProfileKey[] = "M_WindowPosition";
}  // namespace

// rect is written on success alone. "[10,20,300,200,0]" gives the corners 10, 20, 310, 220.
bool HelpPlacement::parsePosition(const std::string& value, RECT& rect) {
    int x = 0, y = 0, w = 0, h = 0, maximised = 0, used = 0;
    if (value.size() > 80) return false;
    // %n is not counted among the 5 conversions. It is reached after the closing bracket, so if
    // that is missing, used stays 0 and the length test below fails; text after the bracket fails
    // it too.
    if (std::sscanf(value.c_str(), "[%d,%d,%d,%d,%d]%n", &x, &y, &w, &h, &maximised, &used) != 5) return false;
    if (static_cast<std::size_t>(used) != value.size() || w <= 0 || h <= 0 || w > 32767 || h > 32767 ||
        x < -32768 || x > 32767 || y < -32768 || y > 32767 || (maximised != 0 && maximised != 1))
        return false;
    rect = RECT{x, y, x + w, y + h};
    return true;
}

std::string HelpPlacement::positionValue(const RECT& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
           std::to_string(r.bottom - r.top) + ",0]";
}

void HelpPlacement::placeFromProfile(HWND window, bool always) {
    char buffer[300] = {};
    GetProfileString(kProfileSection, kProfileKey, "", buffer, sizeof buffer);
    std::string value = buffer;
    RECT r;
    if (value == lastPosition_ && !always) return;
    if (!parsePosition(value, r)) {
        // Remembered even though it is unusable, so the same bad value is not parsed at each
        // request.
        lastPosition_ = value;
        return;  // nothing usable: the window stays where it is
    }
    const int sw = ScreenWidth(), sh = ScreenHeight();
    // The lower bound gives way on a screen smaller than the minimum, since std::clamp needs its
    // low bound not above its high one.
    const int w = std::clamp(static_cast<int>(r.right - r.left), std::min(kMinWidth, sw), sw);
    const int h = std::clamp(static_cast<int>(r.bottom - r.top), std::min(kMinHeight, sh), sh);
    // Uses the width already clamped, so sw - w is not negative. On a screen 640 wide, a window of
    // 300 at 500 moves to 340.
    const int x = std::clamp(static_cast<int>(r.left), 0, sw - w);
    const int y = std::clamp(static_cast<int>(r.top), 0, sh - h);
    // MoveWindow sends its move and size messages while it runs; the flag makes moved ignore them.
    placing_ = true;
    MoveWindow(window, x, y, w, h, TRUE);
    placing_ = false;
    lastPosition_ = value;
}

void HelpPlacement::moved(HWND window) {
    if (placing_ || !IsWindowVisible(window)) return;
    moveWaiting_ = true;
    // Setting a timer that is already running starts it afresh, so a long drag leads to one write,
    // 400 ms after its last step.
    SetTimer(window, kMoveTimer, kMoveDelayMs, nullptr);
}

void HelpPlacement::remember(HWND window) {
    moveWaiting_ = false;
    // A timer repeats until it is killed.
    KillTimer(window, kMoveTimer);
    // A minimised window's rectangle is not the place the user chose.
    if (IsIconic(window)) return;
    RECT r;
    GetWindowRect(window, &r);
    std::string value = positionValue(r);
    if (value == lastPosition_) return;
    // Taken over only when the write succeeds, so after a failure the next settled move tries
    // again.
    if (WriteProfileString(kProfileSection, kProfileKey, value.c_str())) lastPosition_ = value;
}
