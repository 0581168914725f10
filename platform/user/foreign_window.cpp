#include "foreign_window.h"

#include "desktop_windows.h"
#include "input_calls.h"
#include "peer_windows.h"
#include "user_state.h"

#include <algorithm>
#include <strings.h>

namespace platform::user {

LRESULT foreignWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    deliverForeign(*w, message, wParam, lParam, true);
    switch (message) {
    case WM_ACTIVATE:
        // The other program gives its window the focus as it becomes active.
        if (wParam != WA_INACTIVE) changeFocus(hwnd);
        return 0;
    case WM_NCACTIVATE: return TRUE;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_NCHITTEST: return HTCLIENT;
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    default: return 0;
    }
}

void deliverForeign(const WindowRecord& w, UINT message, WPARAM wParam, LPARAM lParam, bool sent) {
    if (isPeerWindow(w)) {
        if (!sent) postToPeer(w, message, wParam, lParam);
        return;
    }
    // The window the handle was made for, not a later one given its id.
    if (!isCurrentDesktopWindow(w)) return;
    display().desktop().deliver(w.foreignId, DeliveredMessage{message, wParam, lParam, sent});
}

namespace {

// Handles for other programs' windows that have closed are let go now and
// then, so a long-lived program (the hook tool sees every window that ever
// had the focus) never fills the table. Handles are handed out in turn, so a
// handle let go is not given again for a long while.
constexpr std::size_t kSweepEvery = 256;

void reclaimGoneForeignWindows() {
    UserState& s = state();
    std::vector<HWND> gone;
    for (HWND h : s.topLevels)
        if (WindowRecord* w = find(h); w && !isOwnWindow(*w) && !isPeerWindow(*w) && w->foreignId && !w->destroying &&
                                       !desktopWindowExists(*w))
            gone.push_back(h);
    for (HWND h : gone) {
        windowGone(h);
        std::shared_ptr<WindowRecord> record = s.windows.share(h);
        if (!record) continue;
        s.topLevels.erase(std::remove(s.topLevels.begin(), s.topLevels.end(), h), s.topLevels.end());
        if (record->windowClass) --record->windowClass->windows;
        record->destroyed = true;
        s.windows.remove(h);
    }
}

}  // namespace

HWND createForeignWindow(ForeignId id, int task, const char* className, const char* caption, const RECT& where,
                         bool visible) {
    UserState& s = state();
    if (hasDisplay() && (s.windows.size() + 1) % kSweepEvery == 0) reclaimGoneForeignWindows();
    auto record = s.windows.add();
    if (!record) return HWND();
    // Each other program's class stands apart from ours, even under the same name.
    auto cls = std::make_shared<WindowClassRecord>();
    cls->name = className ? className : "";
    cls->info.lpfnWndProc = foreignWindowProc;
    record->windowClass = cls;
    ++cls->windows;
    record->proc = foreignWindowProc;
    record->foreignId = id;
    if (id && hasDisplay()) record->foreignIncarnation = display().desktop().incarnation(id);
    record->task = task > 0 ? task : 1;
    record->style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | (visible ? WS_VISIBLE : 0);
    record->text = caption ? caption : "";
    record->rect = where;
    s.topLevels.insert(s.topLevels.begin(), record->handle);
    return record->handle;
}

}  // namespace platform::user
