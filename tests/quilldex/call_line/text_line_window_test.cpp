// The text line window on the headless screen: what it draws, how keys and
// clicks move through the slots, the drop-down button, scrolling by slots
// and the fit test, recolouring, and the characters it lets into a call.
#include "call_line_fixture.h"

#include "ui/edit_text_dialog.h"
#include "ui/screen_metrics.h"

#include "modal_script.h"

#include <algorithm>

using platform::TestDriver;
using Mode = CallLine::Mode;

namespace {

constexpr COLORREF kTeal = RGB(0, 128, 128);

// How many pixels of a colour a screen rectangle holds.
int countColour(TestDriver& driver, RECT r, COLORREF colour) {
    const platform::gdi::Surface screen = driver.screen();
    const platform::gdi::Pixel wanted = platform::gdi::pixelFromColor(colour);
    int n = 0;
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min<int>(r.bottom, screen.height()); ++y)
        for (int x = std::max(0, static_cast<int>(r.left)); x < std::min<int>(r.right, screen.width()); ++x)
            n += screen.row(y)[x] == wanted;
    return n;
}


class TextLineTest : public TxwinTest {
protected:
    RECT slotRect(int k) {
        POINT a = charPoint(call().start(k));
        POINT b = charPoint(std::max(call().start(k), call().slotEnd(k) - 1));
        return RECT{a.x - 2, a.y - 6, b.x + 3, a.y + 6};
    }
    void sendChar(WPARAM c) {
        SendMessage(line().window(), WM_CHAR, c, 1);
        driver.runUntilIdle();
    }
};

TEST_F(TextLineTest, TheCallIsDrawnInTheLineColoursWithTheCurrentSlotHighlighted) {
    LineHost& host = open(kThreeParameters);
    EXPECT_EQ(call().text(), "SetMode(hwnd,mode" + std::string(static_cast<std::size_t>(call().padWidth()), ' ') +
                                 ",flags);");
    EXPECT_EQ(call().currentSlot(), 1);
    EXPECT_TRUE(call().wholeSlot());
    EXPECT_EQ(GetFocus(), line().window());

    RECT window;
    GetWindowRect(line().window(), &window);
    // The line's whole background is colour 10 where no text is drawn.
    ASSERT_EQ(config->colour(10), RGB(255, 255, 192));
    EXPECT_EQ(driver.screenPixel(window.right - 3, window.bottom - 3), config->colour(10));
    // The current slot stands white on teal; the rest of the text is colour 9.
    EXPECT_GT(countColour(driver, slotRect(1), kTeal), 20);
    EXPECT_EQ(countColour(driver, slotRect(3), kTeal), 0);
    EXPECT_GT(countColour(driver, slotRect(3), config->colour(9)), 10);

    // Moving on takes the highlight with it.
    key(VK_TAB);
    EXPECT_EQ(call().currentSlot(), 2);
    EXPECT_EQ(countColour(driver, slotRect(1), kTeal), 0);
    EXPECT_GT(countColour(driver, slotRect(2), kTeal), 20);
    EXPECT_GE(host.argumentNotices, 1);
}

TEST_F(TextLineTest, KeysMoveFromSlotToSlot) {
    open(kThreeParameters);
    struct Case {
        WORD key;
        unsigned modifiers;
        int current;
    };
    const Case cases[] = {
        {VK_END, TestDriver::Control, 3},  {VK_TAB, TestDriver::None, 3},  {VK_HOME, TestDriver::Control, 1},
        {VK_TAB, TestDriver::None, 2},     {VK_TAB, TestDriver::Shift, 1}, {VK_TAB, TestDriver::Shift, 0},
        {VK_TAB, TestDriver::Shift, 0},    {VK_TAB, TestDriver::None, 1},
    };
    for (const Case& c : cases) {
        key(c.key, c.modifiers);
        EXPECT_EQ(call().currentSlot(), c.current) << "key " << c.key << " modifiers " << c.modifiers;
        EXPECT_TRUE(call().wholeSlot());
    }
    // Within a slot: Home, End and the arrows move the caret and drop the highlight.
    key(VK_HOME);
    EXPECT_EQ(call().caret(), call().start(1));
    EXPECT_FALSE(call().wholeSlot());
    key(VK_RIGHT);
    key(VK_RIGHT);
    EXPECT_EQ(call().caret(), call().start(1) + 2);
    key(VK_END);
    key(VK_RIGHT);
    EXPECT_EQ(call().caret(), call().slotEnd(1));
}

