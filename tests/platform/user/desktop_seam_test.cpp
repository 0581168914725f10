// What USER asks of the desktop beyond its own windows, on the headless
// display's simulations: keys grabbed for the keyboard hooks and pressed at
// the display, another program's editor that has the keyboard and records
// what it is typed, and a second program of ours reached by FindWindow and
// PostMessage.
#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::TestDriver;

struct HookCall {
    WPARAM key;
    bool released;
    constexpr bool operator==(const HookCall&) const = default;
};

std::vector<HookCall> hookCalls;
WORD keptKey = 0;
// Set by a test: runs inside the hook at the press of the kept key.
void (*atHotKey)() = nullptr;

LRESULT keyboardHook(int code, WPARAM key, LPARAM data) {
    if (code != HC_ACTION) return 0;
    bool released = (data & (1L << 31)) != 0;
    hookCalls.push_back(HookCall{key, released});
    if (key != keptKey) return 0;
    if (!released && atHotKey) atHotKey();
    return 1;
}

class DesktopSeam : public ::testing::Test {
protected:
    void SetUp() override {
        hookCalls.clear();
        keptKey = VK_F12;
        atHotKey = nullptr;
        hook = SetWindowsHookEx(WH_KEYBOARD, keyboardHook, HINSTANCE(), HANDLE());
        ASSERT_TRUE(hook);
    }
    void TearDown() override { UnhookWindowsHookEx(hook); }
    TestDriver driver;
    HHOOK hook;
};

TEST_F(DesktopSeam, AGrabbedKeyPressedAtTheDisplayGoesToTheHookAndTheRestToTheEditor) {
    struct Case {
        WORD key;
        unsigned modifiers;
        bool kept;                        // what pressAtDisplay reports
        std::vector<HookCall> hookSees;
        std::vector<UINT> editorGets;
    };
    const Case cases[] = {
        // Grabbed and kept: the hook sees the press and its release, the editor nothing.
        {VK_F12, TestDriver::Control, true, {{VK_F12, false}, {VK_F12, true}}, {}},
        // Grabbed, passed on: replayed to the editor as typed.
        {VK_F9, TestDriver::Control, false, {{VK_F9, false}}, {WM_KEYDOWN, WM_KEYUP}},
        // The grabbed key with other modifiers is nobody's grab.
        {VK_F12, TestDriver::Shift, false, {}, {WM_KEYDOWN, WM_KEYUP}},
        // Never grabbed: the hook never hears of it.
        {VK_F11, TestDriver::None, false, {}, {WM_KEYDOWN, WM_KEYUP}},
    };
    std::string why;
    ASSERT_TRUE(platform::registerHookKey(VK_F12, TestDriver::Control, why)) << why;
    ASSERT_TRUE(platform::registerHookKey(VK_F9, TestDriver::Control, why)) << why;
    platform::ForeignId editor = driver.focusEditor("Editor", "notes.txt", RECT{0, 0, 400, 300});
    for (const Case& c : cases) {
        hookCalls.clear();
        driver.display().headlessDesktop().clear(editor);
        EXPECT_EQ(driver.pressAtDisplay(c.key, c.modifiers), c.kept) << c.key;
        EXPECT_EQ(hookCalls, c.hookSees) << c.key << " " << c.modifiers;
        std::vector<UINT> got;
        for (const platform::DeliveredMessage& m : driver.display().headlessDesktop().received(editor)) {
            got.push_back(m.message);
            EXPECT_EQ(m.wParam, c.key);
        }
        EXPECT_EQ(got, c.editorGets) << c.key << " " << c.modifiers;
    }
    // Unregistered, the key is the editor's again.
    platform::unregisterHookKey(VK_F12, TestDriver::Control);
    hookCalls.clear();
    EXPECT_FALSE(driver.pressAtDisplay(VK_F12, TestDriver::Control));
    EXPECT_TRUE(hookCalls.empty());
}

