// The single-line text dialog as a user meets it: the text shown, typed
// over, confirmed or dropped, and the focus back where it was.
#include "modal_script.h"

#include "ui/centre_window.h"
#include "ui/edit_text_dialog.h"
#include "ui/screen_metrics.h"

#include <gtest/gtest.h>

#include "platform/gdi/display_dc.h"

#include <cstdlib>
#include <string>

using platform::TestDriver;

namespace {

struct EditTextDialogTest : ::testing::Test {
    // The driver is a member, so it exists with its screen size before this body measures the
    // screen and creates windows.
    explicit EditTextDialogTest(SIZE screen = SIZE{640, 480}) : driver(screen) {
        MeasureScreen();
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "funcwin";
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        RegisterClass(&wc);
        main = CreateWindow("funcwin", "Function", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, HWND(), HMENU(),
                            HINSTANCE(), nullptr);
        field = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 24, main, HMENU(3),
                             HINSTANCE(), nullptr);
        // The focus starts in a field of the main window, which gives the dialog a place to return
        // it to.
        SetFocus(field);
        driver.runUntilIdle();
    }
    // Runs the dialog to its end and gives back its result. EditTextDialog does not return while
    // the dialog is open, so the steps are handed to the script beforehand, and one of them has to
    // close the dialog. finished() then tells a script that ran through from one cut short.
    HeapString edit(const char* name, const char* initial, std::vector<ModalScript::Step> steps) {
        ModalScript script(driver, std::move(steps));
        HeapString r = EditTextDialog(main, name, initial, RGB(192, 192, 192));
        EXPECT_TRUE(script.finished());
        return r;
    }
    TestDriver driver;
    HWND main;
    HWND field;
};

TEST_F(EditTextDialogTest, OkGivesWhatTheFieldHolds) {
    struct Case {
        const char* initial;
        const char* typed;  // null: leave the field alone
        const char* result;
    };
    const Case cases[] = {
        {"windows.h", nullptr, "windows.h"},  // unchanged: a new copy of the same text
        {"old", "new", "new"},                // the text starts selected, typing replaces it
        {"something", "\b", ""},              // an empty field is an empty string, not null
    };
    for (const Case& c : cases) {
        HeapString r = edit("DLGINCLUDES", c.initial, {[&](HWND) {
                                if (c.typed) driver.typeText(c.typed);
                                driver.pressKey(VK_RETURN);
                            }});
        ASSERT_TRUE(r) << c.initial;
        EXPECT_STREQ(r.get(), c.result);
        // Even an unchanged text has to come back in storage of its own, since the HeapString owns
        // what it holds.
        EXPECT_NE(r.get(), c.initial);
    }
}

TEST_F(EditTextDialogTest, CancelEscapeAndTheCloseBoxGiveNull) {
    for (int way = 0; way < 3; ++way) {
        HeapString r = edit("DLGVERSION", "3.1", {[&](HWND d) {
                                // Typing first makes the field differ from "3.1", so a null result
                                // shows that the change was dropped, not merely that nothing was
                                // changed.
                                driver.typeText("4.0");
                                if (way == 0) driver.pressKey(VK_ESCAPE);
                                if (way == 1) {
                                    RECT b;
                                    GetWindowRect(GetDlgItem(d, IDCANCEL), &b);
                                    // GetWindowRect gives screen coordinates, so the middle of the
                                    // button can be clicked as it stands.
                                    driver.click(POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
                                }
                                // Posted rather than sent, so this step returns before the dialog
                                // handles the close.
                                if (way == 2) PostMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0);
                            }});
        EXPECT_FALSE(r) << way;
    }
}

TEST_F(EditTextDialogTest, TheFocusComesBackToTheWindowThatHadIt) {
    for (bool ok : {true, false}) {
        // Sets the focus anew, so the round with Escape does not depend on how the one with Enter
        // ended.
        SetFocus(field);
        edit("DLGPREFIX", "p", {[&](HWND) { driver.pressKey(ok ? VK_RETURN : VK_ESCAPE); }});
        driver.runUntilIdle();
        EXPECT_EQ(GetFocus(), field) << ok;
        // A modal dialog disables its owner while it is open, and an owner left disabled would
        // take no input.
        EXPECT_TRUE(IsWindowEnabled(main));
    }
}