TEST_F(TextLineTest, CtrlHomeOnAFunctionWithoutParametersStaysOnTheName) {
    open("[@Key]GetVersion\n[@Arg]DWORD@@the version\n");
    EXPECT_EQ(call().text(), "GetVersion();");
    key(VK_HOME, TestDriver::Control);
    EXPECT_EQ(call().currentSlot(), 0);
    type("x");  // the name is not typed over in build mode
    EXPECT_EQ(call().text(), "GetVersion();");
}

TEST_F(TextLineTest, TypingReplacesTheSlotAndOnlyPrintableCharactersGetIn) {
    LineHost& host = open(kThreeParameters);
    type("hW");
    EXPECT_EQ(call().slotText(1), "hW");
    EXPECT_TRUE(line().modified());
    for (WPARAM c : {WPARAM(9), WPARAM(13), WPARAM(27), WPARAM(127), WPARAM(200)}) sendChar(c);
    EXPECT_EQ(call().slotText(1), "hW");
    key(VK_BACK);
    EXPECT_EQ(call().slotText(1), "h");
    key(VK_RETURN);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], "SetMode(h,mode,flags);");
    key(VK_ESCAPE);
    EXPECT_EQ(host.cancels, 1);
}

TEST_F(TextLineTest, AltWithALetterGoesToTheOwnersButtons) {
    LineHost& host = open(kThreeParameters);
    key('C', TestDriver::Alt);
    key('T', TestDriver::Alt);
    key('Q', TestDriver::Alt);  // no button has it
    EXPECT_EQ(host.accelerators, "CT");
}

TEST_F(TextLineTest, ClicksBesideSlotsChangeNothingAndClicksInSlotsSelectOrPlaceTheCaret) {
    open(kThreeParameters);
    key(VK_TAB);  // slot 2, "mode", has a pad
    const std::string before = call().text();

    // On the pad spaces after slot 2 (left of its button) and on a ',': nothing.
    click(charPoint(call().slotEnd(2)));
    EXPECT_EQ(call().currentSlot(), 2);
    EXPECT_TRUE(call().wholeSlot());
    click(charPoint(call().start(2) - 1));
    EXPECT_EQ(call().currentSlot(), 2);
    EXPECT_TRUE(call().wholeSlot());

    // Inside the current slot: the caret goes there and the highlight goes.
    click(charPoint(call().start(2) + 2));
    EXPECT_EQ(call().currentSlot(), 2);
    EXPECT_FALSE(call().wholeSlot());
    EXPECT_EQ(call().caret(), call().start(2) + 2);
    EXPECT_EQ(countColour(driver, slotRect(2), kTeal), 0);

    // Inside another slot: that slot is selected whole.
    click(charPoint(call().start(3) + 1));
    EXPECT_EQ(call().currentSlot(), 3);
    EXPECT_TRUE(call().wholeSlot());
    EXPECT_EQ(call().text(), before);
}

TEST_F(TextLineTest, TheButtonShowsPressedAndOpensTheListOnlyWhenReleasedOverIt) {
    open(kThreeParameters);
    const POINT button = buttonPoint(2);
    auto shot = [&] { return buttonPixels(2); };
    const std::vector<platform::gdi::Pixel> up = shot();
    EXPECT_EQ(up, bitmapPixels("COMBO"));

    press(button);
    EXPECT_EQ(call().currentSlot(), 2);
    EXPECT_FALSE(line().buttonUp());
    const std::vector<platform::gdi::Pixel> down = shot();
    EXPECT_EQ(down, bitmapPixels("COMBOD"));
    EXPECT_NE(down, up);
    EXPECT_EQ(GetCapture(), line().window());

    // Away from the button it comes up; let go there and no list opens.
    driver.moveMouse(charPoint(call().start(1)));
    driver.runUntilIdle();
    EXPECT_TRUE(line().buttonUp());
    release(charPoint(call().start(1)));
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(shot(), up);

    // Pressed and let go over it: the list opens.
    press(button);
    EXPECT_EQ(shot(), down);
    release(button);
    ASSERT_NE(list(), nullptr);
    EXPECT_TRUE(line().buttonUp());
    EXPECT_EQ(shot(), up);
    EXPECT_EQ(GetFocus(), list()->listBox());

    // A click anywhere on the line while it is open only closes it.
    const std::string text = call().text();
    click(charPoint(call().start(3) + 1));
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(call().currentSlot(), 2);
    EXPECT_EQ(call().text(), text);
    EXPECT_EQ(GetFocus(), line().window());

    // Closing when nothing is open does nothing.
    SendMessage(line().window(), TextLineWindow::kCloseList, 0, 0);
    EXPECT_EQ(GetFocus(), line().window());
}

