// The keyboard hook driven with key events on the headless display: which
// keys it takes, what it starts or raises, and what reaches the editor.
#include "hook_fixture.h"

#include "core/hot_key_setting.h"
#include "shared_state.h"

namespace {

using Keys = std::vector<std::pair<UINT, WPARAM>>;

// Outlives a single test, so SetUp() empties it. It holds an entry for each raise message the
// window below was sent.
std::vector<UINT> raises;
LRESULT mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == hotclaw::kRaiseMessage) raises.push_back(message);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The hook looks the main program up by this class name; a test that calls this has one running as
// far as the hook can tell.
HWND makeMainWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = mainWindowProc;
    wc.lpszClassName = "quilldex";
    RegisterClass(&wc);
    return CreateWindow("quilldex", "Quillery", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
}

class HookProcedure : public HookFixture {
protected:
    void SetUp() override {
        HookFixture::SetUp();
        raises.clear();
    }
};

// Each case begins with a library that has read no setting yet, so the fallback to F12 shows and
// no key is left over from the case before.
TEST_F(HookProcedure, HotKeySettingChoosesTheKeyAndItsExactModifiers) {
    struct Press {
        WORD key;
        unsigned modifiers;  // TestDriver bits: 1 Shift, 2 Control, 4 Alt
        bool taken;
    };
    // A key name has to match as a whole. In "F1 ,ALT" the blank spoils F1, so the entire setting
    // is dropped: plain F12 is the hot key, without Alt, and Alt+F1 goes to the editor.
    struct Case {
        const char* fkey;  // null: no quilldex.ini at all
        std::vector<Press> presses;
    } cases[] = {
        {nullptr, {{VK_F12, 0, true}, {VK_F11, 0, false}, {VK_F12, platform::TestDriver::Shift, false}}},
        {"f12", {{VK_F12, 0, true}}},
        {"F10", {{VK_F10, 0, true}, {VK_F12, 0, false}}},
        {"F1,ALT",
         {{VK_F1, platform::TestDriver::Alt, true},
          {VK_F1, 0, false},
          {VK_F1, platform::TestDriver::Alt | platform::TestDriver::Shift, false}}},
        {"SHIFT,F12,CTRL",
         {{VK_F12, platform::TestDriver::Shift | platform::TestDriver::Control, true},
          {VK_F12, platform::TestDriver::Control, false}}},
        // Settings naming no usable key fall back to F12 on the first reading.
        {"F13", {{VK_F12, 0, true}}},
        {"F1X", {{VK_F12, 0, true}, {VK_F1, 0, false}}},
        {"F1 ,ALT", {{VK_F12, 0, true}, {VK_F1, platform::TestDriver::Alt, false}}},
        {"ALT", {{VK_F12, 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fkey ? c.fkey : "(no file)");
        // Drops the hook of the case before; SETHOOK refuses a second one, so installHook() would
        // fail.
        library().reset();
        SetUp();
        starts.clear();
        if (c.fkey) settings(std::string("fkey=") + c.fkey + "\n");
        else unlink(folder.file("quilldex.ini").c_str());
        ASSERT_TRUE(installHook()) << HOOKERROR();
        for (const Press& p : c.presses) {
            SCOPED_TRACE(p.key);
            HWND w = editor();
            starts.clear();
            driver.pressKey(p.key, p.modifiers);
            settle();
            bool reached = false;
            // Only the key itself counts here, as the editor may get messages of the modifiers
            // even when the key is taken.
            for (const auto& [message, key] : keysOf(w)) reached = reached || key == p.key;
            EXPECT_EQ(reached, !p.taken);
            EXPECT_EQ(starts.size(), p.taken ? 1u : 0u);
        }
    }
}

// No main window is made in this test, so the hook has to go by the launcher: its second function,
// which returns startedRunning, says whether the started program still runs.
TEST_F(HookProcedure, StartsTheMainProgramOnceWithItsPathAndSlashB) {
    settings("fkey=F12\n");
    ASSERT_TRUE(installHook());
    HWND w = editor();
    driver.keyDown(VK_F12);
    settle();
    EXPECT_TRUE(starts.empty());  // on the release, as the window then gets no stray key-up
    driver.keyUp(VK_F12);
    settle();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, folder.file("quilldex"));
    EXPECT_EQ(starts[0].arguments, std::vector<std::string>{"/b"});
    EXPECT_TRUE(keysOf(w).empty());
    // The editor is remembered by the display's id, and found again.
    EXPECT_EQ(HWND(GETFOCUSWND()), w);
    // Forgets the remembered window, so GETFOCUSWND then gives 0.
    ENABLESYDLL();
    EXPECT_EQ(GETFOCUSWND(), 0);

    // Started and still making its window: more hot keys do nothing.
    startedRunning = true;
    starts.clear();
    driver.pressKey(VK_F12);
    driver.pressKey(VK_F12);
    settle();
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(keysOf(w).empty());
    // Once it has ended without a window, the hot key starts it again.
    startedRunning = false;
    driver.pressKey(VK_F12);
    settle();
    EXPECT_EQ(starts.size(), 1u);
}

// What was done with the press binds the release. With Ctrl let go first, F12 was taken while Ctrl
// was down, so its release is taken too and the editor sees only Ctrl go down and up. With Ctrl
// pressed late, the editor got F12 down and so must get F12 up, or the key would seem stuck to it.
TEST_F(HookProcedure, PressDecidesAndTheReleaseFollowsWhateverTheModifiersDo) {
    settings("fkey=F12,CTRL\n");
    ASSERT_TRUE(installHook());
    struct Case {
        const char* name;
        std::vector<std::pair<bool, WORD>> steps;  // (down, key)
        std::size_t startsExpected;
        Keys editorGets;
    } cases[] = {
        {"Ctrl let go first",
         {{true, VK_CONTROL}, {true, VK_F12}, {false, VK_CONTROL}, {false, VK_F12}},
         1,
         {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYUP, VK_CONTROL}}},
        {"F12 let go first",
         {{true, VK_CONTROL}, {true, VK_F12}, {false, VK_F12}, {false, VK_CONTROL}},
         1,
         {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYUP, VK_CONTROL}}},
        {"Ctrl pressed after F12",
         {{true, VK_F12}, {true, VK_CONTROL}, {false, VK_F12}, {false, VK_CONTROL}},
         0,
         {{WM_KEYDOWN, VK_F12}, {WM_KEYDOWN, VK_CONTROL}, {WM_KEYUP, VK_F12}, {WM_KEYUP, VK_CONTROL}}},
        {"held with repeats",
         {{true, VK_CONTROL}, {true, VK_F12}, {true, VK_F12}, {true, VK_F12}, {false, VK_F12}, {false, VK_CONTROL}},
         1,
         {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYUP, VK_CONTROL}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = editor();
        starts.clear();
        for (const auto& [down, key] : c.steps) down ? driver.keyDown(key) : driver.keyUp(key);
        settle();
        EXPECT_EQ(starts.size(), c.startsExpected);
        EXPECT_EQ(keysOf(w), c.editorGets);
    }
}

