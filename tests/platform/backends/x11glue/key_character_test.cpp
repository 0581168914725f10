// Characters of key presses: the display's keyboard layout decides them when
// it names one (a German or French keyboard), the key table when it does not.
#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<WPARAM> chars;
std::vector<WPARAM> sysChars;

LRESULT charProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) {
        chars.push_back(wParam);
        return 0;
    }
    if (message == WM_SYSCHAR) {
        sysChars.push_back(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND makeWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = charProc;
    wc.lpszClassName = "glue_chars";
    RegisterClass(&wc);
    HWND w = CreateWindow("glue_chars", "chars", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, HWND(), HMENU(), HINSTANCE(),
                          nullptr);
    SetFocus(w);
    return w;
}

platform::BackendEvent key(WORD vk, bool down, int character = -1) {
    platform::BackendEvent e;
    e.kind = down ? platform::BackendEvent::Kind::KeyDown : platform::BackendEvent::Kind::KeyUp;
    e.virtualKey = vk;
    e.scanCode = 0x10;
    e.character = character;
    return e;
}

TEST(KeyCharacters, LayoutCharacterWinsOverTheKeyTable) {
    struct Case {
        WORD vk;
        int character;  // what the layout gave, -1 for nothing
        WPARAM expected;
    };
    const Case cases[] = {
        {'Y', 'z', 'z'},                    // German: the key marked Y on a US keyboard types z
        {'A', 'q', 'q'},                    // French: A-key types q
        {VK_OEM_1, 0xFC, 0xFC},             // German u-umlaut, outside the US table
        {'2', 0xE9, 0xE9},                  // French e-acute on the 2 key
        {'B', -1, 'b'},                     // no layout character: the table
        {VK_RETURN, -1, 13},
    };
    for (const Case& c : cases) {
        platform::TestDriver driver;
        chars.clear();
        makeWindow();
        driver.display().pushEvent(key(c.vk, true, c.character));
        driver.display().pushEvent(key(c.vk, false));
        driver.runUntilIdle();
        ASSERT_EQ(chars.size(), 1u) << "key " << c.vk;
        EXPECT_EQ(chars[0], c.expected) << "key " << c.vk;
    }
}

TEST(KeyCharacters, EachQueuedPressKeepsItsOwnCharacter) {
    platform::TestDriver driver;
    chars.clear();
    makeWindow();
    // The same key twice with different characters (a dead key's outcome, a
    // changed group) queued before the loop takes either.
    driver.display().pushEvent(key('E', true, 0xEA));
    driver.display().pushEvent(key('E', false));
    driver.display().pushEvent(key('E', true, 'e'));
    driver.display().pushEvent(key('E', false));
    driver.display().pushEvent(key(VK_F2, true));
    driver.display().pushEvent(key(VK_F2, false));
    driver.runUntilIdle();
    EXPECT_EQ(chars, (std::vector<WPARAM>{0xEA, 'e'}));
}

TEST(KeyCharacters, ForeignWindowGetsTheLayoutCharacter) {
    platform::TestDriver driver;
    HWND other = driver.createForeignWindow("XTerm", "xterm", RECT{0, 0, 200, 100});
    driver.activate(other);
    driver.runUntilIdle();
    driver.clearReceived(other);
    driver.display().pushEvent(key(VK_OEM_3, true, 0xF6));
    driver.display().pushEvent(key(VK_OEM_3, false));
    driver.runUntilIdle();
    EXPECT_EQ(driver.typedInto(other), "\xF6");
}

TEST(KeyCharacters, APressTheLayoutTypesNothingWithGivesNoCharacter) {
    platform::TestDriver driver;
    chars.clear();
    makeWindow();
    // A dead key: its press types nothing, the key that follows types the made character.
    driver.display().pushEvent(key(VK_OEM_3, true, platform::BackendEvent::kTypesNothing));
    driver.display().pushEvent(key(VK_OEM_3, false));
    driver.display().pushEvent(key('E', true, 0xEA));
    driver.display().pushEvent(key('E', false));
    driver.runUntilIdle();
    EXPECT_EQ(chars, (std::vector<WPARAM>{0xEA}));
    HWND other = driver.createForeignWindow("XTerm", "xterm", RECT{0, 0, 200, 100});
    driver.activate(other);
    driver.runUntilIdle();
    driver.clearReceived(other);
    driver.display().pushEvent(key(VK_OEM_3, true, platform::BackendEvent::kTypesNothing));
    driver.display().pushEvent(key(VK_OEM_3, false));
    driver.runUntilIdle();
    EXPECT_EQ(driver.typedInto(other), "");
}

TEST(KeyCharacters, AltGrTypesCharactersNotMenuKeys) {
    platform::TestDriver driver;
    chars.clear();
    sysChars.clear();
    makeWindow();
    driver.display().pushEvent(key(VK_ALTGR, true, platform::BackendEvent::kTypesNothing));
    driver.display().pushEvent(key('Q', true, '@'));
    driver.display().pushEvent(key('Q', false));
    driver.display().pushEvent(key(VK_ALTGR, false));
    driver.runUntilIdle();
    EXPECT_EQ(chars, (std::vector<WPARAM>{'@'}));
    EXPECT_TRUE(sysChars.empty());
    EXPECT_GE(GetKeyState(VK_MENU), 0) << "AltGr is not Alt";
}

}  // namespace