TEST_F(DesktopSeam, AKeyAnotherProgramHoldsCannotBeRegistered) {
    driver.display().headlessKeyGrabs().holdElsewhere(VK_F12, TestDriver::Control);
    std::string why;
    EXPECT_FALSE(platform::registerHookKey(VK_F12, TestDriver::Control, why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(platform::registerHookKey(VK_F12, TestDriver::Alt, why)) << why;
}

HWND focusAtHotKey;

TEST_F(DesktopSeam, AtTheHotKeyGetFocusNamesTheEditorAndWhatIsPostedToItIsTypedThere) {
    std::string why;
    ASSERT_TRUE(platform::registerHookKey(VK_F12, TestDriver::Control, why)) << why;
    platform::ForeignId editor = driver.focusEditor("EditorClass", "notes.txt - Editor", RECT{10, 20, 410, 320});
    focusAtHotKey = HWND();
    atHotKey = [] {
        focusAtHotKey = GetFocus();
        for (char c : std::string("GetDC("))
            PostMessage(focusAtHotKey, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
    };
    driver.advanceTime(1234);
    DWORD pressedAt = driver.display().now();
    EXPECT_TRUE(driver.pressAtDisplay(VK_F12, TestDriver::Control));
    driver.runUntilIdle();

    ASSERT_TRUE(focusAtHotKey);
    EXPECT_EQ(GetActiveWindow(), focusAtHotKey);
    EXPECT_TRUE(IsWindow(focusAtHotKey));
    char text[64];
    GetClassName(focusAtHotKey, text, sizeof text);
    EXPECT_STREQ(text, "EditorClass");
    GetWindowText(focusAtHotKey, text, sizeof text);
    EXPECT_STREQ(text, "notes.txt - Editor");
    RECT where;
    GetWindowRect(focusAtHotKey, &where);
    EXPECT_EQ(where, (RECT{10, 20, 410, 320}));
    // Exactly the characters, nothing else.
    const auto& got = driver.display().headlessDesktop().received(editor);
    ASSERT_EQ(got.size(), 6u);
    for (const platform::DeliveredMessage& m : got) {
        EXPECT_EQ(m.message, WM_CHAR);
        EXPECT_EQ(m.lParam, 1);
        EXPECT_FALSE(m.sent);
    }
    EXPECT_EQ(driver.typedInto(editor), "GetDC(");

    // Given the keyboard back, the editor is asked with the hot key's time.
    SetActiveWindow(focusAtHotKey);
    const auto& activations = driver.display().headlessDesktop().activations();
    ASSERT_FALSE(activations.empty());
    EXPECT_EQ(activations.back().window, editor);
    EXPECT_EQ(activations.back().userTime, pressedAt);

    // The editor closes: its window is gone for us too, and posting to it reaches nobody.
    driver.display().headlessDesktop().removeWindow(editor);
    EXPECT_FALSE(IsWindow(focusAtHotKey));
}

HWND ourWindow;
std::vector<UINT> ourMessages;

LRESULT ourProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER) ourMessages.push_back(message);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(DesktopSeam, AnotherProgramOfOursIsFoundByClassAndGetsPlainMessagesWithTheHotKeysTime) {
    constexpr UINT raise = WM_USER + 7;
    platform::HeadlessPeers& peers = driver.display().headlessPeers();
    platform::PeerAddress help = peers.addWindow("QuillHelpMain", "Help", 777);
    peers.addWindow("QuillOther", "Other", 778);

    EXPECT_FALSE(FindWindow("NoSuchClass", nullptr));
    HWND found = FindWindow("quillhelpmain", nullptr);  // class names compare ignoring case
    ASSERT_TRUE(found);
    EXPECT_EQ(FindWindow("QuillHelpMain", "Help"), found) << "the same window keeps its handle";
    EXPECT_FALSE(FindWindow("QuillHelpMain", "Not its caption"));

    std::string why;
    ASSERT_TRUE(platform::registerHookKey(VK_F12, TestDriver::Control, why)) << why;
    driver.advanceTime(500);
    DWORD pressedAt = driver.display().now();
    driver.pressAtDisplay(VK_F12, TestDriver::Control);
    EXPECT_TRUE(PostMessage(found, raise, 3, 4));
    // A message whose lParam would be a pointer into this process never crosses.
    char text[] = "caption";
    EXPECT_FALSE(PostMessage(found, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
    SendMessage(found, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    peers.setAnswer(99);
    EXPECT_EQ(SendMessage(found, raise, 5, 6), 99);

    const auto& got = peers.received(help);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, (platform::DeliveredMessage{raise, 3, 4, false}));
    EXPECT_EQ(got[0].userTime, pressedAt);
    EXPECT_EQ(got[1].message, (platform::DeliveredMessage{raise, 5, 6, true}));

    // The other program quits: a post to it fails.
    peers.removeWindow(help);
    EXPECT_FALSE(PostMessage(found, raise, 3, 4));
}

TEST_F(DesktopSeam, AMessageFromAnotherProgramOfOursArrivesInOurQueueWithItsUserTime) {
    constexpr UINT raise = WM_USER + 7;
    WNDCLASS wc{};
    wc.lpfnWndProc = ourProc;
    wc.lpszClassName = "QuillMain";
    ASSERT_TRUE(RegisterClass(&wc));
    ourWindow = CreateWindow("QuillMain", "Quillery", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, HWND(),
                             HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(ourWindow);
    ourMessages.clear();
    platform::HeadlessPeers& peers = driver.display().headlessPeers();
    FindWindow("NoSuchClass", nullptr);  // our side of the channel is open once USER has looked for a peer
    EXPECT_FALSE(peers.postFromPeer("NoSuchClass", raise, 0, 0, 4321));
    EXPECT_TRUE(peers.postFromPeer("QuillMain", raise, 1, 2, 4321));
    EXPECT_EQ(driver.display().userTime(), 4321u);
    driver.runUntilIdle();
    EXPECT_EQ(ourMessages, (std::vector<UINT>{raise}));
    // A window of ours that is not top-level or is going is never named.
    DestroyWindow(ourWindow);
    EXPECT_FALSE(peers.postFromPeer("QuillMain", raise, 1, 2, 0));
}

// A long-lived program (the hook tool) meets every window that ever has the
// focus: the handles of those that closed are let go, so the table never
// fills and the program can still make windows of its own.
TEST(DesktopWindows, HandlesOfClosedWindowsAreLetGoSoTheTableNeverFills) {
    TestDriver driver;
    platform::HeadlessDesktop& desktop = driver.display().headlessDesktop();
    HWND stillOpen;
    const platform::ForeignId kept = desktop.addWindow("Editor", "kept open");
    desktop.setFocused(kept);
    stillOpen = GetFocus();
    ASSERT_TRUE(stillOpen);
    for (int i = 0; i < 70000; ++i) {
        const platform::ForeignId id = desktop.addWindow("Editor", "short-lived");
        desktop.setFocused(id);
        ASSERT_TRUE(GetFocus()) << "window " << i;
        desktop.removeWindow(id);
    }
    desktop.setFocused(kept);
    EXPECT_EQ(GetFocus(), stillOpen) << "a window still open keeps its handle";
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ours_after_many";
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_TRUE(CreateWindow("ours_after_many", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr));
}

}  // namespace