TEST_F(TextLineTest, ASlotWiderThanTheWindowGivesTxwin3AndTheCharacterIsTakenBack) {
    open("[@Key]f\n[@Arg]int@@r\n[@Arg]int@a@a\n", Mode::Build, RECT{0, 0, 140, 300});
    std::string typed;
    for (int i = 0; i < 40 && boxes.empty(); ++i) {
        type("m");
        typed += 'm';
    }
    ASSERT_EQ(boxes, (std::vector<std::string>{"TXWIN-3"}));
    EXPECT_EQ(call().slotText(1), typed.substr(1));
    EXPECT_EQ(line().scrollStart(), call().start(1));
    EXPECT_EQ(GetFocus(), line().window());
}

TEST_F(TextLineTest, ALongLineScrollsByWholeSlotsAndComesBackToTheCurrentSlot) {
    open("[@Key]CreateThing\n[@Arg]int@@r\n[@Arg]int@firstParameter@a\n[@Arg]int@secondParameter@b\n"
         "[@Arg]int@thirdParameter@c\n[@Arg]int@fourthParameter@d\n",
         Mode::Build, RECT{0, 0, 260, 300});
    EXPECT_EQ(line().scrollStart(), 0);
    key(VK_END, TestDriver::Control);
    EXPECT_EQ(call().currentSlot(), 4);
    const int scroll = line().scrollStart();
    EXPECT_GT(scroll, 0);
    bool isSlotStart = false;
    for (int k = 0; k < call().slotCount(); ++k) isSlotStart |= call().start(k) == scroll;
    EXPECT_TRUE(isSlotStart);
    EXPECT_LE(scroll, call().start(4));
    // The current slot's own text is drawn, highlighted, inside the window.
    RECT window;
    GetWindowRect(line().window(), &window);
    EXPECT_GT(countColour(driver, window, kTeal), 20);

    // Back before the scroll start: the line starts at the current slot.
    key(VK_HOME, TestDriver::Control);
    EXPECT_EQ(line().scrollStart(), std::min(scroll, call().start(1)));
    EXPECT_LE(line().scrollStart(), call().start(1));
}

TEST_F(TextLineTest, ACastThatNeedsSeveralSlotsOfScrollStillFits) {
    // The window holds the cast slot and little more, so the view has to
    // move on past three slots at once.
    const std::string shown = "(LPSECURITY_ATTRIBUTES)d);";
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    SIZE size{};
    GetTextExtentPoint(ic, shown.c_str(), static_cast<int>(shown.size()), &size);
    DeleteDC(ic);
    open("[@Key]f\n[@Arg]int@@r\n[@Arg]int@alpha@a\n[@Arg]int@bravo@b\n[@Arg]int@charlie@c\n"
         "[@Arg]LPSECURITY_ATTRIBUTES@d@d\n",
         Mode::Build, RECT{0, 0, size.cx + 20 + 6, 300});
    key(VK_END, TestDriver::Control);
    type("d");
    line().castSlot();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(call().slotText(4), "(LPSECURITY_ATTRIBUTES)d");
    EXPECT_EQ(line().scrollStart(), call().start(4));
}

TEST_F(TextLineTest, RecolourModeNeverHighlightsAndAClickTakesTheOfferedColours) {
    LineHost& host = open(kThreeParameters, Mode::Recolour);
    RECT window;
    GetWindowRect(line().window(), &window);
    EXPECT_EQ(countColour(driver, window, kTeal), 0);

    click(charPoint(call().start(3)));
    EXPECT_EQ(config->colour(9), host.offeredText);
    EXPECT_EQ(config->colour(10), host.offeredBackground);
    EXPECT_EQ(driver.screenPixel(window.right - 3, window.bottom - 3), host.offeredBackground);

    // The same colour for both asks first; No keeps what there was.
    host.offeredText = host.offeredBackground = RGB(10, 20, 30);
    answers = {false};
    click(charPoint(call().start(3)));
    EXPECT_EQ(boxes, (std::vector<std::string>{"TXWIN-10"}));
    EXPECT_NE(config->colour(9), RGB(10, 20, 30));
    answers = {true};
    click(charPoint(call().start(3)));
    EXPECT_EQ(config->colour(9), RGB(10, 20, 30));
    EXPECT_EQ(countColour(driver, window, kTeal), 0);
}

