// The single-line edit field under the keyboard, the mouse and the clipboard.
#include "control_parent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using platform::TestDriver;

namespace {

std::string textOf(HWND h) {
    char buffer[512];
    GetWindowText(h, buffer, sizeof buffer);
    return buffer;
}

// The answer packs the start into the low word and the end into the high word, which is why
// expectations are built with MAKELONG.
DWORD selection(HWND edit) { return static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0)); }

// Once SetClipboardData has taken the block it belongs to the clipboard, so it is unlocked first
// and not freed here. A failed ASSERT leaves this helper but doesn't stop the calling test.
void putOnClipboard(HWND owner, const char* text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(std::strlen(text) + 1));
    std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// Returns an empty string both when the clipboard can't be opened and when it holds no text. The
// text is copied out before the block is unlocked.
std::string clipboardText(HWND owner) {
    std::string s;
    if (!OpenClipboard(owner)) return s;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        s = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return s;
}

struct EditFixture : ::testing::Test {
    // A style passed in replaces the default, so make(0, 40) gives a field without automatic
    // scrolling. The field gets the focus here because the tests type straight away.
    HWND make(DWORD style = ES_AUTOHSCROLL, int width = 200) {
        HWND e = parent.add("EDIT", "", WS_BORDER | style, RECT{10, 10, 10 + width, 34}, 5);
        SetFocus(e);
        driver.runUntilIdle();
        return e;
    }
    TestDriver driver;
    ControlParent parent;
};

TEST_F(EditFixture, TypingEditingKeysAndTheSelection) {
    HWND e = make();
    driver.typeText("hello world");
    driver.runUntilIdle();
    EXPECT_EQ(textOf(e), "hello world");
    EXPECT_EQ(selection(e), static_cast<DWORD>(MAKELONG(11, 11)));
    driver.pressKey(VK_HOME);
    driver.pressKey(VK_RIGHT, TestDriver::Shift);
    driver.pressKey(VK_RIGHT, TestDriver::Shift);
    driver.runUntilIdle();
    EXPECT_EQ(selection(e), static_cast<DWORD>(MAKELONG(0, 2)));
    // Typing replaces the selected "he", giving "Jllo world". The two backspaces ('\b' has the
    // same value as VK_BACK) leave "Jllo wor", and Delete at the start removes the J.
    driver.typeText("J");
    driver.pressKey(VK_END);
    driver.pressKey('\b');
    driver.pressKey(VK_BACK);
    driver.pressKey(VK_HOME);
    driver.pressKey(VK_DELETE);
    driver.runUntilIdle();
    EXPECT_EQ(textOf(e), "llo wor");
}

TEST_F(EditFixture, ChangesNotifyUpdateThenChangeOncePerEdit) {
    HWND e = make();
    // Drops whatever creation and focusing sent, since the whole sequence is compared below.
    parent.notifications.clear();
    driver.typeText("ab");
    driver.pressKey(VK_LEFT);  // moving the caret changes nothing
    driver.runUntilIdle();
    std::vector<WORD> expected = {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE};
    EXPECT_EQ(parent.codesOf(5), expected);
    (void)e;
}

TEST_F(EditFixture, CopyCutAndPasteThroughTheClipboard) {
    HWND e = make();
    driver.typeText("one two");
    // From the end, this selects back over the last word. The cut then leaves "one " with its
    // trailing space, and pasting at the start gives "twoone ".
    driver.pressKey(VK_LEFT, TestDriver::Shift | TestDriver::Control);
    driver.pressKey('C', TestDriver::Control);
    driver.runUntilIdle();
    EXPECT_EQ(clipboardText(parent.window()), "two");
    driver.pressKey('X', TestDriver::Control);
    driver.pressKey(VK_HOME);
    driver.pressKey('V', TestDriver::Control);
    driver.runUntilIdle();
    EXPECT_EQ(textOf(e), "twoone ");
}

TEST_F(EditFixture, APasteStopsAtTheFirstLineBreak) {
    HWND e = make();
    // Covers a CR LF pair, a lone line feed, a line feed at the very start, which pastes nothing,
    // and text without a break, which arrives whole.
    const char* cases[][2] = {{"first\r\nsecond", "first"}, {"up\nto", "up"}, {"\nnone", ""}, {"plain", "plain"}};
    for (auto& c : cases) {
        // The field is shared by the cases, so it is emptied to keep one result out of the next.
        SetWindowText(e, "");
        putOnClipboard(parent.window(), c[0]);
        driver.pressKey(VK_INSERT, TestDriver::Shift);
        driver.runUntilIdle();
        EXPECT_EQ(textOf(e), c[1]) << c[0];
    }
}

