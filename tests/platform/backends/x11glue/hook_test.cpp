// Keyboard hooks see keys before any window and may take them; a
// journal-playback hook's events are played to the window with the focus.
#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives keyboard and journal-playback hooks through a test driver and compares what the hook and
// window procedures recorded. The procedures are plain functions, so they share their records
// through globals, which the tests then check. A key goes to the newest keyboard hook first, and
// reaches the older hook and then the window only while each passes it on. Journal playback runs
// the other way: its procedure supplies the events and the target window records what arrives.
struct Seen {
    int code;
    WPARAM key;
    bool released;
    constexpr bool operator==(const Seen&) const = default;
};

std::vector<Seen> seenNew, seenOld;
std::vector<UINT> windowKeys;
HHOOK newHook, oldHook;

// Takes F12 (press and release) and passes the rest on.
LRESULT takeF12(int code, WPARAM key, LPARAM data) {
    // Bit 31 of the key data is set on release, so one press of F12 records false, then true.
    seenNew.push_back(Seen{code, key, (data & (1L << 31)) != 0});
    // A nonzero result takes the key, so neither the older hook nor the window gets it.
    if (code == HC_ACTION && key == VK_F12) return 1;
    // DefHookProc wants the address of the handle, unlike CallNextHookEx, which takes the handle
    // itself.
    return DefHookProc(code, key, data, &newHook);
}

LRESULT olderHook(int code, WPARAM key, LPARAM data) {
    seenOld.push_back(Seen{code, key, (data & (1L << 31)) != 0});
    return CallNextHookEx(oldHook, code, key, data);
}

LRESULT keyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        // Press and release store the same code, so typing A leaves 'A' twice.
        windowKeys.push_back(static_cast<UINT>(wParam));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND makeWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = keyProc;
    wc.lpszClassName = "glue_keys";
    RegisterClass(&wc);
    HWND w = CreateWindow("glue_keys", "keys", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, HWND(), HMENU(), HINSTANCE(),
                          nullptr);
    SetFocus(w);
    return w;
}

class Hooks : public ::testing::Test {
protected:
    // The hook handles and the journal are not reset here; a test that uses one assigns it first.
    void SetUp() override {
        seenNew.clear();
        seenOld.clear();
        windowKeys.clear();
    }
    platform::TestDriver driver;
};

TEST_F(Hooks, KeyboardHookTakesItsKeyAndPassesTheRestThroughTheChain) {
    makeWindow();
    // Order matters: the hook installed last is called first, so takeF12 can keep F12 from
    // olderHook.
    oldHook = SetWindowsHookEx(WH_KEYBOARD, olderHook, HINSTANCE(), HANDLE());
    newHook = SetWindowsHook(WH_KEYBOARD, takeF12);
    ASSERT_TRUE(oldHook);
    ASSERT_TRUE(newHook);
    std::string why;
    EXPECT_TRUE(platform::registerHookKey(VK_F12, 0, why)) << why;
    driver.pressKey(VK_F12);
    driver.pressKey('A');
    driver.runUntilIdle();
    EXPECT_EQ(seenNew, (std::vector<Seen>{{HC_ACTION, VK_F12, false}, {HC_ACTION, VK_F12, true},
                                          {HC_ACTION, 'A', false}, {HC_ACTION, 'A', true}}));
    // The older hook sees only what the newer passed on.
    EXPECT_EQ(seenOld, (std::vector<Seen>{{HC_ACTION, 'A', false}, {HC_ACTION, 'A', true}}));
    EXPECT_EQ(windowKeys, (std::vector<UINT>{'A', 'A'}));

    // Gone from the chain, the hook sees nothing more and F12 reaches the window.
    EXPECT_TRUE(UnhookWindowsHook(WH_KEYBOARD, takeF12));
    // A hook can be removed only once, so the second call has to report failure.
    EXPECT_FALSE(UnhookWindowsHook(WH_KEYBOARD, takeF12));
    EXPECT_TRUE(UnhookWindowsHookEx(oldHook));
    EXPECT_FALSE(UnhookWindowsHookEx(oldHook));
    seenNew.clear();
    windowKeys.clear();
    driver.pressKey(VK_F12);
    driver.runUntilIdle();
    EXPECT_TRUE(seenNew.empty());
    EXPECT_EQ(windowKeys, (std::vector<UINT>{VK_F12, VK_F12}));
}

TEST_F(Hooks, KeyboardHookSeesKeysBoundForAnotherProgram) {
    newHook = SetWindowsHook(WH_KEYBOARD, takeF12);
    HWND editor = driver.createForeignWindow("XTerm", "xterm", RECT{0, 0, 200, 100});
    driver.activate(editor);
    driver.runUntilIdle();
    // Drops whatever activation delivered, so the checks below see only the typed keys.
    driver.clearReceived(editor);
    driver.pressKey(VK_F12);
    driver.typeText("x");
    driver.runUntilIdle();
    // Two keys, each pressed and released, give four calls although another program's window is
    // active.
    EXPECT_EQ(seenNew.size(), 4u);
    EXPECT_EQ(driver.typedInto(editor), "x");
    for (const platform::DeliveredMessage& m : driver.received(editor)) EXPECT_NE(m.wParam, VK_F12);
    UnhookWindowsHook(WH_KEYBOARD, takeF12);
}

