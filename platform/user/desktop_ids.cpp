#include "desktop_ids.h"

#include "desktop_windows.h"
#include "foreign_window.h"
#include "peer_windows.h"
#include "user_state.h"

namespace platform {

std::uint32_t desktopIdOfWindow(HWND window) {
    user::WindowRecord* w = user::find(window);
    if (!w || user::isOwnWindow(*w) || user::isPeerWindow(*w)) return 0;
    return w->foreignId;
}

HWND windowOfDesktopId(std::uint32_t id) {
    using namespace user;
    if (id == 0) return HWND();
    for (HWND h : state().topLevels)
        if (WindowRecord* w = find(h);
            w && !isOwnWindow(*w) && !isPeerWindow(*w) && w->foreignId == id && isCurrentDesktopWindow(*w))
            return h;
    // Opened here if no window has opened it yet: a program asks this at its start.
    BackendDesktop& desktop = display().desktop();
    ForeignInfo info;
    if (!desktop.exists(id) || !desktop.describe(id, info)) return HWND();
    return createForeignWindow(id, 2, info.className.c_str(), info.title.c_str(), info.where, info.visible);
}

}  // namespace platform
