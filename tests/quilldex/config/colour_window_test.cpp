// The colour preferences window: choosing colours by their boxes, a press
// released outside the window, and what OK, Cancel, Enter and Escape keep.
#include "config_fixture.h"

#include "colour_window.h"
#include "config_resources.h"
#include "function_window.h"
#include "ui/push_button_bar.h"

#include <gtest/gtest.h>

using namespace config_test;
using namespace config_ids;

namespace {

POINT middleOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A pixel of the sample box's fill, which shows the background chosen.
COLORREF sampleFill(ConfigFixture& f, HWND window) {
    // One pixel in from the corner of the box. The point is in client coordinates, while the
    // driver reads pixels by screen position, hence the conversion.
    POINT at{ColourWindow::fromHandle(window)->sampleBox().left + 1,
             ColourWindow::fromHandle(window)->sampleBox().top + 1};
    ClientToScreen(window, &at);
    return f.app.driver.screenPixel(at.x, at.y);
}

// A click on the one-line description of the sample function window.
void clickSampleFunctionBox(ConfigFixture& f) {
    FunctionWindow* sample = FunctionWindow::fromHandle(f.app.app->config()->sampleWindow);
    // A failed ASSERT leaves only this helper; the calling step carries on, and its later checks
    // then fail.
    ASSERT_TRUE(sample);
    f.clickClient(sample->window(), middleOf(sample->functionBox()));
}

}  // namespace

TEST(ColourWindow, ClickedBoxesBecomeTheTextAndBackgroundColours) {
    ConfigFixture f;
    struct Seen {
        int text, background;
        COLORREF sample;
    };
    // Snapshots are taken while the window is open and compared once setup has returned.
    std::vector<Seen> seen;
    auto look = [&](HWND w) {
        ColourWindow* c = ColourWindow::fromHandle(w);
        seen.push_back({c->textSelection(), c->backgroundSelection(), sampleFill(f, w)});
    };
    bool dialogHidden = false, mainHidden = false;
    // The steps stand in the order of the session: open the colour window from the dialog, work in
    // it, then leave the dialog that comes back.
    EXPECT_TRUE(f.setup({
        [&](HWND d) { f.clickItem(d, kColours); },
        [&](HWND d) {
            HWND w = f.colourWindow();
            ASSERT_TRUE(w);
            dialogHidden = !IsWindowVisible(d);
            mainHidden = !IsWindowVisible(f.app.app->mainWindow());
            look(w);
            ColourWindow* c = ColourWindow::fromHandle(w);
            // Boxes are numbered by row with 11 to a row, so 25 is 2 * 11 + 3. Columns 0 and 1
            // hold text colours, column 2 is the gap, and background colours start at column 3.
            f.clickClient(w, middleOf(c->boxRect(25)));  // row 2, a background column
            look(w);
            f.clickClient(w, middleOf(c->boxRect(1)));  // row 0, the second text column
            look(w);
            f.clickClient(w, middleOf(c->boxRect(2 * 11 + 2)));  // the gap column
            look(w);
            // Just left of and above the first box, closer than a box: its column and row.
            RECT first = c->boxRect(0);
            f.clickClient(w, POINT{first.left - 2, first.top - 2});
            look(w);
            // The current colours follow the selection while the window is still open, before
            // Enter confirms anything.
            EXPECT_EQ(CurrentTextColour(*f.app.app->config()), ColourWindow::kPalette[0]);
            EXPECT_EQ(CurrentBackgroundColour(*f.app.app->config()), ColourWindow::kPalette[25]);
            // Sends the character straight to the colour window, so the result does not depend on
            // where the focus is.
            SendMessage(w, WM_CHAR, VK_RETURN, 0);
            f.app.driver.runUntilIdle();
        },
        [&](HWND d) { f.clickItem(d, IDCANCEL); },
    }));
    EXPECT_TRUE(dialogHidden);
    EXPECT_TRUE(mainHidden);
    // An ASSERT inside a step ends only that step, so this guards the indexing below when a
    // snapshot is missing.
    ASSERT_EQ(seen.size(), 5u);
    const COLORREF white = RGB(255, 255, 255);
    // The opening selections are palette indexes 10 and 0, which need not lie in the columns of
    // their own group: box 10 is on the background side and box 0 on the text side.
    EXPECT_EQ(seen[0].text, 10);
    EXPECT_EQ(seen[0].background, 0);
    EXPECT_EQ(seen[0].sample, white);
    EXPECT_EQ(seen[1].background, 25);
    // The sample box is repainted with the new background, not merely noted as selected.
    EXPECT_EQ(seen[1].sample, ColourWindow::kPalette[25]);
    EXPECT_EQ(seen[2].text, 1);
    EXPECT_EQ(seen[3].text, 1) << "the gap column selects nothing";
    EXPECT_EQ(seen[3].background, 25);
    EXPECT_EQ(seen[4].text, 0);
    EXPECT_FALSE(f.colourWindow());
    EXPECT_TRUE(IsWindowVisible(f.app.app->mainWindow())) << "recolour mode has ended";
}

