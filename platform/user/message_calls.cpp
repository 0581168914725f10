#include "message_calls.h"

#include "../gdi/display_dc.h"
#include "../kernel/exec.h"
#include "../controls/scroll_bar.h"
#include "../menus/menu_frame.h"
#include "foreign_window.h"
#include "hooks.h"
#include "input_calls.h"
#include "peer_windows.h"
#include "user_state.h"

#include <poll.h>

#include <algorithm>
#include <climits>

using namespace platform::user;
using platform::BackendEvent;

namespace {

// As a window handle, this value addresses all top-level windows.
constexpr WORD broadcastValue = 0xFFFF;

// A range of 0 to 0 means no restriction.
bool inRange(UINT message, UINT first, UINT last) {
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

// A filter window lets through its own messages and those of its children; an empty filter lets
// everything through.
bool forWindow(HWND target, HWND filter) { return !filter || target == filter || IsChild(filter, target); }

// Searches depth first, a parent before its children, and skips everything below a hidden or
// minimized window. The update flags are only read here, so WM_PAINT keeps coming until something
// else clears them.
WindowRecord* firstNeedingPaint(const std::vector<HWND>& list, HWND filter) {
    for (HWND h : list) {
        WindowRecord* w = find(h);
        if (!w || !isOwnWindow(*w) || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) continue;
        if ((w->hasUpdate || w->ncUpdate) && forWindow(h, filter)) return w;
        if (WindowRecord* c = firstNeedingPaint(w->children, filter)) return c;
    }
    return nullptr;
}

// Takes the next message in the platform's order; false when there is none.
bool nextMessage(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    UserState& s = state();
    pumpDisplay();
    DWORD now = display().now();
    caretTick(now);

    // Messages that fail the filter stay in the queue, in order, for a later call.
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!inRange(it->message, first, last) || (filter && !forWindow(it->hwnd, filter))) continue;
        *out = *it;
        if (remove) s.posted.erase(it);
        s.lastMessage = *out;
        return true;
    }
    if (s.quitPosted) {  // whatever the filter, as a loop must see it end
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(s.quitCode);
        out->time = now;
        if (remove) s.quitPosted = false;
        return true;
    }
    // Events are translated one at a time and only when needed, because the result depends on the
    // focus, capture and key state of that moment. Messages that fail the filter wait in
    // inputReady.
    for (;;) {
        for (auto it = s.inputReady.begin(); it != s.inputReady.end(); ++it) {
            if (!inRange(it->message, first, last) || (filter && !forWindow(it->hwnd, filter))) continue;
            *out = *it;
            if (remove) s.inputReady.erase(it);
            s.lastMessage = *out;
            return true;
        }
        if (s.input.empty()) break;
        BackendEvent e = s.input.front();
        // Taken off before translation, which runs window code that may fetch messages itself and
        // would otherwise meet the same event again.
        s.input.pop_front();
        MSG m;
        if (translateInput(e, m)) s.inputReady.push_back(m);
    }
    if (inRange(WM_PAINT, first, last))
        if (WindowRecord* w = firstNeedingPaint(s.topLevels, filter)) {
            *out = MSG{};
            out->hwnd = w->handle;
            out->message = WM_PAINT;
            out->time = now;
            out->pt = s.cursorPos;
            s.lastMessage = *out;
            return true;
        }
    if (inRange(WM_TIMER, first, last)) {
        for (Timer& t : s.timers) {
            // The signed difference survives a wrap of the clock: with now at 0xFFFFFFFE and due
            // at 5 it is -7, so the timer is not yet due.
            if (static_cast<LONG>(now - t.due) < 0) continue;
            if (filter && !forWindow(t.hwnd, filter)) continue;
            *out = MSG{};
            out->hwnd = t.hwnd;
            out->message = WM_TIMER;
            out->wParam = static_cast<WPARAM>(t.id);
            out->lParam = reinterpret_cast<LPARAM>(t.proc);
            out->time = now;
            out->pt = s.cursorPos;
            // The next tick counts from now, so ticks missed in a busy spell are merged into one.
            // A look without removal leaves the timer due.
            if (remove) t.due = now + t.interval;
            s.lastMessage = *out;
            return true;
        }
    }
    return false;
}

