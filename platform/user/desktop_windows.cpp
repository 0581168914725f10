#include "desktop_windows.h"

#include "../backends/x11/x11_backend.h"
#include "foreign_window.h"
#include "peer_windows.h"
#include "user_state.h"

#include <cstring>

namespace platform::user {

namespace {

x11::X11Backend* x11Display() {
    if (!hasDisplay() || std::strcmp(display().name(), "x11") != 0) return nullptr;
    return &static_cast<x11::X11Backend&>(display());
}

bool isOurs(x11::X11Backend& x, ForeignId client) {
    for (HWND h : state().topLevels)
        if (WindowRecord* w = find(h); w && isOwnWindow(*w) && w->surfaceId && x.windowOf(w->surfaceId) == client)
            return true;
    return false;
}

}  // namespace

HWND focusedDesktopWindow() {
    x11::X11Backend* x = x11Display();
    if (!x) return HWND();
    x11::X11Desktop& desktop = x->x11Desktop();
    ForeignId client = desktop.focusedClient();
    if (!client || isOurs(*x, client)) return HWND();
    x11::ForeignInfo info;
    if (!desktop.describe(client, info)) return HWND();
    for (HWND h : state().topLevels)
        if (WindowRecord* w = find(h); w && !isOwnWindow(*w) && !isPeerWindow(*w) && w->foreignId == client) {
            // Titles change (an editor names the file it shows): read afresh.
            w->text = info.title;
            w->rect = info.where;
            return h;
        }
    // Another program's windows count as one task apart from ours.
    return createForeignWindow(client, 2, info.className.c_str(), info.title.c_str(), info.where, info.visible);
}

bool desktopWindowExists(const WindowRecord& w) {
    x11::X11Backend* x = x11Display();
    if (!x || isOwnWindow(w) || isPeerWindow(w) || !w.foreignId) return true;
    return x->x11Desktop().exists(w.foreignId);
}

void activateDesktopWindow(const WindowRecord& w) {
    x11::X11Backend* x = x11Display();
    if (!x || isOwnWindow(w) || isPeerWindow(w) || !w.foreignId) return;
    if (unsigned long t = x->keyGrabber().lastTime()) x->x11Desktop().setUserTime(t);
    x->x11Desktop().activate(w.foreignId);
}

void raiseOwnWindow(const WindowRecord& top) {
    x11::X11Backend* x = x11Display();
    if (!x || !isOwnWindow(top) || !top.surfaceId || !reallyVisible(top)) return;
    if (x->x11Desktop().focusedClient() == x->windowOf(top.surfaceId)) return;
    x->activateSurface(top.surfaceId, 0);
}

}  // namespace platform::user
