// Menus as a user meets them: the main window's bar opened with Alt, F10,
// mnemonics and the mouse, walked with the arrows, Enter and Escape; the
// commands and notices the program gets; pop-ups at a point; the calls that
// build and change menus.
#include "platform/menus/menu_frame.h"
#include "platform/menus/menu_layout.h"
#include "platform/gdi/display_dc.h"
#include "platform/menus/menu_template.h"
#include "platform/resources/resource_set.h"
#include "platform/user/test_driver.h"
#include "platform/user/user_state.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using platform::TestDriver;
using namespace platform::menus;

namespace {

// A flat list in which Popup opens a level and End closes it. On the bar this gives "Exit" at
// index 0, "Help" at 1 and "Other" at 2; the tests below use these positions and the command
// numbers.
constexpr MenuLine kMainLines[] = {
    MenuItem("E&xit", 1),
    Popup("&Help"),
        MenuItem("&Contents", 10),
        MenuItem("&How to Use Help", 13),
        MenuItem("&Main Window", 14),
        MenuSeparator(),
        MenuItem("&About Quillery...", 12),
        MenuItem("&Rock...", 2),
    End(),
    Popup("&Other"),
        MenuItem("&Open Database...", 7),
        MenuItem("&Delete Database...", 8),
        MenuItem("&Adb to Txt", 5),
        MenuItem("&Txt to Adb", 6),
        MenuItem("&Setup...", 9),
    End(),
};
// Tests load this menu under several spellings, such as "QuillDex" and "QUILLDEX", because
// resource names are matched without regard to case.
constexpr MenuTemplate kMainMenu{"quilldex", kMainLines};
constexpr const MenuTemplate* kMenus[] = {&kMainMenu};

// What the window procedure was told, in order of arrival. Tests clear single lists between steps,
// so a comparison covers only the latest step.
struct Seen {
    std::vector<UINT> commands;
    std::vector<std::string> notices;  // "init", "popup <index>"
    std::vector<WORD> sizes;           // client heights from WM_SIZE
    std::vector<std::pair<WPARAM, WORD>> selects;  // WM_MENUSELECT: item and flags
    // Runs inside WM_INITMENUPOPUP, which is where a program may still change the pop-up; tests
    // use it to gray items or destroy things at that moment.
    std::function<void(HMENU, int)> onPopup;
};
// A window procedure is a plain function without access to the fixture, so it reaches the current
// record through this pointer. It has to be set before a window is made, because creating and
// showing one already sends messages.
Seen* seen = nullptr;

// Records the messages under test and gives all others to DefWindowProc. The parameters are packed
// as in 16-bit Windows.
LRESULT CALLBACK mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // The low word is the handle of the control that sent the notice; menus and accelerators
        // leave it zero.
        if (LOWORD(static_cast<DWORD>(lParam)) != 0) return 0;  // a control's notice
        seen->commands.push_back(static_cast<UINT>(wParam));
        // From a menu no control and no flag; from an accelerator the flag 1.
        EXPECT_TRUE(lParam == 0 || lParam == MAKELPARAM(0, 1)) << lParam;
        return 0;
    case WM_INITMENU: seen->notices.push_back("init"); return 0;
    case WM_INITMENUPOPUP: {
        // The low word is the pop-up's position in its parent, so "Other" is recorded as "popup
        // 2".
        int index = LOWORD(static_cast<DWORD>(lParam));
        seen->notices.push_back("popup " + std::to_string(index));
        if (seen->onPopup) seen->onPopup(HMENU(static_cast<WORD>(wParam)), index);
        return 0;
    }
    case WM_SIZE: seen->sizes.push_back(HIWORD(static_cast<DWORD>(lParam))); return 0;
    // The flags are in the low word. When a menu closes, they arrive as 0xFFFF with item 0.
    case WM_MENUSELECT: seen->selects.emplace_back(wParam, LOWORD(static_cast<DWORD>(lParam))); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

class MenuTest : public ::testing::Test {
protected:
    // Builds the window and its bar and lets the first painting finish. The menu resource must be
    // added before LoadMenu can find it.
    void SetUp() override {
        seen = &seen_;
        addMenuResources(kMenus);
        WNDCLASS wc;
        wc.lpfnWndProc = mainProc;
        // Windows takes a system colour number plus one in place of a brush handle here.
        wc.hbrBackground = HBRUSH(static_cast<WORD>(COLOR_WINDOW + 1));
        wc.lpszClassName = "menutest";
        ASSERT_TRUE(RegisterClass(&wc));
        // The style has no maximise box, which the system menu test relies on to find Maximize
        // grayed. The window covers x from 100 to 400 and y from 40 to 280.
        main_ = CreateWindow("menutest", "Quillery", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 100, 40, 300, 240,
                             HWND(), HMENU(), HINSTANCE(), nullptr);
        ASSERT_TRUE(main_);
        menu_ = LoadMenu(HINSTANCE(), "QuillDex");
        ASSERT_TRUE(menu_);
        ASSERT_TRUE(SetMenu(main_, menu_));
        ShowWindow(main_, SW_SHOWNORMAL);
        UpdateWindow(main_);
        driver_.runUntilIdle();
        // A user who has nothing more to do closes what is open; a menu that
        // will not close fails the test instead of hanging it.
        platform::dialogs::setModalIdleHandler([this](HWND) {
            // idle_ counts how often an open menu ran out of input. Tests set it to zero and check
            // it afterwards, because the Escape pressed below would otherwise hide a menu that
            // stayed open too long.
            if (++idle_ > 20) {
                ADD_FAILURE() << "the menu did not close";
                PostQuitMessage(0);
                return;
            }
            if (idleStep_) {
                // The step is moved out and the member cleared before it runs. So it runs once,
                // and it may set idleStep_ to a further step without destroying the function being
                // executed.
                auto step = std::move(idleStep_);
                idleStep_ = nullptr;
                step();
                return;
            }
            // With no step waiting, one Escape is pressed in each call, so a pop-up opened from
            // the bar takes two calls to leave.
            driver_.pressKey(VK_ESCAPE);
        });
    }
    void TearDown() override {
        // The handler holds a pointer to this fixture and must not outlive it.
        platform::dialogs::setModalIdleHandler(nullptr);
        seen = nullptr;
    }

