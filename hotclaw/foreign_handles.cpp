/*
 * Translates between this process's window handles and the display's ids through the foreignId
 * kept in each window record. Own and peer windows are left out in both directions.
 */
#include "foreign_handles.h"

#include "platform/user/desktop_windows.h"
#include "platform/user/foreign_window.h"
#include "platform/user/peer_windows.h"
#include "platform/user/user_state.h"

namespace hotclaw {

using namespace platform;
using namespace platform::user;

std::uint32_t displayIdOf(HWND window) {
    WindowRecord* w = find(window);
    if (!w || isOwnWindow(*w) || isPeerWindow(*w)) return 0;
    return w->foreignId;
}

HWND windowOfDisplayId(std::uint32_t id) {
    if (id == 0) return HWND();
    // A window already known keeps its handle; a new record is made only when this search finds
    // none.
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

}  // namespace hotclaw