TEST_F(TextLineTest, TextsThatCannotBeTypedNeverReachTheCall) {
    // A CR LF export leaves a CR behind, other tools a control character.
    LineHost& host = open("[@Key]Be\x01" "ep\n[@Failtest]0 ==\x7f\n[@Arg]int@@r\n[@Arg]UI\tNT@ty\x02pe@sound\n");
    EXPECT_EQ(call().text(), "Beep(type);");
    line().castSlot();
    EXPECT_EQ(call().slotText(1), "(UINT)");
    line().toggleFailTest();
    EXPECT_EQ(call().text(), "if(0 ==Beep((UINT)))");
    key(VK_RETURN);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], "if(0 ==Beep((UINT)))");
    // The description itself is left as it was read.
    EXPECT_EQ(host.description.name(), "Be\x01" "ep");
}

TEST_F(TextLineTest, EditModeDropsCharactersThatCannotBeTypedFromTheNamesAndRefusesAt) {
    LineHost& host = open("[@Key]Be\x01" "ep\n[@Arg]int@@r\n[@Arg]UINT@ty\x02pe@sound\n", Mode::Edit);
    EXPECT_EQ(call().slotText(0), "Beep");
    EXPECT_EQ(call().slotText(1), "type");
    EXPECT_TRUE(line().modified());
    type("@");
    EXPECT_EQ(call().slotText(1), "type");
    key(VK_RETURN);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_NE(host.sent[0].find("[@Key]Beep\n"), std::string::npos);
    EXPECT_NE(host.sent[0].find("[@Arg]UINT@type@sound\n"), std::string::npos);
}

TEST_F(TextLineTest, ADoubleClickSelectsTheSlotWholeExceptTheNameInBuildMode) {
    open(kThreeParameters);
    click(charPoint(call().start(1) + 1));
    EXPECT_FALSE(call().wholeSlot());
    driver.doubleClick(charPoint(call().start(1) + 1));
    driver.runUntilIdle();
    EXPECT_TRUE(call().wholeSlot());
    EXPECT_EQ(call().caret(), call().slotEnd(1));

    driver.advanceTime(GetDoubleClickTime() + 10);
    key(VK_TAB, TestDriver::Shift);
    click(charPoint(2));
    EXPECT_EQ(call().currentSlot(), 0);
    EXPECT_FALSE(call().wholeSlot());
    driver.doubleClick(charPoint(2));
    driver.runUntilIdle();
    EXPECT_FALSE(call().wholeSlot());
}

TEST_F(TextLineTest, EditModeTabOnTheLastSlotAddsAParameterAndDeleteOnAnEmptyOneRemovesIt) {
    LineHost& host = open("[@Key]f\n[@Arg]int@@r\n[@Arg]int@a@a\n", Mode::Edit);
    answers = {true};
    key(VK_TAB);
    EXPECT_EQ(boxes, (std::vector<std::string>{"TXWIN-9"}));
    EXPECT_EQ(host.description.argumentCount(), 3);
    EXPECT_EQ(call().currentSlot(), 2);
    type("b");
    EXPECT_EQ(call().finalText(), "f(a,b);");

    key(VK_BACK);
    EXPECT_EQ(call().slotText(2), "");
    answers = {true};
    key(VK_DELETE);
    EXPECT_EQ(boxes, (std::vector<std::string>{"TXWIN-9", "TXWIN-8"}));
    EXPECT_EQ(host.description.argumentCount(), 2);
    EXPECT_EQ(call().finalText(), "f(a);");
}

TEST_F(TextLineTest, EditModeTestTakesAFailTestOnlyWhenItCanBeTyped) {
    LineHost& host = open("[@Key]f\n[@Failtest]0 ==\n[@Arg]int@@r\n[@Arg]int@a@a\n", Mode::Edit);
    auto answer = [&](const char* text) {
        ModalScript script(driver, {[text](HWND dialog) {
            SetDlgItemText(dialog, kEditTextField, text);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        }});
        line().toggleFailTest();
        EXPECT_TRUE(script.finished());
    };
    answer("NULL ==\x01");
    EXPECT_EQ(boxes, (std::vector<std::string>{"TXWIN-13"}));
    EXPECT_EQ(host.description.failTest(), "0 ==");
    answer("NULL ==");
    EXPECT_EQ(host.description.failTest(), "NULL ==");
    EXPECT_EQ(call().text().find("if("), std::string::npos);  // the edit-mode line does not change
    EXPECT_EQ(GetFocus(), line().window());
}

}  // namespace