TEST(ColourWindow, APressReleasedOutsideEndsThePressSoTheNextClickSelects) {
    ConfigFixture f;
    // Zero is neither of the expected results, -1 and 37, so a step that never ran cannot pass
    // unnoticed.
    int afterRelease = 0, afterClick = 0;
    EXPECT_TRUE(f.setup({
        [&](HWND d) { f.clickItem(d, kColours); },
        [&](HWND) {
            HWND w = f.colourWindow();
            ASSERT_TRUE(w);
            ColourWindow* c = ColourWindow::fromHandle(w);
            RECT window;
            GetWindowRect(w, &window);
            // Released far outside the window, over nothing of ours.
            f.pressAndReleaseAt(w, middleOf(c->boxRect(40)), POINT{window.right + 200, window.bottom + 100});
            afterRelease = c->backgroundSelection();
            // Box 37 is 3 * 11 + 4, in the same background group as box 40, which was pressed
            // first. It can be selected only if that earlier press is no longer pending.
            f.clickClient(w, middleOf(c->boxRect(37)));
            afterClick = c->backgroundSelection();
            SendMessage(w, WM_CHAR, VK_ESCAPE, 0);
        },
        [&](HWND d) { f.clickItem(d, IDCANCEL); },
    }));
    EXPECT_EQ(afterRelease, -1) << "a press left outside leaves its group with no colour";
    EXPECT_EQ(afterClick, 37);
}

// Crosses keeping or dropping the colours with button or key, using a new fixture for each way
// out.
TEST(ColourWindow, OkAndEnterWriteTheColoursAtOnceCancelAndEscapeLeaveTheFileUnchanged) {
    struct Case {
        const char* how;
        bool keep;
        bool byKey;
    };
    const Case cases[] = {{"OK", true, false}, {"Enter", true, true}, {"Cancel", false, false}, {"Escape", false, true}};
    for (const Case& c : cases) {
        ConfigFixture f;
        // The whole text of the settings file, so dropping the colours must leave even unrelated
        // entries as they were.
        const std::string before = quilldex_test::readFile(f.app.ini);
        Config& config = *f.app.app->config();
        // A copy, since config is a reference to the live settings that the clicks below change.
        const auto coloursBefore = config.colours;
        EXPECT_TRUE(f.setup({
            [&](HWND d) { f.clickItem(d, kColours); },
            [&](HWND) {
                HWND w = f.colourWindow();
                ASSERT_TRUE(w);
                ColourWindow* colours = ColourWindow::fromHandle(w);
                // Row 7, column 0 is box 77; the background below is row 5, column 3, box 58.
                f.clickClient(w, middleOf(colours->boxRect(7 * 11)));       // red text
                f.clickClient(w, middleOf(colours->boxRect(5 * 11 + 3)));  // a light blue background
                // Choosing boxes only sets the current pair. This click applies it to the clicked
                // part: the text colour goes to colour 3 and the background to colour 4.
                clickSampleFunctionBox(f);
                if (c.byKey) {
                    f.app.driver.pressKey(c.keep ? VK_RETURN : VK_ESCAPE);
                    f.app.driver.runUntilIdle();
                } else {
                    HWND button = (c.keep ? colours->okButton() : colours->cancelButton())->window();
                    f.click(button);
                }
            },
            [&](HWND d) {
                EXPECT_TRUE(IsWindowVisible(d)) << c.how;
                EXPECT_FALSE(f.colourWindow()) << c.how;
                // The dialog is cancelled even when the colours were kept, so whatever the file
                // holds was written by the colour window itself.
                f.clickItem(d, IDCANCEL);
            },
        })) << c.how;
        if (c.keep) {
            EXPECT_EQ(f.setting("colors", "color3"), "RGB(255,0,0)") << c.how;
            EXPECT_EQ(f.setting("colors", "color4"), "RGB(164,200,240)") << c.how;
            EXPECT_EQ(config.colour(3), RGB(255, 0, 0)) << c.how;
        } else {
            EXPECT_EQ(quilldex_test::readFile(f.app.ini), before) << c.how;
            EXPECT_EQ(config.colours, coloursBefore) << c.how;
        }
    }
}