// How long a wait may last before a timer or the caret needs attention.
int waitLimit() {
    UserState& s = state();
    DWORD now = display().now();
    long limit = -1;
    auto consider = [&](DWORD due) {
        // Overdue times count as 0, so the wait returns at once. Of timers due in 200 and 50, the
        // limit becomes 50; with nothing pending it stays -1, which means no limit.
        long left = static_cast<LONG>(due - now);
        if (left < 0) left = 0;
        if (limit < 0 || left < limit) limit = left;
    };
    for (const Timer& t : s.timers) consider(t.due);
    if (find(s.caret.owner) && s.caret.hideLevel == 0) consider(s.caret.nextBlink);
    return limit > INT_MAX ? INT_MAX : static_cast<int>(limit);
}

void waitForSomething() {
    UserState& s = state();
    std::vector<int> fds;
    if (s.wakeSources) fds = s.wakeSources();
    int childEnded = platform::childExitFd();
    if (childEnded >= 0) fds.push_back(childEnded);
    BackendEvent e;
    if (display().waitEvent(e, waitLimit(), fds)) {
        s.input.push_back(e);
        return;
    }
    // A started program ended (or a waker fired): settle it and give the
    // loop a message, so a loop that waits for the end looks again.
    std::vector<pollfd> ready;
    // waitEvent gives false both for a timeout and for a ready descriptor, so a poll that does not
    // wait tells them apart. After a plain timeout nothing is posted, and the caller's next round
    // finds the due timer.
    for (int fd : fds) ready.push_back(pollfd{fd, POLLIN, 0});
    if (!ready.empty() && ::poll(ready.data(), ready.size(), 0) > 0) {
        if (s.onWake) s.onWake();
        platform::reapChildren();
        MSG m;
        m.message = WM_NULL;
        m.time = display().now();
        s.posted.push_back(m);
    }
}

void recordForeign(WindowRecord& w, UINT message, WPARAM wParam, LPARAM lParam, bool sent) {
    deliverForeign(w, message, wParam, lParam, sent);
}

}  // namespace