    // The screen rectangle of a bar item, as the frame draws it.
    RECT barItem(int index) {
        platform::user::WindowRecord* w = platform::user::find(main_);
        RECT bar = barRectInWindow(*w);
        // The item widths depend on the font, so the layout needs the window's device context to
        // measure text.
        HDC dc = GetWindowDC(main_);
        std::vector<RECT> items = barItemRects(dc, *findMenu(menu_), bar.left, bar.top, bar.right);
        ReleaseDC(main_, dc);
        // at() throws on a wrong index, so a mistake in a test shows up at once.
        RECT r = items.at(static_cast<std::size_t>(index));
        RECT wr;
        GetWindowRect(main_, &wr);
        OffsetRect(&r, wr.left, wr.top);
        return r;
    }
    static POINT centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // The centre of an item of the pop-up a bar item opens, before it is open.
    POINT popupItemUnder(int barIndex, int item) {
        RECT b = barItem(barIndex);
        HDC dc = GetDC(HWND());
        std::vector<RECT> rects = popupItemRects(dc, *findMenu(GetSubMenu(menu_, barIndex)), nullptr);
        ReleaseDC(HWND(), dc);
        RECT r = rects.at(static_cast<std::size_t>(item));
        int border = GetSystemMetrics(SM_CXBORDER);
        // The layout counts from inside the pop-up's border. The pop-up starts at the bar item's
        // left edge, one pixel below its bottom, so the border is added in both directions.
        OffsetRect(&r, b.left + border, b.bottom + 1 + border);
        return centre(r);
    }
    // "#32768" is the window class Windows uses for pop-up menus. The result is a null handle when
    // none is open.
    HWND openPopup() const { return driver_.findWindow("#32768", nullptr); }

