#include "desktop_windows.h"

#include "foreign_window.h"
#include "peer_windows.h"
#include "user_state.h"

namespace platform::user {

namespace {

bool isOurs(ForeignId client) {
    for (HWND h : state().topLevels)
        if (WindowRecord* w = find(h);
            w && isOwnWindow(*w) && w->surfaceId && display().desktopIdOf(w->surfaceId) == client)
            return true;
    return false;
}

}  // namespace

HWND focusedDesktopWindow() {
    if (!hasDisplay()) return HWND();
    BackendDesktop& desktop = display().desktop();
    ForeignId client = desktop.focused();
    if (!client || isOurs(client)) return HWND();
    ForeignInfo info;
    if (!desktop.describe(client, info)) return HWND();
    for (HWND h : state().topLevels)
        if (WindowRecord* w = find(h); w && !isOwnWindow(*w) && !isPeerWindow(*w) && w->foreignId == client &&
                                       isCurrentDesktopWindow(*w)) {
            // Titles change (an editor names the file it shows): read afresh.
            w->text = info.title;
            w->rect = info.where;
            return h;
        }
    // Another program's windows count as one task apart from ours.
    return createForeignWindow(client, 2, info.className.c_str(), info.title.c_str(), info.where, info.visible);
}

bool isCurrentDesktopWindow(const WindowRecord& w) {
    if (!hasDisplay() || isOwnWindow(w) || isPeerWindow(w) || !w.foreignId) return true;
    return display().desktop().incarnation(w.foreignId) == w.foreignIncarnation;
}

bool desktopWindowExists(const WindowRecord& w) {
    if (!hasDisplay() || isOwnWindow(w) || isPeerWindow(w) || !w.foreignId) return true;
    return isCurrentDesktopWindow(w) && display().desktop().exists(w.foreignId);
}

void activateDesktopWindow(const WindowRecord& w) {
    if (!hasDisplay() || isOwnWindow(w) || isPeerWindow(w) || !w.foreignId || !isCurrentDesktopWindow(w)) return;
    // The hot key's time lets the window manager give the other program the keyboard.
    display().desktop().activate(w.foreignId, display().keyGrabs().lastTime());
}

void raiseOwnWindow(const WindowRecord& top) {
    if (!hasDisplay() || !isOwnWindow(top) || !top.surfaceId || !reallyVisible(top)) return;
    Backend& d = display();
    if (d.desktop().focused() == d.desktopIdOf(top.surfaceId)) return;
    d.activateSurface(top.surfaceId, 0);
}

}  // namespace platform::user