namespace platform::user {

// Moves all waiting display events into the input queue without blocking. Translation is left to
// nextMessage.
void pumpDisplay() {
    UserState& s = state();
    attachPeers();
    playJournal();
    BackendEvent e;
    static const std::vector<int> none;
    while (display().waitEvent(e, 0, none)) s.input.push_back(e);
}

// Removes each reference to the window from the shared state, so no later message, timer or click
// is matched to a dead handle. No messages are sent from here: focus, activation and capture are
// just emptied.
void windowGone(HWND hwnd) {
    menus::windowGone(hwnd);
    controls::windowBarsGone(hwnd);
    UserState& s = state();
    s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                   s.posted.end());
    s.inputReady.erase(
        std::remove_if(s.inputReady.begin(), s.inputReady.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
        s.inputReady.end());
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                   s.timers.end());
    if (s.focus == hwnd) s.focus = HWND();
    if (s.active == hwnd) s.active = HWND();
    if (s.capture == hwnd) s.capture = HWND();
    if (s.lastClickWindow == hwnd) s.lastClickWindow = HWND();
    if (s.caret.owner == hwnd) s.caret = Caret{};
    if (s.clipboardOpenBy == hwnd) s.clipboardOpenBy = HWND();
    if (s.clipboardOwner == hwnd) s.clipboardOwner = HWND();
    // erase returns the following entry, so only the other branch steps forward.
    for (auto it = s.heldDCs.begin(); it != s.heldDCs.end();) {
        if (it->second.hwnd == hwnd) {
            gdi::destroyDisplayDC(HDC(it->first));
            it = s.heldDCs.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::user

// Blocks until a message passes the filter. WM_QUIT ignores the filter and gives FALSE, which ends
// the usual loop.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return FALSE;
    while (!nextMessage(msg, hwnd, first, last, true)) waitForSomething();
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    if (!msg) return FALSE;
    return nextMessage(msg, hwnd, first, last, (flags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage() {
    // Looks without removing, so the message that ended the wait is still there for the next
    // GetMessage.
    MSG m;
    while (!nextMessage(&m, HWND(), 0, 0, false)) waitForSomething();
    return TRUE;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    UserState& s = state();
    if (hwnd.value == broadcastValue) {
        // Works on a copy, since delivery to other programs' windows may change the list during
        // the loop.
        std::vector<HWND> list = s.topLevels;
        for (HWND h : list) PostMessage(h, message, wParam, lParam);
        return TRUE;
    }
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = display().now();
    m.pt = s.cursorPos;
    // An empty handle is allowed and queues a message that belongs to no window. For a real window
    // its kind decides the route: a peer's queue, direct delivery, or our own queue.
    if (hwnd) {
        WindowRecord* w = find(hwnd);
        if (!w) return FALSE;
        if (isPeerWindow(*w)) return postToPeer(*w, message, wParam, lParam) ? TRUE : FALSE;
        if (!isOwnWindow(*w)) {
            recordForeign(*w, message, wParam, lParam, false);
            return TRUE;
        }
    }
    s.posted.push_back(m);
    return TRUE;
}

BOOL PostAppMessage(HANDLE task, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only task 0 is accepted; the message is then posted without a window.
    if (task.value != 0) return FALSE;
    return PostMessage(HWND(), message, wParam, lParam);
}

// Delivers at once and returns the handler's result, bypassing the queue. A broadcast, like an
// unknown window, returns 0.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd.value == broadcastValue) {
        // Handlers may create or destroy windows, so the loop runs over a copy of the list.
        std::vector<HWND> list = state().topLevels;
        for (HWND h : list) SendMessage(h, message, wParam, lParam);
        return 0;
    }
    WindowRecord* w = find(hwnd);
    if (!w) return 0;
    return deliver(*w, message, wParam, lParam);
}

// Only sets a flag. nextMessage turns it into WM_QUIT once no posted message fits the filter, so
// messages already posted are still seen first.
void PostQuitMessage(int exitCode) {
    UserState& s = state();
    s.quitPosted = true;
    s.quitCode = exitCode;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    // This uses up the character kept for the press, so each key message should be translated just
    // once.
    int c = characterForKeyMessage(*msg);
    if (c < 0) return FALSE;
    UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // The copy keeps the window, key data, time and position of the press; only the message and
    // wParam change.
    MSG m = *msg;
    m.message = charMessage;
    m.wParam = static_cast<WPARAM>(c);
    // The character comes before anything else waiting, as the key's own follow-up.
    state().posted.push_front(m);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    // A timer with its own procedure is called directly, so it works without a window too.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    WindowRecord* w = find(msg->hwnd);
    if (!w) return 0;
    // Reset before delivery, so a flag left by an earlier system key is not taken for this one.
    if (msg->message == WM_SYSKEYDOWN) state().sysKeyDefaulted = false;
    return deliver(*w, msg->message, msg->wParam, msg->lParam);
}

BOOL InSendMessage() { return FALSE; }

// Refers to the last message nextMessage handed out, including one only peeked at; WM_QUIT does
// not count.
DWORD GetMessageTime() { return state().lastMessage.time; }

DWORD GetMessagePos() {
    POINT p = state().lastMessage.pt;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    UserState& s = state();
    if (hwnd) {
        WindowRecord* w = find(hwnd);
        if (!w || !isOwnWindow(*w)) return 0;
    }
    // An interval of 0 is raised to 1, as a timer due again at once would never let a wait sleep.
    UINT interval = std::max<UINT>(elapse, 1);
    DWORD now = display().now();
    if (hwnd) {
        // Setting a timer with a known window and id restarts the existing one and does not add a
        // second.
        for (Timer& t : s.timers)
            if (t.hwnd == hwnd && t.id == id) {
                t.interval = interval;
                t.due = now + interval;
                t.proc = proc;
                return id ? id : 1;
            }
    } else {
        // Without a window the id passed in is ignored and a free one is chosen, skipping 0 when
        // the counter wraps.
        do {
            id = ++s.nextFreeTimerId;
        } while (id == 0 || std::any_of(s.timers.begin(), s.timers.end(),
                                        [&](const Timer& t) { return !t.hwnd && t.id == id; }));
    }
    Timer t;
    t.hwnd = hwnd;
    t.id = id;
    t.interval = interval;
    t.due = now + interval;
    t.proc = proc;
    s.timers.push_back(t);
    // 0 would mean failure, so a window's timer with id 0 is reported as 1 though it is stored as
    // 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& timers = state().timers;
    // Both window and id must match; a timer without a window is found only by the id SetTimer
    // returned.
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    // A WM_TIMER already taken but not yet handled stays harmless: nothing else is queued.
    return TRUE;
}

void platform::watchDescriptor(int fd, std::function<void()> woken) {
    UserState& s = state();
    if (fd < 0) {
        s.wakeSources = nullptr;
        s.onWake = nullptr;
        return;
    }
    s.wakeSources = [fd] { return std::vector<int>{fd}; };
    s.onWake = std::move(woken);
}