    // Declared first, so that the simulated screen exists before anything else in the fixture and
    // goes last.
    TestDriver driver_{SIZE{640, 480}};
    Seen seen_;
    HWND main_;
    HMENU menu_;
    int idle_ = 0;
    // One action to perform while a menu is open and waiting. A test cannot do this in its own
    // body, since control stays in the menu's loop until the menu closes.
    std::function<void()> idleStep_;
};

// One key press; without modifiers given, the key is pressed alone.
struct Key {
    WORD vk;
    unsigned modifiers = TestDriver::None;
};

// A sequence of keys and the commands it must produce. An empty list means that the menu closes
// without a choice.
struct KeyCase {
    const char* what;
    std::vector<Key> keys;
    std::vector<UINT> commands;
};

// Opening with Alt and a letter selects the first item already. In the separator row the selection
// starts at 10, and three times Up goes to 2, 12 and then 14, passing over the line between them.
TEST_F(MenuTest, KeyboardReachesTheCommandsTheUserMeans) {
    const KeyCase cases[] = {
        {"Alt+X takes the bar's own command", {{'X', TestDriver::Alt}}, {1}},
        {"Alt alone, then two letters", {{VK_MENU}, {'H'}, {'C'}}, {10}},
        {"Alt+H opens on the first item; arrows walk down", {{'H', TestDriver::Alt}, {VK_DOWN}, {VK_DOWN}, {VK_RETURN}}, {14}},
        {"the separator is stepped over", {{'H', TestDriver::Alt}, {VK_UP}, {VK_UP}, {VK_UP}, {VK_RETURN}}, {14}},
        {"Up from the first item wraps to the last", {{'O', TestDriver::Alt}, {VK_UP}, {VK_RETURN}}, {9}},
        {"F10, Right twice, Enter opens Other, Enter takes its first", {{VK_F10}, {VK_RIGHT}, {VK_RIGHT}, {VK_RETURN}, {VK_RETURN}}, {7}},
        {"Right from a pop-up moves to the next bar item's pop-up", {{'H', TestDriver::Alt}, {VK_RIGHT}, {VK_DOWN}, {VK_RETURN}}, {8}},
        {"Left from the first pop-up wraps round the bar", {{'H', TestDriver::Alt}, {VK_LEFT}, {VK_LEFT}, {VK_DOWN}, {VK_RETURN}}, {8}},
        {"a letter in the open pop-up", {{'O', TestDriver::Alt}, {'T'}}, {6}},
        {"Escape twice leaves without a command", {{'H', TestDriver::Alt}, {VK_ESCAPE}, {VK_ESCAPE}}, {}},
        {"Escape closes the pop-up, the bar keeps the keyboard", {{'H', TestDriver::Alt}, {VK_ESCAPE}, {VK_RIGHT}, {VK_RETURN}, {VK_RETURN}}, {7}},
        {"Alt closes the whole menu", {{'O', TestDriver::Alt}, {VK_MENU}}, {}},
        {"Alt with a letter no item has does not open the menu", {{'Q', TestDriver::Alt}}, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        seen_.commands.clear();
        idle_ = 0;
        // All the keys are queued first; the menu's loop then takes them from the queue while
        // runUntilIdle() works.
        for (const Key& k : c.keys) driver_.pressKey(k.vk, k.modifiers);
        driver_.runUntilIdle();
        EXPECT_EQ(seen_.commands, c.commands);
        EXPECT_FALSE(openPopup()) << "a pop-up stayed on the screen";
        // If the given keys had not closed the menu, the idle handler's Escape would have, and the
        // commands alone would not show it.
        EXPECT_LE(idle_, 1) << "the menu waited for more keys than the user gave";
    }
}

TEST_F(MenuTest, TheProgramIsToldBeforeEachPopupAndCanGrayItsItems) {
    // Index 2 is the "Other" pop-up and 8 its "Delete Database..." item. The change is made before
    // the pop-up can be used, so the letter D already meets a grayed item.
    seen_.onPopup = [](HMENU popup, int index) {
        if (index == 2) EnableMenuItem(popup, 8, MF_BYCOMMAND | MF_GRAYED);
    };
    driver_.pressKey('O', TestDriver::Alt);
    driver_.pressKey('D');  // grayed: nothing happens, the pop-up stays
    driver_.pressKey(VK_ESCAPE);
    driver_.pressKey(VK_ESCAPE);
    driver_.runUntilIdle();
    EXPECT_TRUE(seen_.commands.empty());
    // One notice for the menu as a whole and one for the pop-up that opened; pop-ups that stay
    // closed are not announced.
    EXPECT_EQ(seen_.notices, (std::vector<std::string>{"init", "popup 2"}));
    // The item is looked up through the bar, and the search by command number goes down into the
    // pop-ups.
    EXPECT_EQ(GetMenuState(menu_, 8, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);

    // Enabled again, the same keys give the command.
    EnableMenuItem(menu_, 8, MF_BYCOMMAND | MF_ENABLED);
    // With the hook still in place, opening the pop-up would gray the item again.
    seen_.onPopup = nullptr;
    driver_.pressKey('O', TestDriver::Alt);
    driver_.pressKey('D');
    driver_.runUntilIdle();
    EXPECT_EQ(seen_.commands, std::vector<UINT>{8});
}

TEST_F(MenuTest, MouseOpensThePopupsAndPicksItems) {
    // A click on a bar item opens its pop-up; a click on an item takes it.
    driver_.click(centre(barItem(1)));
    // Both clicks are queued before the menu runs, which is why the item's position has to be
    // predicted.
    driver_.click(popupItemUnder(1, 0));
    driver_.runUntilIdle();
    EXPECT_EQ(seen_.commands, std::vector<UINT>{10});

    // Pressing on the bar and letting go over an item of the pop-up.
    seen_.commands.clear();
    // A single press and release: the button goes down on "Other" and up over its item at index 4,
    // "Setup..." with command 9.
    driver_.drag(centre(barItem(2)), popupItemUnder(2, 4));
    driver_.runUntilIdle();
    EXPECT_EQ(seen_.commands, std::vector<UINT>{9});

    // A bar item that is a command, and a click outside every menu.
    seen_.commands.clear();
    driver_.click(centre(barItem(0)));
    driver_.runUntilIdle();
    EXPECT_EQ(seen_.commands, std::vector<UINT>{1});
    seen_.commands.clear();
    driver_.click(centre(barItem(1)));
    // This point lies left of and below the window, so it hits neither the bar nor the pop-up.
    driver_.click(POINT{20, 400});
    driver_.runUntilIdle();
    EXPECT_TRUE(seen_.commands.empty());
    EXPECT_FALSE(openPopup());

    // A second click on the open item's bar entry closes the menu.
    driver_.click(centre(barItem(2)));
    // The first click opens the pop-up and the second, on the same bar item, takes it away without
    // choosing anything.
    driver_.click(centre(barItem(2)));
    driver_.runUntilIdle();
    EXPECT_TRUE(seen_.commands.empty());
    EXPECT_FALSE(openPopup());
    EXPECT_LE(idle_, 1);
}

TEST_F(MenuTest, OpenMenuLooksLikeTheBarAndPopupOfTheSystem) {
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    COLORREF menuColour = GetSysColor(COLOR_MENU);
    bool looked = false;
    // Runs while the menu is open. An ASSERT in here leaves only this function, so the flag is set
    // first and checked at the end of the test.
    idleStep_ = [&] {
        looked = true;
        HWND popup = openPopup();
        ASSERT_TRUE(popup);
        RECT pr;
        GetWindowRect(popup, &pr);
        RECT bar = barItem(1);
        EXPECT_EQ(pr.left, bar.left);
        // Also confirms the offset that popupItemUnder() assumes.
        EXPECT_EQ(pr.top, bar.bottom + 1);
        // The bar item "Help" and the first item are highlighted; the rest of the pop-up is menu-coloured.
        EXPECT_EQ(driver_.screenPixel(bar.left + 1, bar.top + 1), highlight);
        POINT first = popupItemUnder(1, 0);
        POINT second = popupItemUnder(1, 1);
        // Two pixels from the left edge is past the frame and still left of the text, so the pixel
        // shows the row's background.
        EXPECT_EQ(driver_.screenPixel(pr.left + 2, first.y), highlight);
        EXPECT_EQ(driver_.screenPixel(pr.left + 2, second.y), menuColour);
        EXPECT_EQ(driver_.screenPixel(pr.left, pr.top), GetSysColor(COLOR_WINDOWFRAME));
        // Some text is drawn in the selected item.
        int textPixels = 0;
        // Counts the pixels in the text colour along the middle line of the first row, leaving out
        // the frame on both sides. The exact number depends on the font, so only more than none is
        // required.
        for (int x = pr.left + 1; x < pr.right - 1; ++x)
            if (driver_.screenPixel(x, first.y) == GetSysColor(COLOR_HIGHLIGHTTEXT)) ++textPixels;
        EXPECT_GT(textPixels, 0);
        // The first Escape closes the pop-up, the second releases the bar.
        driver_.pressKey(VK_ESCAPE);
        driver_.pressKey(VK_ESCAPE);
    };
    driver_.pressKey('H', TestDriver::Alt);
    driver_.runUntilIdle();
    // Without this check the test would pass even if the idle step had never run.
    EXPECT_TRUE(looked);
    // Closed again, the bar item is back to the menu colour.
    RECT bar = barItem(1);
    EXPECT_EQ(driver_.screenPixel(bar.left + 1, bar.top + 1), menuColour);
}

// Taking the bar off gives its height back to the client area, and the window must be told the new
// size in WM_SIZE.
TEST_F(MenuTest, TheBarTakesItsRowFromTheClientArea) {
    RECT withBar;
    GetClientRect(main_, &withBar);
    seen_.sizes.clear();
    ASSERT_TRUE(SetMenu(main_, HMENU()));
    RECT without;
    GetClientRect(main_, &without);
    EXPECT_EQ(without.bottom - withBar.bottom, GetSystemMetrics(SM_CYMENU));
    ASSERT_FALSE(seen_.sizes.empty());
    // Only the last size counts; it must agree with what GetClientRect reports.
    EXPECT_EQ(seen_.sizes.back(), without.bottom);
    EXPECT_FALSE(GetMenu(main_));
    ASSERT_TRUE(SetMenu(main_, menu_));
    EXPECT_EQ(GetMenu(main_), menu_);

    RECT b = barItem(1);
    POINT p = centre(b);
    // WM_NCHITTEST takes screen coordinates, which is what barItem() returns.
    EXPECT_EQ(SendMessage(main_, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTMENU);
    RECT wr;
    GetWindowRect(main_, &wr);
    // Five pixels below the bar, so already in the client area.
    POINT inClient{wr.left + 50, b.bottom + 5};
    EXPECT_EQ(SendMessage(main_, WM_NCHITTEST, 0, MAKELPARAM(inClient.x, inClient.y)), HTCLIENT);
}

TEST_F(MenuTest, TrackPopupMenuRunsUntilAChoiceAndPostsIt) {
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 31, "&Cut");
    AppendMenu(popup, MF_STRING | MF_CHECKED, 32, "C&opy\tCtrl+C");
    AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenu(popup, MF_STRING, 33, "&Paste");
    // TrackPopupMenu returns only when the menu has closed, so its keys must be queued beforehand.
    // Nothing is selected at first: three times Down goes to "Cut", "Copy" and, past the
    // separator, "Paste" with command 33.
    driver_.pressKey(VK_DOWN);
    driver_.pressKey(VK_DOWN);
    driver_.pressKey(VK_DOWN);
    driver_.pressKey(VK_RETURN);
    // The result tells whether an item was chosen; Escape gives false below.
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 200, 150, 0, main_, nullptr));
    EXPECT_FALSE(openPopup());
    // The command is posted rather than sent, so it reaches the window only when the queue is
    // worked off.
    driver_.runUntilIdle();
    EXPECT_EQ(seen_.commands, std::vector<UINT>{33});

    seen_.commands.clear();
    driver_.pressKey(VK_ESCAPE);
    EXPECT_FALSE(TrackPopupMenu(popup, TPM_LEFTALIGN, 200, 150, 0, main_, nullptr));
    driver_.runUntilIdle();
    EXPECT_TRUE(seen_.commands.empty());

    // Near the screen's corner the pop-up moves back onto the screen.
    idleStep_ = [&] {
        HWND w = openPopup();
        ASSERT_TRUE(w);
        RECT r;
        GetWindowRect(w, &r);
        // The limits are the size of the simulated screen. The menu is asked for at 635,475, where
        // only five pixels would be left in each direction.
        EXPECT_LE(r.right, 640);
        EXPECT_LE(r.bottom, 480);
        // The underlined letter of "Copy" is its second one. The check mark on that item does not
        // keep it from being chosen.
        driver_.pressKey('O');
    };
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 635, 475, 0, main_, nullptr));
    driver_.runUntilIdle();
    EXPECT_EQ(seen_.commands, std::vector<UINT>{32});
    // This menu was never attached to a window, so no window destroys it.
    DestroyMenu(popup);
}

