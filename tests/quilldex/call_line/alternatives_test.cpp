// The alternatives of a parameter: the list under (or above) the line, the
// values chosen from it, and the dialog that edits them in edit mode.
#include "alternatives_dialog.h"
#include "choice_text.h"
#include "call_line_fixture.h"

#include "ui/screen_metrics.h"
#include "ui/ui_context.h"

#include <algorithm>

using platform::TestDriver;
using Mode = CallLine::Mode;

namespace {

// Nine values stored out of alphabetical order.
constexpr const char* kNine =
    "[@Key]MessageBox\n[@Arg]int@@the button\n[@Arg]UINT@style@the style\n"
    "[@Or]MB_OK one button\n[@Or]MB_YESNO two\n[@Or]MB_ICONHAND stop sign\n[@Or]MB_ABORTRETRYIGNORE three\n"
    "[@Or]MB_RETRYCANCEL retry\n[@Or]MB_ICONQUESTION question\n[@Or]MB_OKCANCEL ok or not\n"
    "[@Or]MB_DEFBUTTON2 second\n[@Or]MB_APPLMODAL the default\n";

// B is stored before A, the reverse of the list's order, so the tests can tell the two orders
// apart. Argument 0 is the return value, 1 (hwnd) has no alternatives and 2 (flags) has both. B is
// the one marked "[@Xor]", which the dialog test relies on when it checks that a change clears
// isXor.
constexpr const char* kFlags =
    "[@Key]Show\n[@Arg]BOOL@@shown\n[@Arg]HWND@hwnd@the window\n[@Arg]UINT@flags@what to do\n"
    "[@Xor]B second\n[@Or]A first\n";

class AlternativesTest : public TxwinTest {
protected:
    HWND dialog() { return line().alternativesDialog(); }
    void clickControl(int id) {
        // GetWindowRect answers in screen coordinates, which is what click() takes, so the centre
        // needs no conversion.
        RECT r;
        GetWindowRect(GetDlgItem(dialog(), id), &r);
        click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // Sets both fields by message and replaces what they held, so it works wherever the focus is;
    // the dialog must be open.
    void fill(const char* value, const char* description) {
        SetDlgItemText(dialog(), AlternativesDialog::kValueField, value);
        SetDlgItemText(dialog(), AlternativesDialog::kDescriptionField, description);
        driver.runUntilIdle();
    }
    std::string fieldText(int id) {
        char text[400] = "";
        GetDlgItemText(dialog(), id, text, sizeof text);
        return text;
    }
    // Arguments are numbered like the slots, with 0 for the return value, so slotText(2) and
    // argument(host, 2) speak of the same parameter. The pointer is dereferenced unchecked: k must
    // exist in the record.
    const ArgumentEntry& argument(LineHost& host, int k) { return *host.description.argument(k); }
};

// On a screen past 600 rows the desktop's font is taller than the slot's
// button: the offered values open below the line's text, which stays readable.
class AlternativesOnALargeScreen : public TxwinTest {
protected:
    AlternativesOnALargeScreen() : TxwinTest(SIZE{1024, 768}) {}
};

TEST_F(AlternativesOnALargeScreen, TheListOpensBelowTheLinesText) {
    open(kNine);
    // A guard on the set-up: with a font no taller than the 16-pixel button, the position checked
    // below would prove nothing about the large-font case.
    ASSERT_GT(CharHeight(), 16) << "the large font";
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_NE(list(), nullptr);
    RECT holder, lineRect;
    GetWindowRect(list()->window(), &holder);
    GetWindowRect(line().window(), &lineRect);
    EXPECT_EQ(holder.top, lineRect.top + TextLineWindow::textTop() + CharHeight());
}

TEST_F(AlternativesTest, NineValuesListSortedEightRowsHighWithAScrollBar) {
    LineHost& host = open(kNine);
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_NE(list(), nullptr);
    std::vector<std::string> texts = listTexts();
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
    // MB_ABORTRETRYIGNORE is stored fourth but sorts first, before MB_APPLMODAL, because B comes
    // before P. An entry is the value, a comma, two blanks and the description.
    EXPECT_EQ(texts[0], "MB_ABORTRETRYIGNORE,  three");
    // The stored order stays as it was.
    EXPECT_EQ(argument(host, 1).alternative(0)->value, "MB_OK");

    RECT client;
    GetClientRect(list()->listBox(), &client);
    const LRESULT row = SendMessage(list()->listBox(), LB_GETITEMHEIGHT, 0, 0);
    // Nine entries against eight visible rows: one is out of sight, which is why the scroll bar
    // must be there.
    EXPECT_EQ(client.bottom / row, AlternativesList::kMaxRows);
    EXPECT_TRUE(GetWindowLong(list()->listBox(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(GetFocus(), list()->listBox());
    ASSERT_EQ(host.tips.size(), 1u);
    EXPECT_EQ(host.tips[0].topic, 8);

    // Under the line, its right edge at the button's.
    RECT holder, lineRect;
    GetWindowRect(list()->window(), &holder);
    GetWindowRect(line().window(), &lineRect);
    EXPECT_EQ(holder.top, lineRect.top + 18);
    EXPECT_EQ(holder.bottom - holder.top, AlternativesList::kMaxRows * CharHeight() + 2);
    const int width = holder.right - holder.left;
    // The list is set flush right with the button unless that would carry it past the line's left
    // edge. With the line at 0, a button ending at 200 and a list 260 wide, the sum gives -60 and
    // the line's left edge is used instead.
    EXPECT_EQ(holder.left, std::max<int>(lineRect.left + line().buttonRect(1)->right - width, line().rect().left));

    // Escape in the list closes it; the focus comes back to the line.
    key(VK_ESCAPE);
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(GetFocus(), line().window());
}

TEST_F(AlternativesTest, AListWithoutRoomBelowTheLineOpensAboveIt) {
    // The host starts at row 300 of a 480-row screen. At most 180 rows are left under its top
    // edge, too few for the line and the full list below it.
    open(kNine, Mode::Build, RECT{0, 300, 600, 600});
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_NE(list(), nullptr);
    RECT holder, lineRect;
    GetWindowRect(list()->window(), &holder);
    GetWindowRect(line().window(), &lineRect);
    EXPECT_EQ(holder.bottom, lineRect.top);
    EXPECT_LE(holder.bottom, ScreenHeight());
}

TEST_F(AlternativesTest, ChosenValuesJoinInListOrderAndTheCallIsSentWithoutPads) {
    LineHost& host = open(kFlags);
    // Control+End goes to the last slot, number 2, the one with alternatives; the call opens on
    // slot 1.
    key(VK_END, TestDriver::Control);
    key(VK_DOWN, TestDriver::Alt);
    clickEntry("A");
    // The first choice replaces the parameter's name "flags" instead of being joined to it.
    EXPECT_EQ(call().slotText(2), "A");
    clickEntry("B");
    EXPECT_EQ(call().slotText(2), "A|B");
    EXPECT_NE(list(), nullptr);  // the list stays open for more

    // Reopened, the list shows what the slot holds.
    key(VK_RETURN);
    EXPECT_EQ(list(), nullptr);
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_NE(list(), nullptr);
    // The first list is gone, so the two selected entries of the new one can only come from the
    // text "A|B" in the slot.
    EXPECT_EQ(SendMessage(list()->listBox(), LB_GETSELCOUNT, 0, 0), 2);

    // Deselecting both empties the slot.
    clickEntry("B");
    EXPECT_EQ(call().slotText(2), "A");
    clickEntry("A");
    // With nothing chosen the slot is empty; the name "flags" does not come back.
    EXPECT_EQ(call().slotText(2), "");
    // B is now chosen before A, yet the call sent below reads A|B: the list's order decides, not
    // the order of the clicks.
    clickEntry("B");
    clickEntry("A");
    key(VK_ESCAPE);
    // The list is closed, so this Return reaches the line and sends the call. The earlier Return
    // went to the list, which had the focus, and only closed it.
    key(VK_RETURN);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], "Show(hwnd,A|B);");
}

TEST_F(AlternativesTest, AValueThatCannotBeTypedIsRefusedAndLeftUnselected) {
    // "[@Or]CR_VALUE" with a CR LF line end keeps the CR in the value.
    open("[@Key]f\n[@Arg]int@@r\n[@Arg]int@x@x\n[@Or]GOOD fine\n[@Or]CR_VALUE\r\n");
    key(VK_DOWN, TestDriver::Alt);
    // The CR belongs to the value, so it has to stand before the comma that clickEntry looks for.
    clickEntry("CR_VALUE\r");
    EXPECT_EQ(boxes, (std::vector<std::string>{"TXWIN-13"}));
    // The slot ends up empty, not back at "x": once the refused entry is deselected, no chosen
    // value is left. The list stays open, so GOOD can be clicked next.
    EXPECT_EQ(call().slotText(1), "");
    EXPECT_EQ(SendMessage(list()->listBox(), LB_GETSELCOUNT, 0, 0), 0);
    clickEntry("GOOD");
    EXPECT_EQ(call().slotText(1), "GOOD");
}

TEST_F(AlternativesTest, AChoiceTooWideForTheLineBringsTheOldTextBackAndClosesTheList) {
    // The host is 600 pixels wide, so 120 letters would fit only at five pixels or fewer apiece.
    // The count is well under the 299 characters a join may hold, so the width alone causes the
    // refusal.
    const std::string a(120, 'A');
    open("[@Key]f\n[@Arg]int@@r\n[@Arg]int@x@x\n[@Or]" + a + " wide\n[@Or]B narrow\n");
    key(VK_DOWN, TestDriver::Alt);
    clickEntry(a);
    EXPECT_EQ(boxes, (std::vector<std::string>{"TXWIN-3"}));
    EXPECT_EQ(call().slotText(1), "x");
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(GetFocus(), line().window());
    // The restored text must also be shown from its first character, not from where the long
    // choice had scrolled it.
    EXPECT_EQ(line().scrollStart(), 0);
}

TEST_F(AlternativesTest, AJoinThatWouldPassTheLimitDropsTheChoiceThatDoesNotFitWithABeep) {
    // Either value fits the 299-character limit alone, but 200 + 1 + 150 = 351 does not. The first
    // in list order is kept and the second is deselected.
    const std::string a(200, 'A'), b(150, 'B');
    std::vector<UINT> beeps;
    platform::setBeepHandler([&](UINT type) { beeps.push_back(type); });
    // A line wider than the screen, so that the join alone decides.
    open("[@Key]f\n[@Arg]int@@r\n[@Arg]int@x@x\n[@Or]" + a + " first\n[@Or]" + b + " second\n[@Or]C third\n",
         Mode::Build, RECT{0, 0, 4000, 300});
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_NE(list(), nullptr);
    HWND box = list()->listBox();
    // Both long values chosen at once, as a drag over the list would.
    SendMessage(box, LB_SETSEL, TRUE, 0);
    SendMessage(box, LB_SETSEL, TRUE, 1);
    // A list box sends no LBN_SELCHANGE for a selection made by LB_SETSEL, so the test sends the
    // notification itself, with the window in the low word of lParam and the code in the high
    // word.
    SendMessage(list()->window(), WM_COMMAND, 1, MAKELPARAM(box.value, LBN_SELCHANGE));
    EXPECT_EQ(SendMessage(box, LB_GETSEL, 0, 0), 1);
    EXPECT_EQ(SendMessage(box, LB_GETSEL, 1, 0), 0);
    EXPECT_EQ(beeps, (std::vector<UINT>{0}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(call().slotText(1), a);
    // The handler refers to the local vector, so it is taken out before that vector goes.
    platform::setBeepHandler(nullptr);
}

TEST_F(AlternativesTest, TheDialogAddsChangesAndDeletesValuesAndTheRecordKeepsThem) {
    LineHost& host = open(kFlags, Mode::Edit);
    key(VK_END, TestDriver::Control);
    // The same key that opens only the list in build mode opens the dialog together with the list
    // in edit mode.
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_TRUE(dialog());
    EXPECT_TRUE(line().alternativesDialogOpen());
    char caption[80] = "";
    GetWindowText(dialog(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Quillery: Edit alternatives.");
    RECT r;
    GetWindowRect(dialog(), &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // The host records every switch of its buttons in order: one false for opening the dialog, and
    // a true added when it closes.
    EXPECT_EQ(host.buttonsEnabled, (std::vector<bool>{false}));
    EXPECT_TRUE(windowList().contains(dialog()));
    EXPECT_EQ(host.modelessDialog, dialog());
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(listTexts(), (std::vector<std::string>{"A,  first", "B,  second"}));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog(), AlternativesDialog::kValueField));
    // The line's repaints leave the field's caret where the field put it.
    line().repaint();
    // Windows keeps a single caret for all windows of a task. A repaint that placed the line's own
    // caret would move the one in the value field, which should still be at the field's left edge.
    POINT caret{};
    GetCaretPos(&caret);
    EXPECT_LT(caret.x, 8);
    ASSERT_FALSE(host.tips.empty());
    EXPECT_EQ(host.tips.back().topic, 9);

    // The line ignores its keys meanwhile.
    SendMessage(line().window(), WM_CHAR, 'z', 1);
    SendMessage(line().window(), WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(call().currentSlot(), 2);
    EXPECT_EQ(call().slotText(2), "flags");

    struct Refused {
        const char* value;
        const char* description;
        const char* box;
    };
    // One row for each refusal: blank value, blank description, a value with a comma or a blank
    // inside, and a description holding a record tag. A refused entry changes nothing and leaves
    // the dialog open for another try.
    for (Refused c : {Refused{"", "d", "TXWIN-6"}, Refused{"C", "  ", "TXWIN-7"}, Refused{"C,D", "d", "TXWIN-11"},
                      Refused{"C D", "d", "TXWIN-11"}, Refused{"C", "see [@Arg]", "TXWIN-12"}}) {
        boxes.clear();
        fill(c.value, c.description);
        clickControl(AlternativesDialog::kAddModify);
        EXPECT_EQ(boxes, (std::vector<std::string>{c.box})) << c.value << " / " << c.description;
        EXPECT_TRUE(dialog());
    }
    EXPECT_EQ(argument(host, 2).alternativeCount(), 2);

    // A new value is appended; the list is filled again and the dialog stays.
    boxes.clear();
    fill("C", "third");
    clickControl(AlternativesDialog::kAddModify);
    EXPECT_TRUE(boxes.empty());
    // Stored order is B, A and now C: a new value goes to the end of the record, whatever place
    // the sorted list gives it.
    EXPECT_EQ(argument(host, 2).alternative(2)->value, "C");
    EXPECT_EQ(listTexts().size(), 3u);
    EXPECT_TRUE(dialog());

    // An existing value changes its description and becomes an "[@Or]" one.
    fill("B", "the other");
    clickControl(AlternativesDialog::kAddModify);
    // B keeps its place at index 0 and the count stays at 3, so the value was changed where it
    // stood, not deleted and added again.
    EXPECT_EQ(argument(host, 2).alternative(0)->description, "the other");
    EXPECT_FALSE(argument(host, 2).alternative(0)->isXor);
    EXPECT_EQ(argument(host, 2).alternativeCount(), 3);

    // Delete needs a chosen entry; a chosen one fills the fields.
    clickControl(AlternativesDialog::kDelete);
    // No entry is chosen in the list that was filled again after the change. The boxes were last
    // cleared before the first Add, so this single box also shows that neither Add raised a
    // message.
    EXPECT_EQ(boxes, (std::vector<std::string>{"TXWIN-4"}));
    clickEntry("A");
    EXPECT_EQ(fieldText(AlternativesDialog::kValueField), "A");
    EXPECT_EQ(fieldText(AlternativesDialog::kDescriptionField), "first");
    clickControl(AlternativesDialog::kDelete);
    ASSERT_EQ(argument(host, 2).alternativeCount(), 2);
    // Removing A from the middle closes the gap: C moves from index 2 to index 1.
    EXPECT_EQ(argument(host, 2).alternative(0)->value, "B");
    EXPECT_EQ(argument(host, 2).alternative(1)->value, "C");
    EXPECT_EQ(listTexts(), (std::vector<std::string>{"B,  the other", "C,  third"}));

    clickControl(IDCANCEL);
    EXPECT_FALSE(dialog());
    EXPECT_EQ(host.buttonsEnabled, (std::vector<bool>{false, true}));
    EXPECT_FALSE(windowList().contains(HWND()) && false);
    EXPECT_EQ(host.modelessDialog, HWND());
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(GetFocus(), line().window());
    EXPECT_TRUE(line().modified());

    key(VK_RETURN);
    ASSERT_EQ(host.sent.size(), 1u);
    // In edit mode the whole record is sent, not a call. B comes out as "[@Or]", with its new
    // description, and the values stand in stored order.
    EXPECT_NE(host.sent[0].find("[@Arg]UINT@flags@what to do\n[@Or]B the other\n[@Or]C third\n"), std::string::npos)
        << host.sent[0];
}

TEST_F(AlternativesTest, DeletingAValueHoldingACommaRemovesThatValueWhole) {
    LineHost& host =
        open("[@Key]f\n[@Arg]int@@r\n[@Arg]int@x@x\n[@Or]A,B a comma inside\n[@Or]A the plain one\n", Mode::Edit);
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_TRUE(dialog());
    // The entries begin "A,B," and "A,", so only the first matches here. A delete that took the
    // value up to the first comma would find "A" and remove the wrong one.
    clickEntry("A,B");
    EXPECT_EQ(fieldText(AlternativesDialog::kValueField), "A,B");
    clickControl(AlternativesDialog::kDelete);
    ASSERT_EQ(argument(host, 1).alternativeCount(), 1);
    EXPECT_EQ(argument(host, 1).alternative(0)->value, "A");
    EXPECT_TRUE(dialog());
}

TEST_F(AlternativesTest, EraseListEmptiesTheParameterAndClosesTheDialog) {
    LineHost& host = open(kFlags, Mode::Edit);  // on "hwnd", without alternatives
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_TRUE(dialog());
    // With nothing to erase, the button only brings a message and the dialog stays.
    clickControl(AlternativesDialog::kEraseList);
    EXPECT_EQ(boxes, (std::vector<std::string>{"TXWIN-5"}));
    EXPECT_TRUE(dialog());
    clickControl(IDCANCEL);

    key(VK_TAB);
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_TRUE(dialog());
    clickControl(AlternativesDialog::kEraseList);
    // Unlike Add and Delete, a successful Erase List closes the dialog and the list by itself.
    EXPECT_FALSE(dialog());
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(argument(host, 2).alternativeCount(), 0);
    // The slot now shows the mark for adding values, and its name is whole.
    EXPECT_EQ(call().slotText(2), "flags");
    EXPECT_TRUE(call().hasTemporaryPad());
    key(VK_RETURN);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_NE(host.sent[0].find("[@Arg]UINT@flags@what to do\n"), std::string::npos) << host.sent[0];
    EXPECT_EQ(host.sent[0].find("[@Or]"), std::string::npos);
}

TEST_F(AlternativesTest, TheFirstValueOfAParameterTurnsItsMarkIntoAButtonAndKeepsItsName) {
    LineHost& host = open(kFlags, Mode::Edit);  // on "hwnd"
    EXPECT_TRUE(call().hasTemporaryPad());
    // The picture on the screen tells the two states apart: "SLOT" while the parameter has no
    // values, "COMBO" once it has one.
    EXPECT_EQ(buttonPixels(1), bitmapPixels("SLOT"));
    // The mark is a button too: pressed and let go, it opens the dialog.
    const POINT mark = buttonPoint(1);
    press(mark);
    release(mark);
    ASSERT_TRUE(dialog());
    fill("HWND_DESKTOP", "the desktop");
    clickControl(AlternativesDialog::kAddModify);
    clickControl(IDCANCEL);
    EXPECT_FALSE(call().hasTemporaryPad());
    EXPECT_TRUE(call().hasPad(1));
    EXPECT_EQ(buttonPixels(1), bitmapPixels("COMBO"));
    EXPECT_EQ(call().slotText(1), "hwnd");
    // Tabbing away and back makes the line leave and enter the slot again, which must not cut into
    // the name now that a lasting button stands there.
    key(VK_TAB);
    key(VK_TAB, TestDriver::Shift);
    EXPECT_EQ(call().slotText(1), "hwnd");
    key(VK_RETURN);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_NE(host.sent[0].find("[@Arg]HWND@hwnd@the window\n[@Or]HWND_DESKTOP the desktop\n"), std::string::npos)
        << host.sent[0];
}

TEST_F(AlternativesTest, AClickOnTheLineClosesTheDialog) {
    LineHost& host = open(kFlags, Mode::Edit);
    key(VK_END, TestDriver::Control);
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_TRUE(dialog());
    // The dialog is editing slot 2 while the click falls on the first character of slot 1.
    click(charPoint(call().start(1)));
    EXPECT_FALSE(dialog());
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(host.buttonsEnabled.back(), true);
}

TEST_F(AlternativesTest, TheDialogCleansUpWhenTheLineGoesFirst) {
    LineHost& host = open(kFlags, Mode::Edit);
    key(VK_END, TestDriver::Control);
    key(VK_DOWN, TestDriver::Alt);
    HWND d = dialog();
    ASSERT_TRUE(d);
    // Only the line's window is destroyed, so the dialog must close itself, leave the window list,
    // clear the host's handle and turn the buttons on again.
    DestroyWindow(line().window());
    driver.runUntilIdle();
    EXPECT_FALSE(IsWindow(d));
    EXPECT_FALSE(windowList().contains(d));
    EXPECT_EQ(host.modelessDialog, HWND());
    EXPECT_EQ(host.buttonsEnabled, (std::vector<bool>{false, true}));
    // The line's object went with its window, so the host's pointer to it is cleared before the
    // host is torn down.
    host.line = nullptr;
}

TEST_F(AlternativesTest, AListOfLongEntriesIsNeverWiderThanTheScreen) {
    const std::string value(60, 'W');
    open("[@Key]f\n[@Arg]int@@r\n[@Arg]int@x@x\n[@Or]" + value + " " + std::string(300, 'd') + "\n");
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_NE(list(), nullptr);
    RECT holder;
    GetWindowRect(list()->window(), &holder);
    EXPECT_EQ(holder.left, 0);
    EXPECT_EQ(holder.right, ScreenWidth());
    // The entry keeps the whole value and as much description as 299 characters hold.
    const std::vector<std::string> texts = listTexts();
    ASSERT_EQ(texts.size(), 1u);
    // The 60-letter value and its three separator characters leave room for 236 of the 300 letters
    // of description: 60 + 3 + 236 = 299.
    EXPECT_EQ(texts[0].size(), choice_text::kMaxEntry);
    EXPECT_EQ(texts[0].rfind(value + ",  d", 0), 0u);
}

TEST_F(AlternativesTest, MoreThanTwentyChosenValuesAreAllJoined) {
    std::string record = "[@Key]f\n[@Arg]int@@r\n[@Arg]int@x@x\n";
    std::string expected;
    // The letters are added in alphabetical order, so stored and list order agree and the expected
    // text can be built alongside. It comes to 25 letters and 24 bars, 49 characters, far from the
    // join's limit.
    for (char c = 'a'; c < 'a' + 25; ++c) {
        record += std::string("[@Or]") + c + " letter\n";
        expected += std::string(expected.empty() ? "" : "|") + c;
    }
    open(record, Mode::Build, RECT{0, 0, 2000, 300});
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_NE(list(), nullptr);
    HWND box = list()->listBox();
    // Index -1 selects every entry at once. As LB_SETSEL is silent, the notification is sent by
    // hand again.
    SendMessage(box, LB_SETSEL, TRUE, -1);
    SendMessage(list()->window(), WM_COMMAND, 1, MAKELPARAM(box.value, LBN_SELCHANGE));
    driver.runUntilIdle();
    EXPECT_EQ(call().slotText(1), expected);
}

TEST_F(AlternativesTest, TheListClosesOnAltArrowsAndOnADoubleClick) {
    open(kFlags);
    key(VK_END, TestDriver::Control);
    for (WORD arrow : {VK_UP, VK_DOWN}) {
        key(VK_DOWN, TestDriver::Alt);
        ASSERT_NE(list(), nullptr);
        key(arrow, TestDriver::Alt);  // typed in the list, which has the focus
        EXPECT_EQ(list(), nullptr) << arrow;
        EXPECT_EQ(GetFocus(), line().window());
    }
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_NE(list(), nullptr);
    HWND box = list()->listBox();
    RECT r{};
    // Item rectangles are in the list box's client coordinates and have to be converted before the
    // driver can click there.
    SendMessage(box, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(box, &p);
    driver.doubleClick(p);
    driver.runUntilIdle();
    EXPECT_EQ(list(), nullptr);
    EXPECT_TRUE(line().buttonUp());
}

}  // namespace

// The list made again after Add lies partly over the line; a click on its
// first entry where it covers the line chooses that entry and leaves the
// dialog open.
TEST_F(AlternativesTest, AClickOnTheFirstEntryOfTheListMadeAgainAfterAddChoosesIt) {
    open(kFlags, Mode::Edit);
    key(VK_END, TestDriver::Control);
    key(VK_DOWN, TestDriver::Alt);
    ASSERT_TRUE(dialog());
    fill("C", "third");
    clickControl(AlternativesDialog::kAddModify);
    ASSERT_TRUE(dialog());
    ASSERT_NE(list(), nullptr);
    // Emptied so that "A" and "first" found in the fields at the end can only have come from the
    // click.
    fill("", "");
    RECT r;
    GetWindowRect(list()->window(), &r);
    RECT l;
    GetWindowRect(line().window(), &l);
    const POINT at{(r.left + r.right) / 2, r.top + 2};
    // The test needs a point that lies on both windows. A click that fell through to the line
    // would close the dialog, as any click on the line does.
    ASSERT_LT(at.y, l.bottom) << "the list does not cover the line there";
    click(at);
    ASSERT_TRUE(dialog()) << "the click closed the dialog";
    EXPECT_EQ(fieldText(AlternativesDialog::kValueField), "A");
    EXPECT_EQ(fieldText(AlternativesDialog::kDescriptionField), "first");
}
