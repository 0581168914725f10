// The program's own push buttons: label and explanation, hover, pressing and
// releasing, disabled buttons, the recolour mode and an action that closes
// the button's own window.
#include "ui/button_recolouring.h"
#include "ui/mnemonic_text.h"
#include "ui/push_button_bar.h"
#include "ui/screen_metrics.h"
#include "ui/ui_context.h"
#include "ui/window_helpers.h"

#include "core/message_catalog.h"
#include "platform/user/test_driver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using platform::TestDriver;

namespace {

// An owner: a plain framework window that records the explanations it is asked to show.
class Owner : public AppWindow {
public:
    // A popup placed in screen coordinates. The class "ownerwin" must be registered before an
    // owner is made, which the fixture sees to.
    explicit Owner(RECT where) {
        createWindow("ownerwin", "", WS_POPUP | WS_VISIBLE, where.left, where.top, where.right - where.left,
                     where.bottom - where.top, HWND());
    }
    // Needed because the base paint ends in an internal error. White also keeps the owner free of
    // the red that the label checks count.
    void paint(HDC dc) override {
        RECT r;
        GetClientRect(window(), &r);
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &r, white);
        DeleteObject(white);
    }
    // A null text is kept apart from an empty one: "Plain" has no explanation and gives null,
    // while "Empty|" has one of no characters.
    void showExplanation(const char* text) override { shown.push_back(text ? std::optional<std::string>(text) : std::nullopt); }
    std::vector<std::optional<std::string>> shown;
};

// A button's action receives nothing but its argument, so the record is kept in one static object.
// That object outlives each test, and the fixture clears it before the next.
struct Clicks {
    std::vector<void*> arguments;
    static void record(void* argument) { clicks().arguments.push_back(argument); }
    static Clicks& clicks() {
        static Clicks c;
        return c;
    }
};

// Answers with whatever the test has put in its fields and notes each pair of colours it is told
// to store. The buttons are given its address, so it must stay alive while clicks are made.
class FakeRecolouring : public ButtonRecolouring {
public:
    bool active() const override { return on; }
    HWND colourWindow() const override { return window; }
    COLORREF currentTextColour() const override { return text; }
    COLORREF currentBackgroundColour() const override { return face; }
    void storeButtonColours(COLORREF t, COLORREF f) override { stored.push_back({t, f}); }
    bool on = true;
    HWND window;
    // Text and face differ at first, so a recolouring goes through without a question; the test
    // makes them equal later.
    COLORREF text = RGB(0, 0, 255), face = RGB(255, 255, 0);
    std::vector<std::pair<COLORREF, COLORREF>> stored;
};