TEST_F(EditTextDialogTest, ALongStoredTextComesBackWholeAndTypingStopsAtThreeHundred) {
    // The limit of 300 holds for typing and not for the text the dialog opens with: 420 characters
    // come back whole, while of 330 typed the first 300 stay.
    std::string stored(420, 'i');
    HeapString r = edit("DLGINCLUDES", stored.c_str(), {[&](HWND) { driver.pressKey(VK_RETURN); }});
    ASSERT_TRUE(r);
    EXPECT_EQ(std::string(r.get()), stored);
    std::string typed(330, 'a');
    r = edit("DLGINCLUDES", "", {[&](HWND) { driver.typeText(typed); }, [&](HWND) { driver.pressKey(VK_RETURN); }});
    ASSERT_TRUE(r);
    EXPECT_EQ(std::string(r.get()), std::string(300, 'a'));
}

TEST_F(EditTextDialogTest, EachTemplateHasItsCaptionAndFieldWidth) {
    struct Case {
        const char* name;
        const char* caption;
        int dialogWidth;
        int fieldWidth;
        int cancelX;
    };
    const Case cases[] = {
        {"DLGINCLUDES", "Quillery: Modify list of include files.", 351, 340, 60},
        {"DLGFUNCTION", "Quillery: Modify function description.", 351, 340, 60},
        {"DLGRETURNTYPE", "Quillery: Modify return type.", 151, 140, 60},
        {"DLGRETURNDESC", "Quillery: Modify description of return value.", 351, 340, 60},
        {"DLGVERSION", "Quillery: Modify version.", 121, 110, 65},
        {"DLGPREFIX", "Quillery: Edit prefix.", 137, 125, 60},
        {"DLGARGTYPE", "Quillery: Modify parameter type.", 141, 130, 60},
        {"DLGARGDESC", "Quillery: Modify parameter description.", 177, 165, 60},
        {"DLGFAIL", "Quillery: Modify fail test.", 161, 150, 60},
    };
    for (const Case& c : cases) {
        edit(c.name, "", {[&](HWND d) {
                 char caption[80];
                 GetWindowText(d, caption, sizeof caption);
                 EXPECT_STREQ(caption, c.caption);
                 // Four horizontal dialog units make one average character width of the dialog's
                 // font, so units.right is the pixel width of 4 units. Multiplying before dividing
                 // keeps the fraction: at 7 pixels, 151 units give 1057 / 4 = 264, while 7 / 4
                 // taken first would give 151.
                 RECT units{0, 0, 4, 8};
                 MapDialogRect(d, &units);
                 RECT client, fieldRect, cancel, window;
                 GetClientRect(d, &client);
                 GetWindowRect(GetDlgItem(d, kEditTextField), &fieldRect);
                 GetWindowRect(GetDlgItem(d, IDCANCEL), &cancel);
                 GetWindowRect(d, &window);
                 EXPECT_EQ(client.right, c.dialogWidth * units.right / 4) << c.name;
                 EXPECT_EQ(fieldRect.right - fieldRect.left, c.fieldWidth * units.right / 4) << c.name;
                 POINT origin{0, 0};
                 ClientToScreen(d, &origin);
                 // The button's rectangle is in screen coordinates and cancelX counts from the
                 // client edge, so the client origin is taken off first.
                 EXPECT_EQ(cancel.left - origin.x, c.cancelX * units.right / 4) << c.name;
                 // Centred on the screen.
                 EXPECT_NEAR((window.left + window.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1) << c.name;
                 // One pixel of slack, because halving an odd sum or an odd space rounds.
                 EXPECT_NEAR((window.top + window.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1) << c.name;
                 driver.pressKey(VK_ESCAPE);
             }});
    }
}

TEST_F(EditTextDialogTest, TheDialogIsLightGrayAndTheFieldWhite) {
    // Both colours are read while the dialog is up and compared after it has closed, as its pixels
    // are gone by then.
    COLORREF face = 0, inField = 0;
    edit("DLGRETURNTYPE", "", {[&](HWND d) {
             RECT client;
             GetClientRect(d, &client);
             POINT corner{client.right - 2, client.bottom - 2};
             // The corner is in client coordinates and screenPixel takes screen ones.
             ClientToScreen(d, &corner);
             face = driver.screenPixel(corner.x, corner.y);
             RECT f;
             GetWindowRect(GetDlgItem(d, kEditTextField), &f);
             // The field is opened empty and the sample lies 4 pixels in from its right edge, so
             // neither text nor the outer border is hit.
             inField = driver.screenPixel(f.right - 4, (f.top + f.bottom) / 2);
             driver.pressKey(VK_ESCAPE);
         }});
    EXPECT_EQ(face, RGB(192, 192, 192));
    EXPECT_EQ(inField, RGB(255, 255, 255));
}

struct LargeScreenTest : EditTextDialogTest {
    // Runs the same set-up on a larger screen. The size goes through the base constructor because
    // the driver needs it before the windows are made.
    LargeScreenTest() : EditTextDialogTest(SIZE{1024, 768}) {}
};

// The version dialog as it looks on a screen of this width: the larger screen's display has more pixels
// to the inch, so its dialog font, and with it every dialog unit, is larger.
void expectVersionDialogLook(TestDriver& driver, HWND main) {
    platform::gdi::Surface shot;
    ModalScript script(driver, {[&](HWND d) {
        // The shot has to be taken inside the step: when EditTextDialog returns, the window no
        // longer exists.
        shot = driver.windowShot(d);
        driver.pressKey(VK_ESCAPE);
    }});
    EditTextDialog(main, "DLGVERSION", "3.10", RGB(192, 192, 192));
    // The screen width is part of the file name, so the two screen sizes have a reference each:
    // 640 reads version_dialog_640.png and 1024 reads version_dialog_1024.png.
    std::string path = std::string(QUILL_SOURCE_DIR) + "/tests/ui/dialogs/version_dialog_" +
                       std::to_string(GetSystemMetrics(SM_CXSCREEN)) + ".png";
    if (std::getenv("QUILL_UPDATE_REFERENCES")) {
        ASSERT_TRUE(platform::gdi::writePng(shot, path));
        return;
    }
    platform::gdi::Surface reference;
    ASSERT_TRUE(platform::gdi::readPng(path, reference)) << path;
    EXPECT_TRUE(shot == reference) << "the dialog differs from " << path;
}

TEST_F(EditTextDialogTest, TheVersionDialogLooksAsItsReference) { expectVersionDialogLook(driver, main); }

TEST_F(LargeScreenTest, TheSameDialogIsCentredOnALargerScreenAndDrawnInItsLargerFont) {
    RECT window{};
    edit("DLGVERSION", "", {[&](HWND d) {
             GetWindowRect(d, &window);
             driver.pressKey(VK_ESCAPE);
         }});
    // The middle of a 1024 by 768 screen is 512, 384.
    EXPECT_NEAR((window.left + window.right) / 2, 512, 1);
    EXPECT_NEAR((window.top + window.bottom) / 2, 384, 1);
    expectVersionDialogLook(driver, main);
}

TEST_F(EditTextDialogTest, CentreWindowShiftsByWholeLines) {
    for (int offset : {0, 1, 3}) {
        // Moves the window back to the corner in each round, so a CentreWindow that did nothing
        // could not pass on the position left by the round before.
        MoveWindow(main, 5, 5, 200, 100, FALSE);
        CentreWindow(main, offset);
        RECT r;
        GetWindowRect(main, &r);
        EXPECT_EQ(r.right - r.left, 200);
        // A window of 200 by 100 centred on 640 by 480 has its corner at (640 - 200) / 2 = 220 and
        // (480 - 100) / 2 = 190. The offset moves both by that many character heights, so 3 shifts
        // it right and down by three lines.
        EXPECT_EQ(r.left, 220 + offset * CharHeight()) << offset;
        EXPECT_EQ(r.top, 190 + offset * CharHeight()) << offset;
    }
}

}  // namespace
