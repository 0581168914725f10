// Windows of our own other programs on the same desktop: found by class and
// caption, and reached by posted and sent messages, over the sockets of the
// X11 display (never through X events, which any client may forge). On a
// display without such sockets there are none. Internal to USER.
#pragma once

#include "window_record.h"

namespace platform::user {

// Lets our other programs find this one's top-level windows and post or send
// to them; done once, on the first look for input. Nothing on other displays.
void attachPeers();
// A top-level window of another program of ours with this class and caption
// (null: any), as a handle of this process; 0 when none has one.
HWND findPeerWindow(LPCSTR className, LPCSTR caption);
bool isPeerWindow(const WindowRecord& w);
// Posts to the peer's window; false when its program is gone or refuses.
bool postToPeer(const WindowRecord& w, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT peerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::user