// The field has the focus, yet Alt must reach the bar of its parent. Two ways in are tried: Alt
// alone, then the letters O and S for command 9, and Alt+O with Down for command 8.
TEST_F(MenuTest, AltReachesTheBarFromAChildWithTheFocus) {
    HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 200, 20, main_, HMENU(100),
                             HINSTANCE(), nullptr);
    ASSERT_TRUE(edit);
    SetFocus(edit);
    driver_.runUntilIdle();
    driver_.pressKey(VK_MENU);
    driver_.pressKey('O');
    driver_.pressKey('S');
    driver_.pressKey('O', TestDriver::Alt);
    driver_.pressKey(VK_DOWN);
    driver_.pressKey(VK_RETURN);
    driver_.runUntilIdle();
    EXPECT_EQ(seen_.commands, (std::vector<UINT>{9, 8}));
    // The menu works without taking the focus for good, so the user can go on typing in the field.
    EXPECT_EQ(GetFocus(), edit);
    // The keys went to the menu, none into the field.
    char text[16] = "x";
    // The buffer starts with "x", so an empty result shows that the field's text was really
    // fetched.
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "");
}

// Command 2000 occurs in no menu, while 7 is "Open Database..." in the "Other" pop-up; the test
// needs one of each kind.
constexpr platform::resources::AcceleratorEntry kAccelLines[] = {
    {platform::resources::FVIRTKEY, VK_F1, 2000},
    {platform::resources::FVIRTKEY | platform::resources::FCONTROL, 'O', 7},
};
// Loaded below as "accels", again with a different case.
constexpr platform::resources::AcceleratorTable kAccels{"ACCELS", kAccelLines};
constexpr const platform::resources::AcceleratorTable* kAccelTables[] = {&kAccels};
constexpr platform::resources::ResourceSet kAccelResources{{}, {}, kAccelTables};