TEST_F(HookProcedure, RunningMainProgramIsRaisedForPressAndRelease) {
    settings("fkey=F12\n");
    ASSERT_TRUE(installHook());
    HWND w = editor();
    HWND main = makeMainWindow();
    ASSERT_TRUE(main);
    ASSERT_EQ(FindWindow("quilldex", nullptr), main);
    // Posted by hand first: it proves that the window gets raises, so the count below is the
    // hook's doing.
    PostMessage(main, hotclaw::kRaiseMessage, 0, 0);
    settle();
    ASSERT_EQ(raises.size(), 1u);
    raises.clear();
    driver.keyDown(VK_F12);
    driver.keyDown(VK_F12);  // a repeat
    driver.keyUp(VK_F12);
    settle();
    // One for the press, one for the repeat, one for the release.
    EXPECT_EQ(raises.size(), 3u);
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(keysOf(w).empty());
}

// The caption has to match an item of the list in full: "Notes" shares four letters with Notepad,
// which is not enough.
TEST_F(HookProcedure, CaptionSettingLimitsTheWindowsTheHotKeyWorksIn) {
    struct Case {
        const char* titles;
        const char* caption;
        bool starts;
    } cases[] = {
        {"Notepad|Write", "Write - notes.txt", true},
        {"Notepad|Write", "Notepad", true},
        {"Notepad|Write", "Notes", false},
        {"Notepad|Write", "", false},
        {"Notepad|Write|", "Notes", false},  // a '|' at the end adds no item
        {"Notepad||Write", "Notes", true},   // an empty item between two matches all
        {"", "", true},
        {"", "Notes", true},
        {"Wr\xE9te", "Wr\xE9te - Latin-1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.titles) + " / " + c.caption);
        library().reset();
        SetUp();
        starts.clear();
        settings(std::string("fkey=F12\ntitle=") + c.titles + "\n");
        ASSERT_TRUE(installHook());
        HWND w = editor(c.caption);
        driver.pressKey(VK_F12);
        settle();
        EXPECT_EQ(starts.size(), c.starts ? 1u : 0u);
        // A press either starts the program or reaches the editor, and not both.
        EXPECT_EQ(keysOf(w).empty(), c.starts);
    }
}

// No reset between cases, so each begins with the key the last one left. F5 with Alt is set first
// and outlasts F13, F0, a lone CTRL and F268, until F9 replaces it. F268 is 256 + 12: cut to one
// byte it would pass for F12.
TEST_F(HookProcedure, NewHotKeyIsReadAgainAndABadOneKeepsTheOld) {
    settings("fkey=F12\n");
    ASSERT_TRUE(installHook());
    struct Case {
        const char* fkey;
        WORD key;
        WORD modifiers;
    } cases[] = {
        {"F5,ALT", VK_F5, kHotKeyAlt}, {"F13", VK_F5, kHotKeyAlt}, {"F0,CTRL", VK_F5, kHotKeyAlt},
        {"CTRL", VK_F5, kHotKeyAlt},   {"F268", VK_F5, kHotKeyAlt}, {"F9", VK_F9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fkey);
        settings(std::string("fkey=") + c.fkey + "\n");
        // Gives 1 for an unusable setting too, as the old key stays in force.
        EXPECT_EQ(SETHOTKEY(), 1);
        EXPECT_EQ(library().hotKey(), c.key);
        EXPECT_EQ(library().hotKeyModifiers(), c.modifiers);
    }
    HWND w = editor();
    driver.pressKey(VK_F12);
    driver.pressKey(VK_F9);
    settle();
    EXPECT_EQ(keysOf(w), (Keys{{WM_KEYDOWN, VK_F12}, {WM_KEYUP, VK_F12}}));
    EXPECT_EQ(starts.size(), 1u);
}

// The first two calls fail, for an unknown name and for none, and must leave no hook behind, or
// the good call after them would be refused as a second one.
TEST_F(HookProcedure, HookIsLookedUpByNameAndRemovedAgain) {
    settings("fkey=F12\n");
    EXPECT_EQ(SETHOOK(WH_KEYBOARD, "NOSUCHPROC"), 0);
    EXPECT_NE(std::string(HOOKERROR()), "");
    EXPECT_EQ(SETHOOK(WH_KEYBOARD, nullptr), 0);
    ASSERT_TRUE(installHook());
    EXPECT_EQ(SETHOOK(WH_KEYBOARD, "MSGKEYBOARDFUNC"), 0);  // one hook, not two
    EXPECT_TRUE(CLEARHOOK(WH_KEYBOARD));
    EXPECT_FALSE(CLEARHOOK(WH_KEYBOARD));
    HWND w = editor();
    driver.pressKey(VK_F12);
    settle();
    EXPECT_EQ(keysOf(w), (Keys{{WM_KEYDOWN, VK_F12}, {WM_KEYUP, VK_F12}}));
    EXPECT_TRUE(starts.empty());
}

}  // namespace
