// Buttons clicked, pressed with the space bar, checked and restyled.
#include "control_parent.h"
#include "screen_measures.h"

#include <gtest/gtest.h>

using platform::TestDriver;

namespace {

// Drives button controls with simulated mouse and keyboard input and checks their check state, the
// notifications their parent records, and the pixels they draw. Each test adds controls to the
// parent, lets the driver run until idle, gives input or sends a message, and runs it until idle
// again before looking at results, since input and painting need the loop. The driver is declared
// before the parent, so it is built first and outlives the parent's window. The scale test builds
// its own pair for each scale instead of using this fixture.
struct ButtonFixture : ::testing::Test {
    TestDriver driver;
    ControlParent parent;
};

TEST_F(ButtonFixture, EachKindAnswersAClick) {
    struct Case {
        DWORD style;
        int checkAfterOne;
        int checkAfterTwo;
    };
    // The plain check box and radio button stay at 0 because only the auto styles change their own
    // state. BS_AUTO3STATE steps 0, 1, 2, while a second press leaves an auto radio button at 1.
    const Case cases[] = {{BS_PUSHBUTTON, 0, 0},       {BS_CHECKBOX, 0, 0},   {BS_AUTOCHECKBOX, 1, 0},
                          {BS_AUTO3STATE, 1, 2},       {BS_RADIOBUTTON, 0, 0}, {BS_AUTORADIOBUTTON, 1, 1}};
    int id = 20;
    for (const Case& c : cases) {
        HWND b = parent.add("BUTTON", "Press", c.style, RECT{10, 10, 110, 34}, id);
        driver.runUntilIdle();
        // Drops anything noted while the button was made, so that exactly two BN_CLICKED must
        // remain, one from the mouse and one from the space bar.
        parent.notifications.clear();
        driver.click(ControlParent::at(b, 6));
        driver.runUntilIdle();
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checkAfterOne) << c.style;
        // The test sets no focus itself: the key relies on the button having it after the click.
        driver.pressKey(VK_SPACE);
        driver.runUntilIdle();
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checkAfterTwo) << c.style;
        EXPECT_EQ(parent.codesOf(id), (std::vector<WORD>{BN_CLICKED, BN_CLICKED})) << c.style;
        DestroyWindow(b);
        ++id;
    }
}

TEST_F(ButtonFixture, AReleaseOutsideTheButtonIsNoClick) {
    HWND b = parent.add("BUTTON", "OK", BS_PUSHBUTTON, RECT{10, 10, 110, 34}, 3);
    driver.runUntilIdle();
    driver.drag(ControlParent::at(b), POINT{300, 300});
    driver.runUntilIdle();
    EXPECT_TRUE(parent.codesOf(3).empty());
}

TEST_F(ButtonFixture, AutoRadioButtonsOfOneGroupExcludeEachOther) {
    // WS_GROUP starts a group, so A and B form one and C begins the next. Clicking B must clear A
    // and leave C checked.
    HWND a = parent.add("BUTTON", "A", BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 10, 110, 30}, 1);
    HWND b = parent.add("BUTTON", "B", BS_AUTORADIOBUTTON, RECT{10, 40, 110, 60}, 2);
    HWND c = parent.add("BUTTON", "C", BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 70, 110, 90}, 3);
    SendMessage(a, BM_SETCHECK, 1, 0);
    SendMessage(c, BM_SETCHECK, 1, 0);
    driver.runUntilIdle();
    driver.click(ControlParent::at(b, 5));
    driver.runUntilIdle();
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1);  // another group
}

TEST_F(ButtonFixture, TheDefaultStyleDrawsAThickerOutline) {
    HWND b = parent.add("BUTTON", "", BS_PUSHBUTTON, RECT{10, 10, 110, 34}, 3);
    driver.runUntilIdle();
    // One pixel in from the left edge and halfway down the 24-pixel height: inside a thin outline,
    // but covered by a thicker one. The empty caption keeps text from blackening it.
    POINT inner = ControlParent::at(b, 1, 12);
    EXPECT_NE(driver.screenPixel(inner.x, inner.y), RGB(0, 0, 0));
    SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    driver.runUntilIdle();
    EXPECT_EQ(driver.screenPixel(inner.x, inner.y), RGB(0, 0, 0));
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
}

