// Combo boxes of the three kinds: their field and list are real windows,
// the list follows typing, and picks reach the parent.
#include "control_parent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using platform::TestDriver;

namespace {

// Text longer than 255 characters would come back cut, since the buffer also holds the terminating
// zero.
std::string textOf(HWND h) {
    char buffer[256];
    GetWindowText(h, buffer, sizeof buffer);
    return buffer;
}

// The strings go in unsorted, so the indices the tests expect depend on CBS_SORT: HBRUSH 0, HDC 1,
// HWND 2, int 3, LPSTR 4, with case ignored.
void fill(HWND combo) {
    for (const char* s : {"HWND", "HDC", "HBRUSH", "LPSTR", "int"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
}

struct ComboFixture : ::testing::Test {
    HWND make(DWORD kind) {
        // The height of 150 includes the dropped list. A closed drop-down window is expected to be
        // shorter than that.
        HWND c = parent.add("COMBOBOX", "", kind | CBS_SORT | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_TABSTOP,
                            RECT{10, 10, 210, 160}, 7);
        fill(c);
        driver.runUntilIdle();
        return c;
    }
    TestDriver driver;
    ControlParent parent;
};

TEST_F(ComboFixture, SimpleBoxListFollowsTypingAndAPickFillsTheField) {
    HWND c = make(CBS_SIMPLE);
    HWND edit = GetDlgItem(c, 1001), list = GetDlgItem(c, 1000);
    ASSERT_TRUE(edit);
    ASSERT_TRUE(list);
    // Programs find the field among the children by its class name.
    char name[16];
    GetClassName(edit, name, sizeof name);
    EXPECT_STREQ(name, "Edit");
    EXPECT_TRUE(IsWindowVisible(list));
    // The combo box itself can't be typed into, so it must hand the focus on to its edit child for
    // the typing below to arrive.
    SetFocus(c);
    EXPECT_EQ(GetFocus(), edit);
    driver.typeText("hb");
    driver.runUntilIdle();
    // Typing moves the list to the first entry with that prefix, yet the field keeps what was
    // typed and isn't completed to HBRUSH.
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);  // HBRUSH, sorted first
    EXPECT_EQ(textOf(c), "hb");
    auto codes = parent.codesOf(7);
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_EDITCHANGE), codes.end());
    parent.notifications.clear();
    // Down moves from HBRUSH at 0 to HDC at 1 and copies it into the field. The parent must hear
    // of this as a selection change alone, with no CBN_EDITCHANGE, because nobody typed.
    driver.pressKey(VK_DOWN);
    driver.runUntilIdle();
    EXPECT_EQ(textOf(c), "HDC");
    EXPECT_EQ(parent.codesOf(7), (std::vector<WORD>{CBN_SELCHANGE}));
    int h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    parent.notifications.clear();
    // Aims at the middle of row 3, after 2 pixels of allowance for the top edge. With rows 16
    // pixels high this would be 2 + 48 + 8 = 58.
    driver.doubleClick(ControlParent::at(list, 20, 2 + 3 * h + h / 2));
    driver.runUntilIdle();
    EXPECT_EQ(textOf(c), "int");  // HBRUSH, HDC, HWND, int, LPSTR
    codes = parent.codesOf(7);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), CBN_DBLCLK);
}

TEST_F(ComboFixture, DropDownOpensByItsButtonAndClosesOnAPick) {
    HWND c = make(CBS_DROPDOWN);
    HWND list = GetDlgItem(c, 1000);
    RECT closed;
    GetWindowRect(c, &closed);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_LT(closed.bottom - closed.top, 150);
    // Four pixels in from the right edge falls on the drop-down button rather than the field.
    driver.click(POINT{closed.right - 4, (closed.top + closed.bottom) / 2});
    driver.runUntilIdle();
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    int h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    driver.click(ControlParent::at(list, 20, 2 + 4 * h + h / 2));
    driver.runUntilIdle();
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(textOf(c), "LPSTR");
    // The start index 0xFFFF means a search from the top in this short list. Matching is by prefix
    // and ignores case, so "hw" finds HWND at 2.
    EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, 0xFFFF, reinterpret_cast<LPARAM>("hw")), 2);
    EXPECT_EQ(textOf(c), "HWND");
    char item[16];
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item)), 3);
    EXPECT_STREQ(item, "HDC");
    EXPECT_EQ(SendMessage(c, CB_FINDSTRING, 0xFFFF, reinterpret_cast<LPARAM>("lp")), 4);
    SendMessage(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboFixture, DropDownListTakesNoTypingButTypeAheadAndArrows) {
    HWND c = make(CBS_DROPDOWNLIST);
    // This kind has no edit child, so the focus stays with the combo box and a typed letter picks
    // an entry instead of entering text.
    EXPECT_FALSE(GetDlgItem(c, 1001));
    SetFocus(c);
    driver.typeText("l");
    driver.runUntilIdle();
    EXPECT_EQ(textOf(c), "LPSTR");
    // With the list still closed, the arrow steps from LPSTR at 4 to int at 3.
    driver.pressKey(VK_UP);
    driver.runUntilIdle();
    EXPECT_EQ(textOf(c), "int");
    driver.pressKey(VK_F4);
    driver.runUntilIdle();
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(c, 1000)));
    // The focus going elsewhere closes the list.
    HWND other = parent.add("EDIT", "", WS_BORDER, RECT{300, 10, 400, 30}, 9);
    SetFocus(other);
    driver.runUntilIdle();
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(c, 1000)));
}

