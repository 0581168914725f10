#include "peer_windows.h"

#include "foreign_window.h"
#include "message_calls.h"
#include "user_state.h"

#include <strings.h>

namespace platform::user {

namespace {

BackendPeers* channel() {
    if (!hasDisplay()) return nullptr;
    std::string why;
    return display().peers(why);
}

// Only messages whose parameters are plain values cross between programs: a
// pointer of another process means nothing here and must never be followed.
// Private messages (WM_USER and above) carry values by our programs' own rule.
bool crosses(UINT message) {
    if (message >= WM_USER && message < 0xC000) return true;
    switch (message) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        return true;
    default: return false;
    }
}

bool findable(const WindowRecord& w) {
    return isOwnWindow(w) && !(w.style & WS_CHILD) && !w.destroying && !w.destroyed;
}

std::uint32_t ourWindow(const char* className, const char* caption) {
    for (HWND h : state().topLevels) {
        WindowRecord* w = find(h);
        if (!w || !findable(*w)) continue;
        if (className && strcasecmp(w->windowClass->name.c_str(), className) != 0) continue;
        if (caption && strcasecmp(w->text.c_str(), caption) != 0) continue;
        return h.value;
    }
    return 0;
}

LRESULT received(std::uint32_t window, UINT message, WPARAM wParam, LPARAM lParam, bool sent) {
    HWND h(static_cast<WORD>(window));
    WindowRecord* w = find(h);
    if (window > 0xFFFF || !w || !findable(*w) || !crosses(message)) return 0;
    if (!sent) return PostMessage(h, message, wParam, lParam);
    return SendMessage(h, message, wParam, lParam);
}

PeerAddress addressOf(const WindowRecord& w) {
    PeerAddress to;
    to.socket = w.peerSocket;
    to.window = w.peerWindow;
    return to;
}

}  // namespace

void attachPeers() {
    UserState& s = state();
    if (s.peersAttached || !hasDisplay()) return;
    s.peersAttached = true;
    if (BackendPeers* c = channel()) c->attach(ourWindow, received, [](unsigned long time) { display().setUserTime(time); });
}

bool isPeerWindow(const WindowRecord& w) { return !w.peerSocket.empty(); }

HWND findPeerWindow(LPCSTR className, LPCSTR caption) {
    display();  // our other programs are found through the display's sockets: open it if no window has yet
    attachPeers();
    BackendPeers* c = channel();
    PeerAddress found;
    if (!c || !c->find(className, caption, found)) return HWND();
    // The same window found again keeps its handle.
    for (HWND h : state().topLevels)
        if (WindowRecord* w = find(h); w && w->peerSocket == found.socket && w->peerWindow == found.window) return h;
    HWND h = createForeignWindow(0, found.pid > 0 ? static_cast<int>(found.pid) : 1, className ? className : "",
                                 caption ? caption : "", RECT{}, true);
    if (WindowRecord* w = find(h)) {
        w->proc = peerWindowProc;
        w->windowClass->info.lpfnWndProc = peerWindowProc;
        w->peerSocket = found.socket;
        w->peerWindow = found.window;
    }
    return h;
}

bool postToPeer(const WindowRecord& w, UINT message, WPARAM wParam, LPARAM lParam) {
    BackendPeers* c = channel();
    if (!c || !crosses(message)) return false;
    // The hot key this program grabbed last lets the other one take the focus for it.
    unsigned long hotKeyTime = display().keyGrabs().lastTime();
    return c->post(addressOf(w), message, wParam, lParam, hotKeyTime);
}

LRESULT peerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    if (crosses(message)) {
        BackendPeers* c = channel();
        LRESULT result = 0;
        if (c && c->send(addressOf(*w), message, wParam, lParam, result, 5000)) return result;
        return 0;
    }
    // What our own window code asks of any window, answered here.
    switch (message) {
    case WM_NCACTIVATE: return TRUE;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_NCHITTEST: return HTCLIENT;
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    default: return 0;
    }
}

}  // namespace platform::user