TEST_F(ButtonFixture, OwnerDrawnButtonsAskTheirParentToDraw) {
    HWND b = parent.add("BUTTON", "", BS_OWNERDRAW, RECT{10, 10, 110, 34}, 4);
    (void)b;
    // The parent's default procedure draws nothing; the request itself is what matters.
    int asked = 0;
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLong(parent.window(), GWL_WNDPROC));
    // A lambda that converts to a plain window procedure can't capture, so it reaches the count
    // and the old procedure through statics. Both are set before the procedure is installed,
    // because a message may arrive at once.
    static int* counter = nullptr;
    static WNDPROC chained = nullptr;
    counter = &asked;
    chained = previous;
    SetWindowLong(parent.window(), GWL_WNDPROC,
                  reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                      if (m == WM_DRAWITEM && reinterpret_cast<DRAWITEMSTRUCT*>(l)->CtlType == ODT_BUTTON) ++*counter;
                      return CallWindowProc(chained, h, m, w, l);
                  }));
    InvalidateRect(b, nullptr, TRUE);
    driver.runUntilIdle();
    EXPECT_GE(asked, 1);
    // Put back before `asked` goes out of scope, since the parent's window lives on in the fixture
    // and `counter` would then point to a dead local.
    SetWindowLong(parent.window(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}

// On a desktop at twice the scale the pictures the controls draw beside
// their text grow with it: a check box's box and check, a radio button's
// circle and dot, a drop-down combo box's arrow, each within a pixel of
// twice its size at scale 1.
TEST(ControlScale, BoxesCirclesAndArrowsAreTwiceAsLargeAtTwiceTheScale) {
    struct Shown {
        RECT check{}, radio{}, arrow{};
    };
    // Positions and screen size are all multiplied by the scale, so both runs have the same layout
    // and only the size of the drawn pictures is in question. Driver and parent end with each
    // call, so the two scales never exist together.
    auto look = [](int scale) {
        Shown shown;
        TestDriver driver(SIZE{640 * scale, 480 * scale}, scale);
        ControlParent parent;
        const int k = scale;
        HWND check = parent.add("BUTTON", "Shift", BS_CHECKBOX, RECT{10 * k, 10 * k, 110 * k, 34 * k}, 1);
        HWND radio = parent.add("BUTTON", "Send", BS_RADIOBUTTON, RECT{10 * k, 40 * k, 110 * k, 64 * k}, 2);
        HWND combo = parent.add("COMBOBOX", "", CBS_DROPDOWNLIST, RECT{10 * k, 70 * k, 110 * k, 170 * k}, 3);
        // Checked by message, so that the check and the dot are part of the measured ink along
        // with the box and circle.
        SendMessage(check, BM_SETCHECK, 1, 0);
        SendMessage(radio, BM_SETCHECK, 1, 0);
        driver.runUntilIdle();
        const platform::gdi::Surface screen = driver.screen();
        // The black pixels of a part of a control.
        auto ink = [&](HWND control, int fromX, int toX, int fromY, int toY) {
            RECT r{};
            GetWindowRect(control, &r);
            return colourBox(screen, RECT{r.left + fromX, r.top + fromY, r.left + toX, r.top + toY}, 0x000000);
        };
        // The picture lies left of the text, which begins after 17 pixels at scale 1.
        shown.check = ink(check, 0, 16 * k, 0, 24 * k);
        shown.radio = ink(radio, 0, 16 * k, 0, 24 * k);
        // The arrow inside the drop button's frame, at the closed field's right end.
        const int button = GetSystemMetrics(SM_CXVSCROLL);
        RECT c{};
        GetWindowRect(combo, &c);
        // At scale 2 the field is 200 wide, so the strip runs from 200 - button + 2 to 198,
        // leaving out a frame of k pixels on each side.
        shown.arrow = ink(combo, c.right - c.left - button + k, c.right - c.left - k, k, c.bottom - c.top - k);
        return shown;
    };
    const Shown one = look(1), two = look(2);
    expectTwiceTheSize(one.check, two.check, "the check box");
    expectTwiceTheSize(one.radio, two.radio, "the radio button");
    expectTwiceTheSize(one.arrow, two.arrow, "the drop-down arrow");
}

}  // namespace