TEST_F(ComboFixture, TheListFollowsTypingPastSixtyFiveThousandEntries) {
    // There is no CBS_SORT here, so entries keep the order they are added in and each key's number
    // is also its index.
    HWND c = parent.add("COMBOBOX", "", CBS_SIMPLE | CBS_AUTOHSCROLL, RECT{10, 10, 210, 160}, 8);
    char key[16];
    for (int i = 0; i < 70000; ++i) {
        std::snprintf(key, sizeof key, "k%06d", i);
        SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key));
    }
    SetFocus(c);
    // The full key matches one entry. An index cut to 16 bits would come out as 69998 - 65536 =
    // 4462.
    driver.typeText("k069998");
    driver.runUntilIdle();
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 69998);
    HWND list = GetDlgItem(c, 1000);
    // The match must also have been scrolled into view: the top row may be the match itself or one
    // less than 18 rows above it.
    EXPECT_LE(SendMessage(list, LB_GETTOPINDEX, 0, 0), 69998);
    EXPECT_GT(SendMessage(list, LB_GETTOPINDEX, 0, 0), 69980);
}

// A program's own procedure for the field, passing everything on.
WNDPROC fieldBefore = nullptr;
// A window procedure takes no argument for the test's own data, so the count and the previous
// procedure live at namespace scope.
int fieldChars = 0;
LRESULT CALLBACK countingField(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) ++fieldChars;
    return CallWindowProc(fieldBefore, hwnd, message, wParam, lParam);
}

TEST_F(ComboFixture, TheFieldCanBeSubclassed) {
    HWND c = make(CBS_DROPDOWN);
    HWND edit = GetDlgItem(c, 1001);
    // The count outlives a single test run, so it starts again from zero here.
    fieldChars = 0;
    fieldBefore = reinterpret_cast<WNDPROC>(SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(countingField)));
    SetFocus(c);
    driver.typeText("int");
    driver.runUntilIdle();
    // Three characters pass through the added procedure and still do their usual work: the text
    // changes and the list moves to int at 3.
    EXPECT_EQ(fieldChars, 3);
    EXPECT_EQ(textOf(c), "int");
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 3);
    SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(fieldBefore));
}

TEST_F(ComboFixture, TheWheelScrollsTheListWhileItIsShown) {
    for (DWORD kind : {CBS_DROPDOWN, CBS_DROPDOWNLIST, CBS_SIMPLE}) {
        SCOPED_TRACE(kind);
        HWND c = make(kind);
        // With the five from fill this makes 45 entries, enough to scroll nine rows down. The
        // temporary string lives until SendMessage returns, so its pointer stays valid for the
        // call.
        for (int i = 0; i < 40; ++i)
            SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("name" + std::to_string(100 + i)).c_str()));
        HWND list = GetDlgItem(c, 1000);
        RECT field;
        GetWindowRect(c, &field);
        POINT onField{field.left + 20, field.top + 5};
        if (kind != CBS_SIMPLE) {
            // Closed, the wheel over the field leaves the list where it was.
            driver.turnWheel(onField, -WHEEL_DELTA);
            driver.runUntilIdle();
            EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
            driver.click(POINT{field.right - 4, field.top + 5});
            driver.runUntilIdle();
            ASSERT_TRUE(IsWindowVisible(list));
        }
        driver.turnWheel(ControlParent::at(list), -WHEEL_DELTA);
        driver.runUntilIdle();
        EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 3) << "over the list";
        // A notch is three rows, so two more notches take the top row from 3 to 9. Over the field
        // the wheel must reach the list just as it does over the list itself.
        driver.turnWheel(onField, -2 * WHEEL_DELTA);
        driver.runUntilIdle();
        EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 9) << "over the field";
        if (kind != CBS_SIMPLE) {
            EXPECT_TRUE(IsWindowVisible(list)) << "the wheel does not close the list";
        }
        // The next kind uses the same id and the same place, so this box has to go first.
        DestroyWindow(c);
    }
}

}  // namespace