// Runs two sessions in one dialog. The second is dropped and must return to the colours of the
// first, not to those from before the dialog opened.
TEST(ColourWindow, CancelGoesBackToTheColoursHeldWhenItOpened) {
    ConfigFixture f;
    Config& config = *f.app.app->config();
    auto session = [&](int textBox, bool keep) -> ModalScript::Step {
        // The box and the choice are captured by value, because the step runs after session has
        // returned and its parameters are gone.
        return [&f, textBox, keep](HWND) {
            HWND w = f.colourWindow();
            ASSERT_TRUE(w);
            ColourWindow* colours = ColourWindow::fromHandle(w);
            f.clickClient(w, middleOf(colours->boxRect(textBox)));
            clickSampleFunctionBox(f);
            SendMessage(w, WM_CHAR, keep ? VK_RETURN : VK_ESCAPE, 0);
            f.app.driver.runUntilIdle();
        };
    };
    EXPECT_TRUE(f.setup({
        [&](HWND d) { f.clickItem(d, kColours); },
        session(3 * 11 + 1, true),  // dark green, kept
        [&](HWND d) { f.clickItem(d, kColours); },
        session(5 * 11, false),  // blue, dropped
        [&](HWND d) { f.clickItem(d, IDOK); },
    }));
    // Blue was applied to the sample in the second session, so finding dark green shows that
    // Escape restored it.
    EXPECT_EQ(config.colour(3), RGB(0, 128, 0));
    EXPECT_EQ(f.setting("colors", "color3"), "RGB(0,128,0)");
}