// For a command that is also in a menu, the program gets the same notices as if the pop-up were
// opening, although none appears. That gives it the chance to gray the item before the accelerator
// is carried out.
TEST_F(MenuTest, AnAcceleratorForAMenuCommandTellsTheProgramAndHonoursAGrayedItem) {
    platform::resources::addResourceSet(kAccelResources);
    HACCEL table = LoadAccelerators(HINSTANCE(), "accels");
    ASSERT_TRUE(table);
    std::vector<LPARAM> flags;
    // A message loop of the usual form. A key that TranslateAccelerator has used is skipped, or it
    // would reach the window as an ordinary key as well.
    auto pump = [&] {
        MSG msg;
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            if (TranslateAccelerator(main_, table, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    };
    // F1's command is in no menu: no menu notices. Ctrl+O is "Open Database..." of the third pop-up.
    driver_.pressKey(VK_F1);
    pump();
    EXPECT_EQ(seen_.commands, std::vector<UINT>{2000});
    EXPECT_TRUE(seen_.notices.empty());
    seen_.commands.clear();
    driver_.pressKey('O', TestDriver::Control);
    pump();
    EXPECT_EQ(seen_.commands, std::vector<UINT>{7});
    // The index is that of the pop-up holding the item, just as when the user opens it.
    EXPECT_EQ(seen_.notices, (std::vector<std::string>{"init", "popup 2"}));

    // The program grays the item when it is told: the accelerator then does nothing.
    seen_.commands.clear();
    // Grays the item during the notice, so the state must be tested after the program was told,
    // not before.
    seen_.onPopup = [](HMENU popup, int) { EnableMenuItem(popup, 7, MF_BYCOMMAND | MF_GRAYED); };
    driver_.pressKey('O', TestDriver::Control);
    pump();
    EXPECT_TRUE(seen_.commands.empty());
    EXPECT_FALSE(openPopup());
}

// The hook pulls the menu or the window away during WM_INITMENUPOPUP, and the keys and the click
// that follow hit whatever is left. No command may come of it and no pop-up may stay open.
TEST_F(MenuTest, AProgramThatChangesOrDestroysWhileTheMenuIsOpenDoesNotBreakIt) {
    struct Case {
        const char* what;
        std::function<void(HWND, HMENU)> onPopup;
    };
    HWND mainWindow = main_;
    // The order counts: destroying the window has to be last, because the loop needs it for the
    // other cases and stops once it is gone.
    const Case cases[] = {
        {"every item of the pop-up taken away", [](HWND, HMENU popup) {
             while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
         }},
        {"the pop-up destroyed", [](HWND, HMENU popup) { DestroyMenu(popup); }},
        {"the bar taken off the window", [](HWND w, HMENU) { SetMenu(w, HMENU()); }},
        {"the window destroyed", [](HWND w, HMENU) { DestroyWindow(w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen_.commands.clear();
        idle_ = 0;
        seen_.onPopup = [&](HMENU popup, int) { c.onPopup(mainWindow, popup); };
        driver_.pressKey('O', TestDriver::Alt);
        driver_.pressKey(VK_DOWN);
        driver_.pressKey(VK_RETURN);
        driver_.click(POINT{150, 100});  // a press where the items were
        driver_.runUntilIdle();
        EXPECT_TRUE(seen_.commands.empty());
        EXPECT_FALSE(openPopup());
        // No window is left to give a new menu, so the loop ends here.
        if (!IsWindow(main_)) break;
        // The hook must be off before the next menu is set up. The old one was damaged by the
        // case, so a new copy is loaded from the resource.
        seen_.onPopup = nullptr;
        menu_ = LoadMenu(HINSTANCE(), "quilldex");
        SetMenu(main_, menu_);
    }
    // Shows that the last case did run and its DestroyWindow took effect.
    EXPECT_FALSE(IsWindow(main_));
}

TEST_F(MenuTest, TheSystemMenuOpensFromItsBoxAndFromAltSpace) {
    HMENU system = GetSystemMenu(main_, FALSE);
    ASSERT_TRUE(system);
    // A repeated call gives the same handle, so changes made to the window's system menu last.
    EXPECT_EQ(GetSystemMenu(main_, FALSE), system);
    // Grayed where the window cannot do it: a window without a maximise box is not maximised.
    driver_.pressKey(VK_SPACE, TestDriver::Alt);
    // X is the letter of Maximize. Being grayed, it neither acts nor closes the menu, so an Escape
    // is needed afterwards.
    driver_.pressKey('X');
    driver_.pressKey(VK_ESCAPE);
    driver_.runUntilIdle();
    EXPECT_TRUE(IsWindow(main_));
    // System menu items are looked up by their SC_ command values.
    EXPECT_EQ(GetMenuState(system, static_cast<UINT>(SC_MAXIMIZE), MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_FALSE(openPopup());

    // A press on the box opens it under the box.
    RECT wr;
    GetWindowRect(main_, &wr);
    int frame = GetSystemMetrics(SM_CXFRAME);
    // Three pixels inside the sizing frame is well within the box at the left end of the caption.
    POINT box{wr.left + frame + 3, wr.top + frame + 3};
    RECT popupRect{};
    // Takes the pop-up's rectangle while it is on the screen; the comparison comes after it has
    // closed.
    idleStep_ = [&] {
        HWND popup = openPopup();
        ASSERT_TRUE(popup);
        GetWindowRect(popup, &popupRect);
        driver_.pressKey(VK_ESCAPE);
    };
    driver_.click(box);
    driver_.runUntilIdle();
    // The pop-up lines up with the inner edge of the frame. Its top is one border width above the
    // frame plus the full SM_CYCAPTION height.
    EXPECT_EQ(popupRect.left, wr.left + frame);
    EXPECT_EQ(popupRect.top, wr.top + frame + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER));
    EXPECT_TRUE(IsWindow(main_));

    // Alt+Space and C close the window.
    driver_.pressKey(VK_SPACE, TestDriver::Alt);
    // C is the letter of Close, which ends with the window destroyed.
    driver_.pressKey('C');
    driver_.runUntilIdle();
    EXPECT_FALSE(IsWindow(main_));
}

// A window owns the bar set on it as well as its system menu. The three handles are fetched
// beforehand, because they cannot be asked for once the window is gone.
TEST_F(MenuTest, AWindowGoingTakesItsMenusWithIt) {
    HMENU system = GetSystemMenu(main_, FALSE);
    HMENU help = GetSubMenu(menu_, 1);
    ASSERT_TRUE(system);
    DestroyWindow(main_);
    EXPECT_FALSE(IsMenu(menu_));
    EXPECT_FALSE(IsMenu(help));
    EXPECT_FALSE(IsMenu(system));
    EXPECT_FALSE(DestroyMenu(menu_));  // a program's own DestroyMenu afterwards is harmless
}

TEST_F(MenuTest, ADoubleClickOnTheSystemBoxClosesTheWindow) {
    RECT wr;
    GetWindowRect(main_, &wr);
    int frame = GetSystemMetrics(SM_CXFRAME);
    // The first press alone would open the system menu, so the second must both close it and close
    // the window.
    driver_.doubleClick(POINT{wr.left + frame + 3, wr.top + frame + 3});
    driver_.runUntilIdle();
    EXPECT_FALSE(IsWindow(main_));
    EXPECT_FALSE(openPopup());
}

TEST_F(MenuTest, NestedPopupsOpenRightAndCloseLeft) {
    HMENU more = CreatePopupMenu();
    AppendMenu(more, MF_STRING, 51, "&Alpha");
    AppendMenu(more, MF_STRING, 52, "&Beta");
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING | MF_CHECKED, 41, "&Plain");
    // For a pop-up item the place of the command number is taken by the handle of the menu it
    // opens. From then on the parent owns that menu.
    AppendMenu(popup, MF_POPUP, more.value, "&More");
    AppendMenu(popup, MF_STRING, 43, "&Last");
    struct Case {
        const char* what;
        std::vector<WORD> keys;
        std::vector<UINT> commands;
    };
    // In the first row, Down twice reaches "More", Right opens it on "Alpha", and Down and Enter
    // take "Beta" with 52. After Left or Escape the selection is on "More" again, so Down leads to
    // "Last" (43) and Up to "Plain" (41).
    const Case cases[] = {
        {"Right opens the nested pop-up on its first item", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, {52}},
        {"Enter opens it too; a letter picks in it", {VK_DOWN, VK_DOWN, VK_RETURN, 'A'}, {51}},
        {"Left closes only the nested one", {'M', VK_LEFT, VK_DOWN, VK_RETURN}, {43}},
        {"Escape closes only the nested one", {'M', VK_ESCAPE, VK_UP, VK_RETURN}, {41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen_.commands.clear();
        seen_.selects.clear();
        idle_ = 0;
        for (WORD k : c.keys) driver_.pressKey(k);
        TrackPopupMenu(popup, TPM_LEFTALIGN, 50, 50, 0, main_, nullptr);
        driver_.runUntilIdle();
        EXPECT_EQ(seen_.commands, c.commands);
        EXPECT_FALSE(openPopup());
        // The keys alone must finish the menu; the idle handler may not be needed even once.
        EXPECT_LE(idle_, 0);
        // Each selection was told, the last notice being the menu's close.
        ASSERT_FALSE(seen_.selects.empty());
        // Item 0 with flags 0xFFFF is how Windows says that the menu has closed.
        EXPECT_EQ(seen_.selects.back(), (std::pair<WPARAM, WORD>{0, 0xFFFF}));
    }

    // The mouse: resting on "More" opens it beside its item, a click in it takes the item.
    bool looked = false;
    idleStep_ = [&] {
        looked = true;
        HWND outer = openPopup();
        ASSERT_TRUE(outer);
        RECT o;
        GetWindowRect(outer, &o);
        HDC dc = GetDC(HWND());
        // Row rectangles are relative to the inside of the border, so the window's corner and the
        // border width are added wherever they are used.
        std::vector<RECT> rows = popupItemRects(dc, *findMenu(popup), nullptr);
        ReleaseDC(HWND(), dc);
        int border = GetSystemMetrics(SM_CXBORDER);
        // The checked item shows its mark in the left margin.
        int marks = 0;
        // Searches the first 16 columns of the "Plain" row for pixels in the text colour. More
        // than four are required, so a stray dot does not pass for a check mark.
        for (int y = o.top + border + rows[0].top; y < o.top + border + rows[0].bottom; ++y)
            for (int x = o.left + border; x < o.left + border + 16; ++x)
                if (driver_.screenPixel(x, y) == GetSysColor(COLOR_MENUTEXT)) ++marks;
        EXPECT_GT(marks, 4);
        POINT onMore{o.left + 10, o.top + border + (rows[1].top + rows[1].bottom) / 2};
        // Only a move, no click: resting on the item has to be enough to open the nested menu.
        driver_.moveMouse(onMore);
        driver_.runUntilIdle(0);
        // The next step, run when the menu waits again. It captures copies because the variables
        // of the outer step no longer exist by then.
        idleStep_ = [this, o, rows, border, outer] {
            // Two pop-ups now: the nested one starts at the outer one's right edge.
            std::vector<HWND> found;
            // findWindow() gives only one window, and here both pop-ups are needed, so all window
            // records are searched.
            platform::user::state().windows.forEach([&](const platform::user::WindowRecord& w) {
                if (w.windowClass && w.windowClass->name == "#32768" && (w.style & WS_VISIBLE)) found.push_back(w.handle);
            });
            ASSERT_EQ(found.size(), 2u);
            HWND nested = found[0] == outer ? found[1] : found[0];
            RECT n;
            GetWindowRect(nested, &n);
            // The nested pop-up overlaps the outer one by one border width, so that the two share
            // a line.
            EXPECT_EQ(n.left, o.right - border);
            // The first row starts at the same height in either pop-up, so the outer menu's first
            // row serves for clicking "Alpha".
            driver_.click(POINT{n.left + 10, n.top + border + (rows[0].top + rows[0].bottom) / 2});
        };
    };
    seen_.commands.clear();
    idle_ = 0;
    TrackPopupMenu(popup, TPM_LEFTALIGN, 50, 50, 0, main_, nullptr);
    driver_.runUntilIdle();
    EXPECT_TRUE(looked);
    EXPECT_EQ(seen_.commands, std::vector<UINT>{51});
    DestroyMenu(popup);
    EXPECT_FALSE(IsMenu(more));  // went with its parent
}

TEST_F(MenuTest, AHelpItemStandsAtTheRightEndOfTheBar) {
    // The item keeps its pop-up and gets the MF_HELP flag. Passing the same handle again must not
    // destroy that pop-up, as the click at the end of the test shows.
    ModifyMenu(menu_, 1, MF_BYPOSITION | MF_POPUP | MF_HELP, GetSubMenu(menu_, 1).value, "&Help");
    // A changed bar on a visible window is laid out and drawn again only on request.
    DrawMenuBar(main_);
    RECT wr;
    GetWindowRect(main_, &wr);
    int frame = GetSystemMetrics(SM_CXFRAME);
    RECT exit = barItem(0), help = barItem(1), other = barItem(2);
    // The flag moves its item and those after it to the right: "Other" ends at the frame and
    // "Help" stands directly before it, while "Exit" stays on the left.
    EXPECT_EQ(other.right, wr.right - frame);
    EXPECT_EQ(help.right, other.left);
    EXPECT_EQ(exit.left, wr.left + frame);
    // Still opened where it stands.
    driver_.click(centre(help));
    driver_.click(popupItemUnder(1, 0));
    driver_.runUntilIdle();
    EXPECT_EQ(seen_.commands, std::vector<UINT>{10});
}

TEST_F(MenuTest, ABarTooWideForItsWindowWrapsIntoRows) {
    RECT wide;
    GetClientRect(main_, &wide);
    // The first row takes the whole SM_CYMENU height from the client area; a further row adds one
    // pixel less.
    int row = GetSystemMetrics(SM_CYMENU) - 1;
    // Three more items no longer fit in one row of this 300-pixel window.
    seen_.sizes.clear();
    AppendMenu(menu_, MF_STRING, 61, "&Tools and Options");
    AppendMenu(menu_, MF_STRING, 62, "&Window");
    AppendMenu(menu_, MF_STRING, 63, "&Last");
    DrawMenuBar(main_);
    RECT narrow;
    GetClientRect(main_, &narrow);
    // The client area shrinks by exactly one row, so the bar needs two.
    EXPECT_EQ(wide.bottom - narrow.bottom, row);
    ASSERT_FALSE(seen_.sizes.empty());
    EXPECT_EQ(seen_.sizes.back(), narrow.bottom);
    // Index 3 is the first of the added items and 5 the last. Both must share the second row,
    // which starts at the same left edge as the first.
    RECT first = barItem(0), tools = barItem(3), last = barItem(5);
    EXPECT_EQ(tools.top, first.top + row);
    EXPECT_EQ(tools.left, first.left);
    EXPECT_EQ(last.top, tools.top);
    // An item of the second row is clicked and reached by the keyboard as any other.
    driver_.click(centre(barItem(5)));
    driver_.runUntilIdle();
    // The letter belongs to "Window" with command 62, which follows the 63 of the click in the
    // recorded list.
    driver_.pressKey('W', TestDriver::Alt);
    driver_.runUntilIdle();
    EXPECT_EQ(seen_.commands, (std::vector<UINT>{63, 62}));
    // A forced break starts a row of its own.
    ModifyMenu(menu_, 4, MF_BYPOSITION | MF_STRING | MF_MENUBARBREAK, 62, "&Window");
    DrawMenuBar(main_);
    // Before the break was set, this item followed "Tools and Options" on the same row.
    EXPECT_EQ(barItem(4).left, first.left);
}

// Works without the fixture, on a smaller screen of its own, and compares the whole screen with a
// stored picture. A change in layout, colours or font therefore shows here even if the pixel
// checks above still pass.
TEST(MenuLook, AnOpenMenuMatchesItsReferencePicture) {
    TestDriver driver(SIZE{320, 200});
    addMenuResources(kMenus);
    Seen quiet;
    // Needed before the window is created, since it is visible from the start and its procedure
    // writes to this record.
    seen = &quiet;
    WNDCLASS wc;
    wc.lpfnWndProc = mainProc;
    wc.hbrBackground = HBRUSH(static_cast<WORD>(COLOR_WINDOW + 1));
    wc.lpszClassName = "menulook";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND main = CreateWindow("menulook", "Quillery", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 10, 10,
                             220, 170, HWND(), LoadMenu(HINSTANCE(), "quilldex"), HINSTANCE(), nullptr);
    ASSERT_TRUE(main);
    HMENU bar = GetMenu(main);
    ASSERT_TRUE(bar);
    // One checked and one grayed item bring both ways of drawing into the picture.
    CheckMenuItem(bar, 14, MF_BYCOMMAND | MF_CHECKED);
    EnableMenuItem(bar, 12, MF_BYCOMMAND | MF_GRAYED);
    driver.runUntilIdle();
    bool compared = false;
    // The first call takes the picture and closes the pop-up; the next one finds the flag set and
    // only presses Escape again, which closes the bar.
    platform::dialogs::setModalIdleHandler([&](HWND) {
        if (compared) {
            driver.pressKey(VK_ESCAPE);
            return;
        }
        compared = true;
        platform::gdi::Surface shot = driver.screen();
        std::string path = std::string(QUILL_SOURCE_DIR) + "/tests/platform/menus/open_menu.png";
        // With this variable set, the picture is written anew instead of compared, so such a run
        // does not check the look.
        if (std::getenv("QUILL_UPDATE_REFERENCES")) {
            ASSERT_TRUE(platform::gdi::writePng(shot, path));
        } else {
            platform::gdi::Surface reference;
            ASSERT_TRUE(platform::gdi::readPng(path, reference)) << path;
            EXPECT_TRUE(shot == reference) << "the open menu differs from " << path;
        }
        driver.pressKey(VK_ESCAPE);
    });
    driver.pressKey('H', TestDriver::Alt);
    // Moves the selection to the second item, so the picture does not merely show the state right
    // after opening.
    driver.pressKey(VK_DOWN);
    driver.runUntilIdle();
    // The handler refers to local variables and must be removed before they go.
    platform::dialogs::setModalIdleHandler(nullptr);
    EXPECT_TRUE(compared);
    seen = nullptr;
}

TEST(MenuCalls, AnUnbalancedMenuResourceStillLoadsWhatItSays) {
    TestDriver driver;
    // An END too many is ignored; a POPUP left open holds the rest.
    static constexpr MenuLine lines[] = {
        MenuItem("&One", 1), End(), Popup("&Two"), MenuItem("&Three", 3), Popup("&Four"), MenuItem("&Five", 5),
    };
    // Static, because a constexpr pointer needs an address that is fixed at compile time, which a
    // local variable on the stack does not have.
    static constexpr MenuTemplate odd{"odd", lines};
    static constexpr const MenuTemplate* menus[] = {&odd};
    addMenuResources(menus);
    HMENU bar = LoadMenu(HINSTANCE(), "ODD");
    ASSERT_TRUE(bar);
    // The bar holds "One" and "Two". The extra End between them closes nothing, or "Two" would be
    // lost.
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU two = GetSubMenu(bar, 1);
    // "Two" holds "Three" and "Four", and "Four" holds "Five"; the end of the list closes both.
    EXPECT_EQ(GetMenuItemCount(two), 2);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(two, 1), 0), 5u);
    EXPECT_FALSE(LoadMenu(HINSTANCE(), nullptr));
    // A small number in place of a name pointer is the Windows way to ask for a resource by
    // number. It must be recognised before the pointer is read as text.
    EXPECT_FALSE(LoadMenu(HINSTANCE(), reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(7))));
}

// Calls the menu functions directly, without a window. The steps build on one another, so the
// positions expected late in the test depend on the insertions and removals before them.
TEST(MenuCalls, BuildChangeAndDestroy) {
    TestDriver driver;
    addMenuResources(kMenus);
    HMENU bar = LoadMenu(HINSTANCE(), "QUILLDEX");
    ASSERT_TRUE(bar);
    EXPECT_FALSE(LoadMenu(HINSTANCE(), "nosuch"));
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(GetMenuItemID(bar, 0), 1u);
    EXPECT_EQ(GetMenuItemID(bar, 1), 0xFFFFu);  // a pop-up has no command
    HMENU help = GetSubMenu(bar, 1);
    ASSERT_TRUE(help);
    // The separator counts as an item: five commands and one line make six.
    EXPECT_EQ(GetMenuItemCount(help), 6);
    EXPECT_EQ(GetMenuState(help, 3, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    char text[32];
    EXPECT_EQ(GetMenuString(bar, 12, text, sizeof text, MF_BYCOMMAND), 18);  // found inside the pop-up
    EXPECT_STREQ(text, "&About Quillery...");
    // With room for five bytes, four characters and the terminating zero fit, and the return value
    // counts only the characters.
    EXPECT_EQ(GetMenuString(bar, 12, text, 5, MF_BYCOMMAND), 4);
    EXPECT_STREQ(text, "&Abo");

    // Previous states come back; a missing item gives -1.
    EXPECT_EQ(EnableMenuItem(bar, 7, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    // Returns the state from before the call, so this line also proves that the one above took
    // effect.
    EXPECT_EQ(EnableMenuItem(bar, 7, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_BYCOMMAND), -1);
    EXPECT_EQ(CheckMenuItem(bar, 9, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 9, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_BYCOMMAND), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), 0xFFFFu);

    // Insert before a command or a position; modify; remove and delete.
    HMENU other = GetSubMenu(bar, 2);
    // The commands in "Other" are 7, 8, 5, 6, 9. Inserting 40 before command 5 gives 7, 8, 40, 5,
    // 6, 9, and 41 at position 0 moves them all up by one, so 40 is at position 3 and 5 at
    // position 4.
    ASSERT_TRUE(InsertMenu(other, 5, MF_BYCOMMAND | MF_STRING, 40, "&New"));
    ASSERT_TRUE(InsertMenu(other, 0, MF_BYPOSITION | MF_STRING, 41, "&First"));
    EXPECT_EQ(GetMenuItemID(other, 0), 41u);
    EXPECT_EQ(GetMenuItemID(other, 3), 40u);
    EXPECT_EQ(GetMenuItemID(other, 4), 5u);
    ASSERT_TRUE(ModifyMenu(other, 41, MF_BYCOMMAND | MF_STRING, 42, "&Second"));
    EXPECT_EQ(GetMenuItemID(other, 0), 42u);
    EXPECT_TRUE(DeleteMenu(other, 42, MF_BYCOMMAND));
    // The item is gone after the first call, so the second finds nothing to delete.
    EXPECT_FALSE(DeleteMenu(other, 42, MF_BYCOMMAND));

    // Once "Help" is out, "Other" moves from position 1 + 1 to position 1, which is why the
    // deletion below uses the same number.
    EXPECT_TRUE(RemoveMenu(bar, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(help));  // taken out, not destroyed
    EXPECT_TRUE(DeleteMenu(bar, 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(other));  // deleted with its item
    // A menu cannot hold itself.
    EXPECT_FALSE(AppendMenu(help, MF_POPUP, help.value, "loop"));
    // Taken out of the bar, this menu has no owner any more, so destroying the bar would not reach
    // it.
    EXPECT_TRUE(DestroyMenu(help));
    EXPECT_FALSE(IsMenu(help));
    EXPECT_FALSE(DestroyMenu(help));
    // A handle that has been destroyed is refused, not treated as an empty menu.
    EXPECT_FALSE(AppendMenu(help, MF_STRING, 1, "gone"));
    EXPECT_TRUE(DestroyMenu(bar));
}

}  // namespace