TEST_F(EditFixture, ALongPasteScrollsToItsEnd) {
    HWND e = make(ES_AUTOHSCROLL, 120);
    std::string text(20000, 'a');
    putOnClipboard(parent.window(), text.c_str());
    SendMessage(e, WM_PASTE, 0, 0);
    driver.runUntilIdle();
    EXPECT_EQ(GetWindowTextLength(e), 20000);
    // 20000 fits in 16 bits, so both halves of the packed selection can hold it.
    EXPECT_EQ(selection(e), static_cast<DWORD>(MAKELONG(20000, 20000)));
    POINT caret;
    GetCaretPos(&caret);
    RECT client;
    GetClientRect(e, &client);
    // The caret must be inside the field but in its right half. A view scrolled too far would show
    // the end of the text near the left edge.
    EXPECT_GT(caret.x, client.right / 2);
    EXPECT_LT(caret.x, client.right);
}

TEST_F(EditFixture, TheLimitCutsTypingAndPastingAndSaysSo) {
    HWND e = make();
    SendMessage(e, EM_LIMITTEXT, 5, 0);
    driver.typeText("abcdefg");
    driver.runUntilIdle();
    EXPECT_EQ(textOf(e), "abcde");
    SetWindowText(e, "abc");
    // An empty selection at 3 makes the paste append. The limit of 5 leaves room for two
    // characters, so "xyz" gives "abcxy".
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(3, 3));
    parent.notifications.clear();
    putOnClipboard(parent.window(), "xyz");
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(textOf(e), "abcxy");
    // The limit notice must come last, after any notices about the part that did fit.
    EXPECT_EQ(parent.codesOf(5).back(), EN_MAXTEXT);
}

TEST_F(EditFixture, UppercaseStyleAndSetSelTable) {
    HWND e = make(ES_AUTOHSCROLL | ES_UPPERCASE);
    driver.typeText("MixEd 1");
    driver.runUntilIdle();
    EXPECT_EQ(textOf(e), "MIXED 1");
    struct Case {
        WORD start, end;
        DWORD expected;
    };
    // The text is 7 characters long. Reversed ends are swapped, an end of 0xFFFF reaches to 7, and
    // an end of 200 is cut back to 7.
    const Case cases[] = {{0, 3, static_cast<DWORD>(MAKELONG(0, 3))},
                          {5, 2, static_cast<DWORD>(MAKELONG(2, 5))},
                          {0, 0xFFFF, static_cast<DWORD>(MAKELONG(0, 7))},
                          {4, 200, static_cast<DWORD>(MAKELONG(4, 7))}};
    for (const Case& c : cases) {
        SendMessage(e, EM_SETSEL, 0, MAKELPARAM(c.start, c.end));
        EXPECT_EQ(selection(e), c.expected) << c.start << "," << c.end;
    }
}

TEST_F(EditFixture, WithoutAutoScrollTheFieldRefusesWhatDoesNotFit) {
    HWND e = make(0, 40);
    driver.typeText("wwwwwwwwwwwwwwwwwwww");
    driver.runUntilIdle();
    std::string kept = textOf(e);
    EXPECT_GT(kept.size(), 0u);
    // How many letters fit depends on the font, so the test asks for some but not all of the 20,
    // and for a beep over those refused.
    EXPECT_LT(kept.size(), 20u);
    EXPECT_EQ(kept, std::string(kept.size(), 'w'));
    EXPECT_GT(driver.display().beeps(), 0);
}

TEST_F(EditFixture, AutoScrollKeepsTheCaretInViewAndAClickPlacesIt) {
    HWND e = make(ES_AUTOHSCROLL, 60);
    driver.typeText("abcdefghijklmnopqrstuvwxyz");
    driver.runUntilIdle();
    EXPECT_EQ(textOf(e), "abcdefghijklmnopqrstuvwxyz");
    POINT caret;
    GetCaretPos(&caret);
    RECT client;
    GetClientRect(e, &client);
    EXPECT_LT(caret.x, client.right);
    // Home scrolls the text back to its start, so a click 2 pixels from the left edge lands before
    // the first letter.
    driver.pressKey(VK_HOME);
    driver.runUntilIdle();
    driver.click(ControlParent::at(e, 2));
    driver.runUntilIdle();
    EXPECT_EQ(selection(e), static_cast<DWORD>(MAKELONG(0, 0)));
    // The letters contain no space, so a double click takes all 26 as one word, including those
    // scrolled out of view.
    driver.doubleClick(ControlParent::at(e, 20));
    driver.runUntilIdle();
    EXPECT_EQ(selection(e), static_cast<DWORD>(MAKELONG(0, 26)));
}

}  // namespace
