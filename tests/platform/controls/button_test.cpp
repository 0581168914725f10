// Buttons clicked, pressed with the space bar, checked and restyled.
#include "control_parent.h"

#include <gtest/gtest.h>

using platform::TestDriver;

namespace {

// Members are built in the order declared and destroyed in reverse, so the parent window is
// created after the driver exists and is gone before the driver is.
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
    // Each row gives the check state after a click and then after the space bar. The three-state
    // button steps 0, 1, 2 and an automatic radio button stays at 1, while the kinds without AUTO
    // report the click and leave their state at 0.
    const Case cases[] = {{BS_PUSHBUTTON, 0, 0},       {BS_CHECKBOX, 0, 0},   {BS_AUTOCHECKBOX, 1, 0},
                          {BS_AUTO3STATE, 1, 2},       {BS_RADIOBUTTON, 0, 0}, {BS_AUTORADIOBUTTON, 1, 1}};
    int id = 20;
    for (const Case& c : cases) {
        HWND b = parent.add("BUTTON", "Press", c.style, RECT{10, 10, 110, 34}, id);
        driver.runUntilIdle();
        parent.notifications.clear();
        driver.click(ControlParent::at(b, 6));
        driver.runUntilIdle();
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.checkAfterOne) << c.style;
        // Nothing here calls SetFocus, so the space bar relies on the click before it having given
        // the button the focus.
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
    // WS_GROUP starts a new group at A and again at C, so A and B exclude each other and C stands
    // alone.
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
    // The empty label keeps text away from the sampled pixel, which lies one pixel in from the
    // left edge at half the 24-pixel height: beside a plain outline, but under a thicker one.
    HWND b = parent.add("BUTTON", "", BS_PUSHBUTTON, RECT{10, 10, 110, 34}, 3);
    driver.runUntilIdle();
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
    // A lambda that captures can't become a WNDPROC, so it reaches its counter and the previous
    // procedure through statics. The counter points at a local, so the old procedure must be back
    // before the test returns, because the parent window outlives the test body.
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
    SetWindowLong(parent.window(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}

}  // namespace
