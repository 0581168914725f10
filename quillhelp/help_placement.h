// Where the help viewer's window stands: the platform profile's "Windows
// Help" / "M_WindowPosition" entry ("[x,y,width,height,maximised]") places
// it, kept on the screen and no smaller than kMinWidth by kMinHeight, and
// the user's own moves and sizes are written back there once they settle.
#pragma once

#include "platform/win16.h"

#include <string>

class HelpPlacement {
public:
    static constexpr int kMinWidth = 240;
    static constexpr int kMinHeight = 160;
    // The timer a move waits on before it is written.
    static constexpr UINT kMoveTimer = 1;
    static constexpr UINT kMoveDelayMs = 400;

    // Parses a position value "[x,y,width,height,maximised]".
    static bool parsePosition(const std::string& value, RECT& rect);
    static std::string positionValue(const RECT& rect);

    // Puts the window where the entry says; unless `always`, only when the
    // entry changed since it was last taken or written.
    void placeFromProfile(HWND window, bool always);
    // The window was moved or sized: written once the moves settle, unless
    // the move was ours.
    void moved(HWND window);
    // The settle timer ran out, or the window is going: the place is written now.
    void remember(HWND window);
    bool waiting() const { return moveWaiting_; }

private:
    std::string lastPosition_;  // the entry's value as we last took or wrote it
    bool placing_ = false;
    bool moveWaiting_ = false;
};