// Gives each test two owners, one for the buttons and one as a place elsewhere to release the
// mouse or as the colour window. Message boxes are collected in a list and answered with No, so
// none of them waits for a user.
struct PushButtonTest : ::testing::Test {
    PushButtonTest() {
        resetUiContext();
        Clicks::clicks().arguments.clear();
        // The buttons take their automatic size from the measured character size, so this comes
        // before any button is made.
        MeasureScreen();
        RegisterAppClass("ownerwin", AppWindow::procedure);
        PushButtonBar::registerClass();
        owner = new Owner(RECT{0, 0, 400, 200});
        other = new Owner(RECT{0, 300, 100, 350});
        driver.runUntilIdle();
        // The handler holds a pointer to this fixture, which is why the destructor takes it out
        // first.
        platform::setMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            boxes.push_back(text ? text : "");
            return IDNO;
        });
    }
    ~PushButtonTest() override {
        platform::setMessageBoxHandler(nullptr);
        // A test's own recolouring object is already destroyed by now, so the pointer to it is
        // dropped before the windows close.
        SetButtonRecolouring(nullptr);
        // A test that closes an owner sets the pointer to null, because the object is deleted with
        // its window and could not be asked for its handle here.
        for (Owner* o : {owner, other})
            if (o && IsWindow(ownerWindow(o))) DestroyWindow(ownerWindow(o));
        resetUiContext();
    }
    static HWND ownerWindow(Owner* o) { return o->window(); }
    // The right and bottom edges of -1 ask for the automatic size. A new button is hidden, so it
    // is shown and painted before the test gets it.
    PushButtonBar* button(const char* text, int x = 20, void* argument = nullptr,
                          PushButtonBar::Action action = Clicks::record) {
        auto* b = new PushButtonBar(owner, RECT{x, 20, -1, -1}, text, action, argument);
        ShowWindow(b->window(), SW_SHOWNORMAL);
        driver.runUntilIdle();
        return b;
    }
    // In screen coordinates, which the driver's mouse calls take.
    static POINT centre(const PushButtonBar* b) {
        RECT r;
        GetWindowRect(b->window(), &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Counts pure red, the colour the label has while the mouse is over the button. The screenshot
    // holds pixels in the surface's format, so the colour is converted before comparing.
    int redPixels(const PushButtonBar* b) {
        platform::gdi::Surface shot = driver.windowShot(b->window());
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += shot.row(y)[x] == platform::gdi::pixelFromColor(RGB(255, 0, 0));
        return n;
    }
    TestDriver driver;
    Owner* owner = nullptr;
    Owner* other = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(PushButtonTest, OnlyTheFirstBarSplitsLabelFromExplanation) {
    struct Case {
        const char* text;
        const char* label;
        std::optional<std::string> explanation;
    };
    const Case cases[] = {
        {"OK|Activity completed.", "OK", "Activity completed."},
        {"Plain", "Plain", std::nullopt},
        {"&A|b|c", "&A", "b|c"},
        {"Empty|", "Empty", ""},
    };
    // The buttons stand at 10, 100, 190 and 280, in one row inside the owner's width of 400.
    int x = 10;
    for (const Case& c : cases) {
        PushButtonBar* b = button(c.text, x);
        x += 90;
        EXPECT_STREQ(b->label(), c.label) << c.text;
        EXPECT_EQ(b->explanation() ? std::optional<std::string>(b->explanation()) : std::nullopt, c.explanation)
            << c.text;
        // Emptied first, so that the last entry must come from this button and not from the one
        // before.
        owner->shown.clear();
        driver.moveMouse(centre(b));
        driver.runUntilIdle();
        ASSERT_FALSE(owner->shown.empty()) << c.text;
        EXPECT_EQ(owner->shown.back(), c.explanation) << c.text;
        // A point in the owner away from the row of buttons. Leaving a button sends a null text,
        // which takes the explanation away.
        driver.moveMouse(POINT{390, 190});
        driver.runUntilIdle();
        EXPECT_EQ(owner->shown.back(), std::nullopt) << c.text;
    }
}

TEST_F(PushButtonTest, TheAutomaticSizeCountsOnlyTheVisibleCharacters) {
    PushButtonBar* b = button("&Detail|Access the help file");
    HDC dc = GetDC(owner->window());
    // Measured without the ampersand, because that sign marks the underlined letter and is not
    // drawn.
    DWORD extent = MnemonicTextExtent(dc, "Detail", -1);
    ReleaseDC(owner->window(), dc);
    RECT r = b->rect();
    // One character width is added on each side: a label 40 wide with characters 8 wide gives a
    // button of 2 * 8 + 40 = 56.
    EXPECT_EQ(r.right - r.left, 2 * CharWidth() + LOWORD(extent));
    // Half a character height is added in all, not on each side.
    EXPECT_EQ(r.bottom - r.top, HIWORD(extent) + CharHeight() / 2);
    // Hidden until the owner shows it.
    auto* hidden = new PushButtonBar(owner, RECT{200, 100, 260, 130}, "X", Clicks::record, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden->window()));
}

// The first button has an argument and its action gets that address; the second has none and its
// action gets the owner. Red pixels in the label show which button the mouse is over.
TEST_F(PushButtonTest, AClickActsWithItsArgumentOrTheOwnerAndTheLabelLightsUnderTheMouse) {
    int marker = 0;
    PushButtonBar* withArgument = button("&One", 20, &marker);
    PushButtonBar* withoutArgument = button("&Two", 120);
    EXPECT_EQ(redPixels(withArgument), 0);
    driver.moveMouse(centre(withArgument));
    driver.runUntilIdle();
    EXPECT_GT(redPixels(withArgument), 0);
    driver.click(centre(withArgument));
    driver.click(centre(withoutArgument));
    driver.runUntilIdle();
    EXPECT_EQ(Clicks::clicks().arguments, (std::vector<void*>{&marker, static_cast<void*>(owner)}));
    // The second click took the mouse to the other button, so the first label is no longer lit.
    EXPECT_EQ(redPixels(withArgument), 0);
    EXPECT_FALSE(withArgument->pressed());
}

// Windows can deliver the second press of a quick pair as a double-click message instead of a
// button-down. It must still count as a press, or fast clicking would lose every other action.
TEST_F(PushButtonTest, ADoubleClickIsTwoClicks) {
    PushButtonBar* b = button("&Next");
    driver.doubleClick(centre(b));
    driver.runUntilIdle();
    EXPECT_EQ(Clicks::clicks().arguments.size(), 2u);
}

TEST_F(PushButtonTest, PressedThenReleasedInAnotherWindowDoesNothingAndComesUp) {
    PushButtonBar* b = button("OK|Done.");
    driver.moveMouse(centre(b));
    driver.runUntilIdle();
    // Lies in the other owner, which covers 0 to 100 across and 300 to 350 down.
    POINT away{50, 320};
    // Down on the button, up over the other window.
    driver.drag(centre(b), away);
    driver.runUntilIdle();
    EXPECT_TRUE(Clicks::clicks().arguments.empty());
    // The button has to learn of the release although it happened over another window; otherwise
    // it would stay drawn as pressed.
    EXPECT_FALSE(b->pressed());
}

TEST_F(PushButtonTest, ADisabledButtonNeitherPressesNorActsAndSaysSo) {
    PushButtonBar* b = button("OK|Done.");
    b->disable();
    driver.moveMouse(centre(b));
    driver.runUntilIdle();
    ASSERT_FALSE(owner->shown.empty());
    // Replaces the button's own "Done." for as long as it is disabled.
    EXPECT_EQ(owner->shown.back(), std::optional<std::string>("Disabled."));
    driver.click(centre(b));
    driver.runUntilIdle();
    EXPECT_TRUE(Clicks::clicks().arguments.empty());
    EXPECT_FALSE(b->pressed());
    b->enable();
    // The same click now acts, so disabling left nothing behind that enabling does not undo.
    driver.click(centre(b));
    driver.runUntilIdle();
    EXPECT_EQ(Clicks::clicks().arguments.size(), 1u);
}

TEST_F(PushButtonTest, AButtonWithoutActionSaysSoThroughTheCatalogue) {
    // The words of the message come from the catalogue, so it must be in place before the click.
    MessageCatalog catalog(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat");
    catalog.setTitle("Quillery");
    catalog.becomeProgramCatalog();
    PushButtonBar* b = button("&Later", 20, nullptr, nullptr);
    driver.click(centre(b));
    driver.runUntilIdle();
    // The fixture's handler has caught the box. The check below looks for a part of its text only,
    // so the rest of the wording may change.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("no action"), std::string::npos) << boxes[0];
}

TEST_F(PushButtonTest, AnActionThatClosesTheOwnerLeavesNothingTouched) {
    // The button is made with a null argument, so the action receives the owner. Closing it
    // destroys the button as well, while the button's own click handling is still running.
    auto close = [](void* owner) { DestroyWindow(static_cast<AppWindow*>(owner)->window()); };
    PushButtonBar* b = button("&Close", 20, nullptr, close);
    // Both handles are copied beforehand, since the owner and the button are deleted during the
    // click.
    HWND window = b->window(), ownerWindow = owner->window();
    driver.click(centre(b));
    driver.runUntilIdle();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(ownerWindow));
    // The button has taken itself out of the list of buttons; a leftover entry would point to a
    // deleted object.
    EXPECT_EQ(uiContext().buttons.head, nullptr);
    // The object is gone, so the destructor of the fixture must not ask it for its window.
    owner = nullptr;
}

TEST_F(PushButtonTest, RecolourModeRecoloursEveryFreeButtonAndRunsNoAction) {
    FakeRecolouring recolouring;
    // The mode needs a colour window that still exists; the last part of this test closes it to
    // show that.
    recolouring.window = other->window();
    SetButtonRecolouring(&recolouring);
    PushButtonBar* a = button("&A", 20);
    PushButtonBar* b = button("&B", 120);
    PushButtonBar* fixed = button("&Fixed", 220);
    // Takes this button out of the recolouring. A click on it runs its action even while the mode
    // is on.
    fixed->setFixedColours(true);
    driver.click(centre(a));
    driver.runUntilIdle();
    EXPECT_TRUE(Clicks::clicks().arguments.empty());
    // One click stores the colours once, though it changes both a and b.
    EXPECT_EQ(recolouring.stored.size(), 1u);
    for (PushButtonBar* p : {a, b}) {
        EXPECT_EQ(p->textColour(), recolouring.text);
        EXPECT_EQ(p->faceColour(), recolouring.face);
    }
    EXPECT_NE(fixed->faceColour(), recolouring.face);
    driver.click(centre(fixed));
    driver.runUntilIdle();
    EXPECT_EQ(Clicks::clicks().arguments.size(), 1u);

    // Text and face alike: the question, and No recolours nothing.
    recolouring.face = recolouring.text;
    driver.click(centre(b));
    driver.runUntilIdle();
    EXPECT_EQ(boxes.size(), 0u) << "no catalogue, so the question counts as No unseen";
    EXPECT_EQ(recolouring.stored.size(), 1u);

    // With the colour window gone, the buttons act again.
    DestroyWindow(other->window());
    other = nullptr;
    driver.click(centre(a));
    driver.runUntilIdle();
    // One action came from the fixed button and one from this last click on a.
    EXPECT_EQ(Clicks::clicks().arguments.size(), 2u);
}

TEST_F(PushButtonTest, TheFaceIsDrawnWithCutCornersOnTheBackground) {
    // Face, shadow and background get colours that differ from one another, so a single pixel
    // tells which part was drawn there.
    SetButtonColours(RGB(0, 0, 0), RGB(0, 128, 0), RGB(128, 128, 128), RGB(255, 0, 255));
    // A given size of 80 by 30 makes the sampled places fixed: row 0 is the top edge and row 27
    // the third from the bottom.
    auto* b = new PushButtonBar(owner, RECT{20, 20, 100, 50}, "X", Clicks::record, nullptr);
    ShowWindow(b->window(), SW_SHOWNORMAL);
    driver.runUntilIdle();
    platform::gdi::Surface shot = driver.windowShot(b->window());
    EXPECT_EQ(shot.row(0)[0], platform::gdi::pixelFromColor(RGB(255, 0, 255)));  // a cut corner
    EXPECT_EQ(shot.row(0)[10], platform::gdi::pixelFromColor(RGB(0, 0, 0)));     // the outline
    EXPECT_EQ(shot.row(2)[10], platform::gdi::pixelFromColor(RGB(255, 255, 255)));  // the highlight
    EXPECT_EQ(shot.row(10)[10], platform::gdi::pixelFromColor(RGB(0, 128, 0)));  // the face
    EXPECT_EQ(shot.row(27)[10], platform::gdi::pixelFromColor(RGB(128, 128, 128)));  // the shadow
    // The colours are shared by the buttons and outlast this test, so the green and magenta are
    // replaced before another one runs.
    SetButtonColours(RGB(0, 0, 0), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 255, 255));
}

}  // namespace