// Applies one pair of colours to two parts of the sample, then tries keys and a clashing pair
// while recolouring is still on.
TEST(ColourWindow, TheSampleTakesTheChosenColoursAndIgnoresEnterAndEscape) {
    ConfigFixture f;
    Config& config = *f.app.app->config();
    HWND sampleSeen{};
    bool stillRecolouring = false, sampleOpenAfterKeys = false, askedForSameColours = false;
    COLORREF function = 0, functionBox = 0, buttonText = 0, buttonFace = 0, afterSame = 0;
    EXPECT_TRUE(f.setup({
        [&](HWND d) { f.clickItem(d, kColours); },
        [&](HWND) {
            HWND w = f.colourWindow();
            ASSERT_TRUE(w);
            FunctionWindow* sample = FunctionWindow::fromHandle(config.sampleWindow);
            ASSERT_TRUE(sample);
            sampleSeen = sample->window();
            ColourWindow* colours = ColourWindow::fromHandle(w);
            f.clickClient(w, middleOf(colours->boxRect(7 * 11)));
            f.clickClient(w, middleOf(colours->boxRect(5 * 11 + 3)));
            clickSampleFunctionBox(f);
            // Read straight after the click, while the window is open: the settings change at
            // once, not at the final Enter.
            function = config.colour(3);
            functionBox = config.colour(4);
            f.click(sample->button(FunctionWindow::Help)->window());
            // Button text and face are colours 19 and 20, separate from the 3 and 4 of the
            // description box, so clicking a button must set this other pair.
            buttonText = config.colour(19);
            buttonFace = config.colour(20);
            // Enter would send the sample's call and end the program; Escape would close it.
            sample->focusLine();
            f.app.driver.pressKey(VK_RETURN);
            f.app.driver.pressKey(VK_ESCAPE);
            f.app.driver.runUntilIdle();
            sampleOpenAfterKeys = IsWindow(sampleSeen);
            // Checked after both keys: the sample must have swallowed them without ending the mode
            // or closing the colour window.
            stillRecolouring = config.recolourMode == 1 && IsWindow(w);
            // The same colour for text and background is asked about first (No here).
            f.clickClient(w, middleOf(colours->boxRect(1)));
            // Box 1 is on the text side and box 10 on the background side; the pair counts as one
            // colour although the indexes differ.
            f.clickClient(w, middleOf(colours->boxRect(10)));
            clickSampleFunctionBox(f);
            askedForSameColours = f.app.boxes.saw("DADWIN", 10);
            // The answer is No, so the part keeps the red it was given earlier.
            afterSame = config.colour(3);
            SendMessage(w, WM_CHAR, VK_RETURN, 0);
            f.app.driver.runUntilIdle();
        },
        [&](HWND d) { f.clickItem(d, IDCANCEL); },
    }));
    EXPECT_EQ(function, RGB(255, 0, 0));
    EXPECT_EQ(functionBox, RGB(164, 200, 240));
    EXPECT_EQ(buttonText, RGB(255, 0, 0)) << "a push button of the sample recolours the buttons";
    EXPECT_EQ(buttonFace, RGB(164, 200, 240));
    EXPECT_TRUE(sampleOpenAfterKeys);
    EXPECT_TRUE(stillRecolouring);
    EXPECT_TRUE(askedForSameColours);
    EXPECT_EQ(afterSame, RGB(255, 0, 0));
    EXPECT_FALSE(IsWindow(sampleSeen)) << "the sample goes with the colour window";
    EXPECT_FALSE(config.sampleWindow);
    EXPECT_TRUE(IsWindow(f.app.app->mainWindow()));
    EXPECT_EQ(f.setting("colors", "color19"), "RGB(255,0,0)");
    EXPECT_EQ(f.setting("colors", "color4"), "RGB(164,200,240)");
}

// Covers two unusual orders of closing: the sample goes before its colour window, or the dialog
// behind both ends while they are open.
TEST(ColourWindow, EachWindowGoesOnceHoweverRecolourModeEnds) {
    enum class End { SampleClosedFirst, DialogEndedMeanwhile };
    for (End end : {End::SampleClosedFirst, End::DialogEndedMeanwhile}) {
        ConfigFixture f;
        Config& config = *f.app.app->config();
        HWND sample{}, colours{};
        std::vector<ModalScript::Step> steps = {
            [&](HWND d) { f.clickItem(d, kColours); },
            [&](HWND d) {
                sample = config.sampleWindow;
                colours = config.colourWindow;
                ASSERT_TRUE(IsWindow(sample) && IsWindow(colours));
                if (end == End::SampleClosedFirst) {
                    DestroyWindow(sample);
                    // The handle must be cleared at once, since the colour window closes next and
                    // would otherwise find a sample that no longer exists.
                    EXPECT_FALSE(config.sampleWindow) << "a sample that goes clears its pointer";
                    SendMessage(colours, WM_CHAR, VK_RETURN, 0);
                } else {
                    // Posted rather than sent, so the dialog handles it from the message queue
                    // during runUntilIdle and not inside this call.
                    PostMessage(d, WM_COMMAND, IDCANCEL, 0);
                }
                f.app.driver.runUntilIdle();
            },
        };
        // Only here does the dialog come back and need an answer; in the other case the posted
        // Cancel has already ended it.
        if (end == End::SampleClosedFirst) steps.push_back([&](HWND d) { f.clickItem(d, IDOK); });
        EXPECT_TRUE(f.setup(steps));
        EXPECT_FALSE(IsWindow(sample));
        EXPECT_FALSE(IsWindow(colours));
        // Both handles and the mode must be reset whichever window went first, and the main window
        // must be visible again.
        EXPECT_FALSE(config.sampleWindow || config.colourWindow);
        EXPECT_EQ(config.recolourMode, 0);
        EXPECT_TRUE(IsWindowVisible(f.app.app->mainWindow()));
    }
}
