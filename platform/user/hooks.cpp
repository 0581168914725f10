/*
 * Keeps installed hooks in one list, newest first, and runs them for keyboard input and journal
 * playback. Only the newest hook of a kind is called directly; it reaches older ones through
 * CallNextHookEx or DefHookProc, which look up its id and go on down the list. playJournal pulls
 * events from a playback hook and turns them into key input. Keys registered with the display feed
 * the same keyboard hooks through a callback.
 */
#include "hooks.h"

#include "../context.h"
#include "user_constants.h"
#include "user_state.h"

#include <algorithm>
#include <vector>

namespace platform::user {

namespace {

struct HookEntry {
    WORD id = 0;
    int filter = 0;
    HOOKPROC proc = nullptr;
};

struct HookKey {
    WORD virtualKey = 0;
    unsigned modifiers = 0;
};

struct HookState : AreaState {
    std::vector<HookEntry> hooks;  // newest first
    WORD lastId = 0;
    std::vector<HookKey> keys;
    bool playing = false;  // a journal is being played: no second run from inside it
};

HookState& hookState() { return context().area<HookState>(Area::Hooks); }

// Ids are never 0, as that is the failure handle, and never one still in use. After 65535 the
// counter wraps to 0, which is skipped, and the search goes on from 1.
HHOOK install(int filter, HOOKPROC proc) {
    if (!proc || (filter != WH_KEYBOARD && filter != WH_JOURNALPLAYBACK)) return HHOOK();
    HookState& s = hookState();
    WORD id = s.lastId;
    do {
        id = static_cast<WORD>(id + 1);
    } while (id == 0 || std::any_of(s.hooks.begin(), s.hooks.end(), [&](const HookEntry& h) { return h.id == id; }));
    s.lastId = id;
    s.hooks.insert(s.hooks.begin(), HookEntry{id, filter, proc});
    return HHOOK(id);
}

// The first hook of the filter after the one named (or the newest, for 0).
const HookEntry* nextHook(int filter, WORD after) {
    HookState& s = hookState();
    // With after 0 the search starts at the first entry; otherwise entries are skipped up to and
    // including the one named.
    bool passed = after == 0;
    for (const HookEntry& h : s.hooks) {
        if (!passed) {
            passed = h.id == after;
            continue;
        }
        if (h.filter == filter) return &h;
    }
    return nullptr;
}

int filterOf(WORD id) {
    for (const HookEntry& h : hookState().hooks)
        if (h.id == id) return h.filter;
    return -1;
}

// Stays within the kind of the hook named, so a keyboard hook never passes a key to a playback
// hook. An id no longer installed, or the oldest hook of its kind, gives 0.
LRESULT callAfter(WORD after, int code, WPARAM wParam, LPARAM lParam) {
    int filter = filterOf(after);
    if (filter < 0) return 0;
    const HookEntry* next = nextHook(filter, after);
    if (!next) return 0;
    HOOKPROC proc = next->proc;  // the entry may go while the procedure runs
    return proc(code, wParam, lParam);
}

void playEvent(const EVENTMSG& m) {
    bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    bool up = m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
    if (!down && !up) return;  // only keys are played
    // A paramL of 0x1E41 holds virtual key 0x41 and, in the next byte, scan code 0x1E.
    WORD vk = static_cast<WORD>(m.paramL & 0xFF);
    bool extended = (m.paramH & 0x8000) != 0;
    // Real key events where the display can type them, so the program with the focus gets them as typed.
    if (display().desktop().playKey(down, vk, extended)) return;
    // The display could not type the key, so it goes into our own input queue instead.
    BackendEvent e;
    e.kind = down ? BackendEvent::Kind::KeyDown : BackendEvent::Kind::KeyUp;
    e.virtualKey = vk;
    e.scanCode = static_cast<BYTE>((m.paramL >> 8) & 0xFF);
    e.extended = extended;
    state().input.push_back(e);
}

}  // namespace

bool keyboardHookTakes(WORD virtualKey, LPARAM keyData) {
    // Tested first so that a program without hooks does not get a hook state created for each key.
    if (!context().has(Area::Hooks)) return false;
    const HookEntry* h = nextHook(WH_KEYBOARD, 0);
    if (!h) return false;
    HOOKPROC proc = h->proc;
    return proc(HC_ACTION, virtualKey, keyData) != 0;
}

void playJournal() {
    if (!context().has(Area::Hooks)) return;
    HookState& s = hookState();
    if (s.playing) return;
    s.playing = true;
    // A hook that never removes itself is still played a bounded run at a time.
    for (int played = 0; played < 1000; ++played) {
        // Looked up anew each turn, because the procedure may remove itself or install another
        // hook.
        const HookEntry* h = nextHook(WH_JOURNALPLAYBACK, 0);
        if (!h) break;
        HOOKPROC proc = h->proc;
        EVENTMSG m;
        m.time = display().now();
        proc(HC_GETNEXT, 0, reinterpret_cast<LPARAM>(&m));
        playEvent(m);
        // HC_SKIP moves the hook on to its next event. It goes to the saved procedure even if the
        // hook was removed during HC_GETNEXT.
        proc(HC_SKIP, 0, 0);
    }
    hookState().playing = false;
}

}  // namespace platform::user

using namespace platform::user;

HHOOK SetWindowsHook(int filterType, HOOKPROC proc) { return install(filterType, proc); }

BOOL UnhookWindowsHook(int filterType, HOOKPROC proc) {
    auto& hooks = hookState().hooks;
    // With the same procedure installed twice, the newest entry goes first.
    auto it = std::find_if(hooks.begin(), hooks.end(),
                           [&](const HookEntry& h) { return h.filter == filterType && h.proc == proc; });
    if (it == hooks.end()) return FALSE;
    hooks.erase(it);
    return TRUE;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* hook) {
    return hook ? callAfter(hook->value, code, wParam, lParam) : 0;
}

HHOOK SetWindowsHookEx(int filterType, HOOKPROC proc, HINSTANCE, HANDLE) { return install(filterType, proc); }

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto& hooks = hookState().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const HookEntry& h) { return h.id == hook.value; });
    if (!hook || it == hooks.end()) return FALSE;
    hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    return callAfter(hook.value, code, wParam, lParam);
}

namespace platform {

bool registerHookKey(WORD virtualKey, unsigned modifiers, std::string& why) {
    why.clear();
    auto& keys = hookState().keys;
    display();  // the keys are the display's: open it if no window has yet
    BackendKeyGrabs& grabs = display().keyGrabs();
    // The callback is in place before the key is grabbed, so no grabbed key arrives without a
    // receiver.
    grabs.setHook([](WORD vk, LPARAM data) { return keyboardHookTakes(vk, data); });
    if (!grabs.grab(virtualKey, modifiers & 7, why)) return false;
    // Registering a key again succeeds without a second entry. Only the three modifier bits are
    // compared.
    for (const HookKey& k : keys)
        if (k.virtualKey == virtualKey && k.modifiers == (modifiers & 7)) return true;
    keys.push_back(HookKey{virtualKey, modifiers & 7});
    return true;
}

void unregisterHookKey(WORD virtualKey, unsigned modifiers) {
    auto& keys = hookState().keys;
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](const HookKey& k) {
                                  return k.virtualKey == virtualKey && k.modifiers == (modifiers & 7);
                              }),
               keys.end());
    // Does not open a display merely to release a key.
    if (hasDisplay()) display().keyGrabs().ungrab(virtualKey, modifiers & 7);
}

}  // namespace platform