// A journal like the hook library's: a ring of key events, the current one
// given until skipped, the hook removed when the ring is empty.
struct Journal {
    std::vector<EVENTMSG> events;
    // Index of the event handed out by HC_GETNEXT. Only HC_SKIP advances it, so repeated requests
    // get the same event.
    std::size_t current = 0;
    HHOOK hook;
    std::vector<int> codes;
};
Journal journal;

LRESULT playback(int code, WPARAM wParam, LPARAM lParam) {
    journal.codes.push_back(code);
    if (code == HC_GETNEXT) {
        *reinterpret_cast<EVENTMSG*>(lParam) = journal.events[journal.current];
        // Zero means no delay before the event is played.
        return 0;
    }
    if (code == HC_SKIP) {
        // With four events the fourth skip makes current 4 and removes the hook at once; a further
        // HC_GETNEXT would read past the end.
        if (++journal.current == journal.events.size()) UnhookWindowsHookEx(journal.hook);
        return 0;
    }
    return CallNextHookEx(journal.hook, code, wParam, lParam);
}

EVENTMSG keyEvent(UINT message, WORD vk) {
    EVENTMSG e;
    e.message = message;
    // The virtual key sits in the low byte and the scan code in the next: 'V' (0x56) with scan
    // code 0x2F gives 0x2F56.
    e.paramL = vk | (static_cast<UINT>(MapVirtualKey(vk, 0)) << 8);
    e.paramH = 1;
    return e;
}

TEST_F(Hooks, JournalPlaybackTypesCtrlVIntoTheFocusedWindow) {
    const std::vector<EVENTMSG> ctrlV = {keyEvent(WM_KEYDOWN, VK_CONTROL), keyEvent(WM_KEYDOWN, 'V'),
                                         keyEvent(WM_KEYUP, 'V'), keyEvent(WM_KEYUP, VK_CONTROL)};
    struct Case {
        bool foreign;
    };
    for (Case c : {Case{true}, Case{false}}) {
        platform::TestDriver fresh;
        // SetUp runs once per test, not once per case, so the record is emptied here too.
        windowKeys.clear();
        HWND target = c.foreign ? fresh.createForeignWindow("XTerm", "xterm", RECT{0, 0, 200, 100}) : makeWindow();
        if (c.foreign) fresh.activate(target);
        fresh.runUntilIdle();
        if (c.foreign) fresh.clearReceived(target);
        journal = Journal{ctrlV, 0, HHOOK(), {}};
        // The target is ready before this point, and the handle is stored before the loop runs
        // because playback needs it to unhook itself.
        journal.hook = SetWindowsHookEx(WH_JOURNALPLAYBACK, playback, HINSTANCE(), HANDLE());
        ASSERT_TRUE(journal.hook);
        fresh.runUntilIdle();
        // Each event asked for, then skipped; the hook gone at the end.
        EXPECT_EQ(journal.codes, (std::vector<int>{HC_GETNEXT, HC_SKIP, HC_GETNEXT, HC_SKIP, HC_GETNEXT, HC_SKIP,
                                                   HC_GETNEXT, HC_SKIP}));
        // Failure here shows that playback already removed the hook on its last skip.
        EXPECT_FALSE(UnhookWindowsHookEx(journal.hook));
        if (c.foreign) {
            std::vector<std::pair<UINT, WPARAM>> got;
            for (const platform::DeliveredMessage& m : fresh.received(target))
                if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) got.emplace_back(m.message, m.wParam);
            EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{
                               {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'V'}, {WM_KEYUP, 'V'}, {WM_KEYUP, VK_CONTROL}}));
        } else {
            // The window procedure keeps only key codes, so this checks their order; the other
            // program's case also tells presses from releases.
            EXPECT_EQ(windowKeys, (std::vector<UINT>{VK_CONTROL, 'V', 'V', VK_CONTROL}));
        }
    }
}

TEST_F(Hooks, OnlyKnownHookTypesAreTaken) {
    EXPECT_FALSE(SetWindowsHook(7, takeF12));  // a mouse hook: not offered
    EXPECT_FALSE(SetWindowsHook(WH_KEYBOARD, nullptr));
    HHOOK none;
    // With no further hook in the chain, both calls return 0, which leaves the key untaken.
    EXPECT_EQ(DefHookProc(HC_ACTION, 'A', 0, &none), 0);
    EXPECT_EQ(CallNextHookEx(HHOOK(), HC_ACTION, 'A', 0), 0);
}

}  // namespace
