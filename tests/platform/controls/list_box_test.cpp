// The list box: its order, its messages, the keyboard and mouse, and a very
// long list.
#include "control_parent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using platform::TestDriver;

namespace {

// Goes through the list's own messages, so the order returned is the order the control reports. An
// empty list gives an empty vector.
std::vector<std::string> itemsOf(HWND list) {
    std::vector<std::string> out;
    LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXT is given no buffer size, so an item and its terminator must fit in these 256
        // bytes.
        char buffer[256];
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        out.push_back(buffer);
    }
    return out;
}

LRESULT add(HWND list, const char* text) { return SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }

// Fills the list with "k" and the numbers 0 .. count-1, zero-padded to sort in order.
void addNumbered(HWND list, int count) {
    // The key is 'k' and six digits, eight bytes with the terminator. Because text order equals
    // number order, row i holds number i in a sorted list as well as an unsorted one, and the
    // tests below count on that.
    char key[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(key, sizeof key, "k%06d", i);
        add(list, key);
    }
}

// The driver is declared before the parent, so it is built first and destroyed last: the parent
// window lives wholly within the driver's lifetime.
struct ListFixture : ::testing::Test {
    // Makes the list under control id 9, the id that codesOf(9) later asks for. The focus is set
    // and the queue run dry before returning, so keys typed by a test go to this list and
    // leftovers from creation do not mix with what it measures.
    HWND make(DWORD style = LBS_NOTIFY | LBS_SORT | WS_VSCROLL, int height = 100) {
        HWND l = parent.add("LISTBOX", "", WS_BORDER | style, RECT{10, 10, 210, 10 + height}, 9);
        SetFocus(l);
        driver.runUntilIdle();
        return l;
    }
    TestDriver driver;
    ControlParent parent;
};

TEST_F(ListFixture, SortedIgnoringAsciiCaseWithEqualKeysInArrivalOrder) {
    HWND l = make();
    for (const char* s : {"beta", "Alpha", "gamma", "ALPHA", "_under", "Beta2", "alpha"}) add(l, s);
    // Letters fold to lower case, so '_' (0x5F) comes before them, as in the database's key order.
    std::vector<std::string> expected = {"_under", "Alpha", "ALPHA", "alpha", "beta", "Beta2", "gamma"};
    EXPECT_EQ(itemsOf(l), expected);
    // In a short list 0xFFFF as the start means search from the top. The match is by prefix and
    // ignores case, so "BE" finds "beta" at 4. A search from 4 begins after it and finds "Beta2"
    // at 5.
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 0xFFFF, reinterpret_cast<LPARAM>("BE")), 4);
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 4, reinterpret_cast<LPARAM>("be")), 5);
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 5, reinterpret_cast<LPARAM>("be")), 4);  // wraps round
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 0xFFFF, reinterpret_cast<LPARAM>("zzz")), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_SELECTSTRING, 0xFFFF, reinterpret_cast<LPARAM>("GAM")), 6);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 6);
}

TEST_F(ListFixture, InsertDeleteResetDataAndErrors) {
    // Without LBS_SORT, LB_ADDSTRING appends, so "a" and "c" sit at 0 and 1 and the positions used
    // below are plain arrival order.
    HWND l = make(LBS_NOTIFY);
    add(l, "a");
    add(l, "c");
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("b")), 1);
    // 0xFFFF asks for the end of the list: three items are there already, so "z" lands at 3.
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 0xFFFF, reinterpret_cast<LPARAM>("z")), 3);
    EXPECT_EQ(itemsOf(l), (std::vector<std::string>{"a", "b", "c", "z"}));
    SendMessage(l, LB_SETITEMDATA, 2, 0x1234);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), 0x1234);
    EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 3, 0), 1);
    // Row 2 is "c", which also carries 0x1234. Deleting row 0 leaves three items and moves "c" to
    // 1, and both the selection and the data must be found there.
    SendMessage(l, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);  // the selection moves with its item
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 0x1234);
    EXPECT_EQ(SendMessage(l, LB_GETTEXT, 9, reinterpret_cast<LPARAM>("")), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), LB_ERR);  // single selection
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListFixture, KeysTypeAheadAndTheirNotifications) {
    HWND l = make();
    for (const char* s : {"apple", "banana", "blueberry", "cherry", "Citron", "date"}) add(l, s);
    // Filling and focusing the list may already have told the parent something. Clearing here
    // makes the final count cover the keys alone.
    parent.notifications.clear();
    struct Step {
        WORD key;
        LRESULT selection;
    };
    // Sorted, the rows are apple 0, banana 1, blueberry 2, cherry 3, Citron 4, date 5. With
    // nothing selected, Down takes row 0. A letter searches from after the selection and wraps:
    // 'B' goes from banana to blueberry, then round to banana again. 'Z' matches nothing and
    // leaves row 0, so ten steps make nine moves.
    const Step steps[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {'B', 2}, {'B', 1}, {'C', 3}, {'c', 4},
                          {VK_END, 5},  {VK_UP, 4},   {VK_HOME, 0}, {'Z', 0}};
    for (const Step& s : steps) {
        // Letters go in as typed characters, because type-ahead works on text. 'c' needs its own
        // branch: its value, 0x63, is also the virtual key of the numeric pad's 3 and would be
        // pressed as that. For capitals, adding 32 gives the small letter, 'B' (66) becoming 'b'
        // (98).
        if (s.key == 'c') driver.typeText("c");
        else if (s.key >= 'A' && s.key <= 'Z') driver.typeText(std::string(1, static_cast<char>(s.key + 32)));
        else driver.pressKey(s.key);
        driver.runUntilIdle();
        EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), s.selection) << s.key;
    }
    // Every move told the parent; the letter that found nothing did not.
    EXPECT_EQ(parent.codesOf(9).size(), 9u);
}

TEST_F(ListFixture, ClicksSelectAndADoubleClickInAMultipleListLeavesTheItemSelected) {
    HWND l = make(LBS_NOTIFY | LBS_MULTIPLESEL);
    for (const char* s : {"one", "two", "three"}) add(l, s);
    // The row height is asked for rather than assumed, so the clicks land in the intended rows
    // whatever the font. At a height of 16 the offsets are 9 and 25, near the middles of rows 0
    // and 1.
    int h = static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(h, 0);
    driver.click(ControlParent::at(l, 20, 1 + h / 2));
    // Lets enough time pass that the first click cannot pair with the next press as a double
    // click.
    driver.advanceTime(1000);
    // Each plain click in a multiple selection list toggles its row. If the second press of the
    // double click toggled too, row 1 would end unselected and the count would be 1 instead of 2.
    driver.doubleClick(ControlParent::at(l, 20, 1 + h + h / 2));
    driver.runUntilIdle();
    EXPECT_EQ(SendMessage(l, LB_GETSEL, 0, 0), 1);
    EXPECT_EQ(SendMessage(l, LB_GETSEL, 1, 0), 1);
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 2);
    int items[4] = {};
    // The 4 is the room in the array; the answer is how many indexes were written, lowest first.
    EXPECT_EQ(SendMessage(l, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
    EXPECT_EQ(items[0], 0);
    EXPECT_EQ(items[1], 1);
    auto codes = parent.codesOf(9);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), LBN_DBLCLK);
    // Space toggles the row with the caret, which the double click left on row 1, so that row is
    // now deselected.
    driver.pressKey(VK_SPACE);
    driver.runUntilIdle();
    EXPECT_EQ(SendMessage(l, LB_GETSEL, 1, 0), 0);
}

TEST_F(ListFixture, HeightIsAWholeNumberOfRows) {
    HWND l = make(LBS_NOTIFY, 105);
    RECT client;
    GetClientRect(l, &client);
    int h = static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
    // The control trims itself to whole rows. With rows 16 high, 105 less two border lines leaves
    // 103, which becomes 96. The two checks together say that nothing is cut off at the bottom and
    // that less than one row was given up for it.
    EXPECT_EQ(client.bottom % h, 0);
    EXPECT_GT(client.bottom, 105 - 2 - h);
}

// The thumb's top: the first light-gray row below the up arrow inside the bar.
int thumbTop(TestDriver& driver, HWND list) {
    RECT r;
    GetWindowRect(list, &r);
    // The right edge of a window rectangle is exclusive and the border takes a pixel, so this
    // column runs down the middle of the bar.
    int x = r.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    platform::gdi::Surface shot = driver.screen();
    // Scans between the two arrows for the first black pixel and returns its distance from the
    // lower edge of the up arrow. It returns -1 when there is none, which the caller must check
    // before comparing places.
    for (int y = r.top + GetSystemMetrics(SM_CYVSCROLL) + 1; y < r.bottom - GetSystemMetrics(SM_CYVSCROLL); ++y)
        if (platform::gdi::colorFromPixel(shot.at(x, y)) == RGB(0, 0, 0)) return y - (r.top + GetSystemMetrics(SM_CYVSCROLL));
    return -1;
}

TEST_F(ListFixture, AHundredThousandEntriesScrollWithTheThumbScaled) {
    HWND l = make(LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 200);
    addNumbered(l, 100000);
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 100000);
    // The thumb is read from the screen, so pending painting has to finish before each shot or the
    // old place would be measured.
    driver.runUntilIdle();
    int atTop = thumbTop(driver, l);
    SendMessage(l, LB_SETTOPINDEX, 50000, 0);
    driver.runUntilIdle();
    int atMiddle = thumbTop(driver, l);
    // Past what a 16-bit index reaches: the scroll bar's own way down.
    SendMessage(l, WM_VSCROLL, SB_BOTTOM, 0);
    driver.runUntilIdle();
    int atBottom = thumbTop(driver, l);
    ASSERT_GE(atTop, 0);
    EXPECT_GT(atMiddle, atTop);
    EXPECT_GT(atBottom, atMiddle);
    // Row 50000 is about half way, so twice the first distance should equal the whole. Doubling
    // avoids halving an odd number of pixels, and 3 allows for rounding at each place.
    EXPECT_NEAR((atMiddle - atTop) * 2, atBottom - atTop, 3);
    // The last entries are the ones shown.
    LRESULT top = SendMessage(l, LB_GETTOPINDEX, 0, 0);
    // The top row plus the rows on show must reach the count exactly. With rows 16 high, 200 / 16
    // is 12 and the top is 99988.
    EXPECT_EQ(top + 200 / SendMessage(l, LB_GETITEMHEIGHT, 0, 0), 100000);
    // Every entry begins with 'k' and nothing is selected yet, so the search starts at the top and
    // takes row 0, even though the list is scrolled to its end.
    driver.typeText("k");
    driver.runUntilIdle();
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 0);
}

// An arrow held down goes on scrolling a row at a time after a pause, until
// the button is let go; the track held pages until the thumb reaches the mouse.
TEST_F(ListFixture, AnArrowOrTheTrackHeldDownGoesOnScrolling) {
    HWND l = make(LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 200);
    addNumbered(l, 1000);
    driver.runUntilIdle();
    RECT r;
    GetWindowRect(l, &r);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    // A point in the middle of the down arrow, measured up from the bottom edge.
    const POINT down{r.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2, r.bottom - 1 - arrow / 2};
    driver.pressButton(down);
    driver.runUntilIdle();
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 1) << "the press itself scrolls a row";
    driver.advanceTime(300);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 1) << "a pause before it repeats";
    // This takes the time held to 400 and then ten spans of 50 more. With the row scrolled by the
    // press that makes eleven or twelve rows, and the limits of 9 and 13 leave slack for where the
    // repeat timer starts.
    driver.advanceTime(100 + 10 * 50);
    const LRESULT held = SendMessage(l, LB_GETTOPINDEX, 0, 0);
    EXPECT_GE(held, 9);
    EXPECT_LE(held, 13);
    driver.releaseButton(down);
    driver.runUntilIdle();
    driver.advanceTime(1000);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), held) << "let go, it stops";
    // A press on the bar takes the mouse capture; if it were kept after release, later mouse
    // messages would still go to the list.
    EXPECT_EQ(GetCapture(), HWND());

    // The track below the thumb held: pages until the thumb is under the mouse.
    const int rows = 200 / static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
    // Half way down the window. The list is only about a dozen rows into 1000, so the thumb is
    // still near the top and this point is track below it.
    const POINT track{down.x, r.top + (r.bottom - r.top) / 2};
    driver.pressButton(track);
    driver.advanceTime(5000);
    const LRESULT paged = SendMessage(l, LB_GETTOPINDEX, 0, 0);
    driver.releaseButton(track);
    driver.runUntilIdle();
    // More than one page has gone by, so paging repeated after the press. It also stayed short of
    // the last page, where it would have ended had it ignored the mouse's place.
    EXPECT_GT(paged, held + rows);
    EXPECT_LT(paged, 1000 - rows) << "it stopped where the thumb met the mouse";
}

// The mouse alone reaches any row: the thumb, held, follows the mouse down
// and up the track, and past its ends the list stays at its first or last
// page; the selection does not move.
TEST_F(ListFixture, TheThumbDraggedScrollsTheListAndHoldsAtTheEnds) {
    HWND l = make(LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 200);
    addNumbered(l, 100000);
    // A known selection away from row 0, so that a drag which selected as it scrolled would be
    // noticed at the end.
    SendMessage(l, LB_SETCURSEL, 3, 0);
    driver.runUntilIdle();
    RECT r;
    GetWindowRect(l, &r);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    const int x = r.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    // The thumb is as tall as an arrow, hence three arrows taken off, and 2 for the border. A
    // window 194 high with arrows of 16 leaves 192 - 48 = 144 pixels of travel.
    const int room = (r.bottom - r.top - 2) - 3 * arrow;  // the track less the thumb
    // The highest possible top row, the one that fills the last page: 100000 - 12 = 99988 with
    // rows 16 high.
    const long last = 100000 - 200 / SendMessage(l, LB_GETITEMHEIGHT, 0, 0);
    // Past the border and the up arrow, then half a thumb: the centre of the thumb when the list
    // is at its top.
    const POINT grab{x, r.top + 1 + arrow + arrow / 2};
    driver.drag(grab, POINT{x, grab.y + room / 2});
    driver.runUntilIdle();
    // One pixel of travel stands for last / room rows, 694 in the example above, so the place can
    // be right only to about a pixel, with one more for rounding.
    EXPECT_NEAR(SendMessage(l, LB_GETTOPINDEX, 0, 0), last / 2, last / room + 1) << "half way down";
    // The next drag has to press on the thumb where the last one left it; a press beside it would
    // page instead. The same holds for the point called bottom below.
    const POINT middle{x, grab.y + room / 2};
    // The mouse ends 300 pixels outside the window, so the list must both keep following it there
    // and hold the position to the range.
    driver.drag(middle, POINT{x, r.bottom + 300});
    driver.runUntilIdle();
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), last) << "held at the last page";
    const POINT bottom{x, grab.y + room};
    driver.drag(bottom, POINT{x, r.top - 300});
    driver.runUntilIdle();
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0) << "held at the first page";
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(GetCapture(), HWND());
    // Let go, the mouse moving over the list scrolls nothing.
    driver.moveMouse(POINT{x, r.top + 150});
    driver.runUntilIdle();
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);
}

}  // namespace

namespace {

// Every index message, sent to a list box and to a combo box's CB_ form, at
// the top of a 100 000-item list: no index wraps at 16 bits.
TEST_F(ListFixture, EveryIndexMessageReachesPastSixtyFiveThousand) {
    // One set of checks serves both controls: each row holds the list box message or its combo box
    // counterpart in the same field. LB_ERR can be compared for both, since CB_ERR has the same
    // value, -1.
    struct Messages {
        const char* cls;
        UINT add, count, getText, getTextLen, setCur, getCur, find, select, insert, del, getData, setData;
    };
    const Messages kinds[] = {
        {"LISTBOX", LB_ADDSTRING, LB_GETCOUNT, LB_GETTEXT, LB_GETTEXTLEN, LB_SETCURSEL, LB_GETCURSEL, LB_FINDSTRING,
         LB_SELECTSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_GETITEMDATA, LB_SETITEMDATA},
        {"COMBOBOX", CB_ADDSTRING, CB_GETCOUNT, CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_SETCURSEL, CB_GETCURSEL,
         CB_FINDSTRING, CB_SELECTSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_GETITEMDATA, CB_SETITEMDATA},
    };
    constexpr int kItems = 100000;
    for (const Messages& m : kinds) {
        // The first letter of the class name tells the two apart. Neither style sorts, so rows
        // keep arrival order and a later insertion stays where it is put.
        DWORD style = m.cls[0] == 'L' ? DWORD(WS_VSCROLL) : DWORD(CBS_SIMPLE);
        HWND h = parent.add(m.cls, "", style, RECT{10, 10, 210, 200}, 11);
        char key[16];
        for (int i = 0; i < kItems; ++i) {
            std::snprintf(key, sizeof key, "k%06d", i);
            SendMessage(h, m.add, 0, reinterpret_cast<LPARAM>(key));
        }
        ASSERT_EQ(SendMessage(h, m.count, 0, 0), kItems) << m.cls;
        // The buffer is cleared for each read, so a failed read gives an empty string and not the
        // text of the read before.
        auto textAt = [&](WPARAM i) {
            char buffer[32] = {};
            SendMessage(h, m.getText, i, reinterpret_cast<LPARAM>(buffer));
            return std::string(buffer);
        };
        // An index cut to 16 bits would be 96154 - 65536 = 30618 and would read "k030618".
        EXPECT_EQ(textAt(96154), "k096154") << m.cls;
        EXPECT_EQ(textAt(kItems - 1), "k099999") << m.cls;
        EXPECT_EQ(textAt(0xFFFF), "k065535") << m.cls << ": in a long list 0xFFFF is an index";
        // One past the end must be refused. Cut to 16 bits it would be 34464, a valid row, and the
        // call would succeed.
        EXPECT_EQ(SendMessage(h, m.getText, kItems, reinterpret_cast<LPARAM>(key)), LB_ERR) << m.cls;
        EXPECT_EQ(SendMessage(h, m.getTextLen, 70000, 0), 7) << m.cls;

        EXPECT_EQ(SendMessage(h, m.setCur, 99999, 0), 99999) << m.cls;
        EXPECT_EQ(SendMessage(h, m.getCur, 0, 0), 99999) << m.cls;
        // Setting -1 clears the selection and answers LB_ERR even though it did what was asked;
        // the next line confirms that nothing is selected.
        EXPECT_EQ(SendMessage(h, m.setCur, static_cast<WPARAM>(-1), 0), LB_ERR) << m.cls;
        EXPECT_EQ(SendMessage(h, m.getCur, 0, 0), LB_ERR) << m.cls;

        // Searches start after the index given, and -1 means from the top.
        EXPECT_EQ(SendMessage(h, m.find, 80000, reinterpret_cast<LPARAM>("k0800")), 80001) << m.cls;
        // "k09999" is the prefix of rows 99990 to 99999, and from the top the first is taken.
        // Likewise "k0900" begins at 90000, the first match after 70000.
        EXPECT_EQ(SendMessage(h, m.find, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("k09999")), 99990)
            << m.cls;
        EXPECT_EQ(SendMessage(h, m.select, 70000, reinterpret_cast<LPARAM>("k0900")), 90000) << m.cls;
        EXPECT_EQ(SendMessage(h, m.getCur, 0, 0), 90000) << m.cls;

        // The data is set before the insertion and read after the deletion. Inserting at 70000
        // pushes the item to 88889 and deleting brings it back to 88888, so data kept by position
        // alone would be lost or found on a neighbour.
        EXPECT_EQ(SendMessage(h, m.setData, 88888, 4242), 0) << m.cls;
        EXPECT_EQ(SendMessage(h, m.getData, 88888, 0), 4242) << m.cls;
        EXPECT_EQ(SendMessage(h, m.insert, 70000, reinterpret_cast<LPARAM>("inserted")), 70000) << m.cls;
        EXPECT_EQ(textAt(70000), "inserted") << m.cls;
        EXPECT_EQ(textAt(70001), "k070000") << m.cls;
        // Deleting answers with the number of items left: 100001 less one.
        EXPECT_EQ(SendMessage(h, m.del, 70000, 0), kItems) << m.cls;
        EXPECT_EQ(textAt(70000), "k070000") << m.cls;
        EXPECT_EQ(SendMessage(h, m.getData, 88888, 0), 4242) << m.cls << ": the data stays with its item";
        // The next kind is made with the same id and place, so this control has to go first.
        DestroyWindow(h);
    }
}

TEST_F(ListFixture, ALongMultipleSelectionListSelectsOneItemPastSixtyFiveThousand) {
    HWND l = make(LBS_MULTIPLESEL | WS_VSCROLL);
    addNumbered(l, 140000);
    // 131071 is 0x1FFFF: its low word alone would read as -1, every item.
    EXPECT_EQ(SendMessage(l, LB_SETSEL, TRUE, 131071), 0);
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_GT(SendMessage(l, LB_GETSEL, 131071, 0), 0);
    // A full -1 does mean every item, the one case that must not be confused with 131071 above.
    EXPECT_EQ(SendMessage(l, LB_SETSEL, TRUE, -1), 0);
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 140000);
}

}  // namespace

namespace {

// The owner colours a list box through WM_CTLCOLOR, as the program's coloured
// lookup and alternatives lists do.
WNDPROC plainParentProc = nullptr;
// Handed to the list for its background, so it has to exist for as long as the colouring procedure
// is installed.
HBRUSH ownerBrush;

// Stands in front of the parent's own procedure. For a list box it sets the text and background
// colours on the device context in wParam and returns the brush handle; the control type is in the
// high word of lParam. Everything else goes on to the former procedure, so the parent otherwise
// behaves as before.
LRESULT CALLBACK colouringParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLOR && HIWORD(static_cast<DWORD>(lParam)) == CTLCOLOR_LISTBOX) {
        const HDC dc(wParam);
        SetTextColor(dc, RGB(0, 0, 128));
        SetBkColor(dc, RGB(0, 255, 255));
        return ownerBrush.value;
    }
    return CallWindowProc(plainParentProc, hwnd, message, wParam, lParam);
}

TEST_F(ListFixture, TheOwnerColoursTheListThroughWmCtlColor) {
    // The brush comes first and the list last: a paint request during the list's creation then
    // already finds the procedure in place and a real brush to return.
    ownerBrush = CreateSolidBrush(RGB(0, 255, 255));
    plainParentProc = reinterpret_cast<WNDPROC>(
        SetWindowLong(parent.window(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&colouringParent)));
    HWND l = make(LBS_NOTIFY, 60);
    add(l, "WWWWWWWW");
    add(l, "second");
    InvalidateRect(l, nullptr, TRUE);
    UpdateWindow(l);
    driver.runUntilIdle();
    RECT client;
    GetClientRect(l, &client);
    // The height of 60 leaves room for a third row. With rows 16 high the client area is 48, the
    // two rows fill 32, and the pixel tested, at 45, is in the empty part.
    const HDC dc = GetDC(l);
    // Below the two rows the list shows only the owner's brush.
    EXPECT_EQ(GetPixel(dc, 5, client.bottom - 3), RGB(0, 255, 255));
    // An unselected row's text is drawn in the owner's text colour.
    bool ownerText = false;
    // The wide letters of the first row give many solid strokes, so one pixel of the exact text
    // colour within 60 by 16 is enough, and the search stops there.
    for (int y = 0; y < 16 && !ownerText; ++y)
        for (int x = 0; x < 60 && !ownerText; ++x) ownerText = GetPixel(dc, x, y) == RGB(0, 0, 128);
    EXPECT_TRUE(ownerText);
    ReleaseDC(l, dc);
    // The parent outlives this test body, so its own procedure returns before the brush is
    // deleted; otherwise a later paint could be handed a dead brush.
    SetWindowLong(parent.window(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(plainParentProc));
    DeleteObject(ownerBrush);
}

TEST_F(ListFixture, TheWheelScrollsThreeLinesANotch) {
    struct Case {
        const char* what;
        std::vector<int> turns;  // WHEEL_DELTA a notch, negative towards the user
        // The expected top row, or -1 for the last full page, which depends on the row height and
        // is worked out below.
        long top;
    };
    // A notch is 120 and moves three rows, and only whole notches count: three turns of 40 make
    // one, two make none. A change of direction discards what was gathered. For -80, 40, -80 the
    // plain sum would be -120 and scroll three rows, but with the parts dropped nothing moves.
    const Case cases[] = {
        {"one notch down", {-WHEEL_DELTA}, 3},
        {"two notches at once", {-2 * WHEEL_DELTA}, 6},
        {"down and back up", {-WHEEL_DELTA, WHEEL_DELTA}, 0},
        {"up at the top", {WHEEL_DELTA}, 0},
        {"thirds of a notch add up", {-40, -40, -40}, 3},
        {"a part left over is not a line", {-40, -40}, 0},
        {"a turn back drops the part", {-80, 40, -80}, 0},
        {"far past the end", {-100 * WHEEL_DELTA}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list for each case, so that neither the top row nor a part of a notch carries
        // over.
        HWND l = make(LBS_NOTIFY | WS_VSCROLL);
        for (int i = 0; i < 60; ++i) add(l, ("row " + std::to_string(i)).c_str());
        driver.runUntilIdle();
        for (int turn : c.turns) driver.turnWheel(ControlParent::at(l), turn);
        driver.runUntilIdle();
        long top = static_cast<long>(SendMessage(l, LB_GETTOPINDEX, 0, 0));
        if (c.top >= 0) {
            EXPECT_EQ(top, c.top);
        } else {
            // The last row at the bottom, no further.
            RECT client;
            GetClientRect(l, &client);
            // A hundred notches ask for 300 rows where there are 60. With rows 16 high six are on
            // show, so the top must stop at 54.
            long rows = client.bottom / static_cast<long>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
            EXPECT_EQ(top, 60 - rows);
        }
        EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR) << "the wheel scrolls; it selects nothing";
        DestroyWindow(l);
    }
}

}  // namespace

namespace {

// The owner of a list without data: row i reads "row i"; a search finds the
// row whose number the text names, when it follows `after`, else none.
std::vector<std::string> asked;
// Text is written within the room the request gives, and the full length is returned. A search is
// logged in `asked` first, so failed ones count too. The answer depends on the text alone: "row
// 123456" gives 123456. What follows "row " must be a number, since std::stol throws otherwise.
LRESULT CALLBACK rowOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETITEMTEXT) {
        auto* request = reinterpret_cast<ITEMTEXTSTRUCT*>(lParam);
        const std::string text = "row " + std::to_string(request->itemID);
        std::snprintf(request->text, static_cast<std::size_t>(request->textMax), "%s", text.c_str());
        return static_cast<LRESULT>(text.size());
    }
    if (message == WM_FINDITEM) {
        auto* request = reinterpret_cast<const FINDITEMSTRUCT*>(lParam);
        asked.push_back(request->text);
        const std::string text = request->text;
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        if (text.rfind("row ", 0) != 0) return LB_ERR;
        return std::stol(text.substr(4));
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

TEST(ListWithoutData, AMillionRowsAreAskedForAsTheyAreDrawnAndSelectedPast65535) {
    TestDriver driver;
    // The log is shared by the whole program, and the comparison below expects exactly this test's
    // searches.
    asked.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = rowOwnerProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "rowowner";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND owner = CreateWindow("rowowner", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, HWND(), HMENU(),
                              GetModuleHandle(nullptr), nullptr);
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NODATA, 0,
                             0, 200, 100, owner, HMENU(static_cast<WORD>(9)), GetModuleHandle(nullptr), nullptr);
    ASSERT_TRUE(list);
    SetFocus(list);
    // It holds no rows of its own.
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")), LB_ERR);
    // The number of rows is set outright, since adding them is refused; after this each index
    // below it is valid and its text comes from the owner.
    EXPECT_EQ(SendMessage(list, LB_SETCOUNT, 1000000, 0), 0);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 1000000);
    char buffer[64] = {};
    // The answer is the length of the text: "row " and six digits make 10.
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 700000, reinterpret_cast<LPARAM>(buffer)), 10);
    EXPECT_STREQ(buffer, "row 700000");
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 999999, 0), 10);
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 1000000, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
    // Selection and the keys past what 16 bits hold.
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 70000, 0), 70000);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 70000);
    // One row on from 70000. An index cut to 16 bits would have gone on from 4464.
    driver.pressKey(VK_DOWN);
    driver.runUntilIdle();
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 70001);
    driver.pressKey(VK_END);
    driver.runUntilIdle();
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 999999);
    EXPECT_GT(SendMessage(list, LB_GETTOPINDEX, 0, 0), 999900);
    // The search is the owner's.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("row 123456")), 123456);
    EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("row 5")), 5);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 5);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("other")), LB_ERR);
    // Each of the three searches reached the owner exactly once and in order, with LB_SELECTSTRING
    // using the same request as LB_FINDSTRING. Reading texts and moving by keys asked for no
    // search.
    EXPECT_EQ(asked, (std::vector<std::string>{"row 123456", "row 5", "other"}));
    // The rows drawn are the owner's texts.
    UpdateWindow(list);
    // With no rows left, the selection at 5 cannot stand and must be dropped.
    EXPECT_EQ(SendMessage(list, LB_SETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    // The list is a child of this window and is destroyed with it.
    DestroyWindow(owner);
}

// In the selected row, an underscore is drawn in the highlight's text colour
// with the highlight still under it, so it shows rather than running into the
// white row beneath.
TEST_F(ListFixture, TheSelectedRowShowsItsUnderscores) {
    HWND l = make(LBS_NOTIFY | WS_VSCROLL);
    add(l, "__init__");
    add(l, "second");
    SendMessage(l, LB_SETCURSEL, 0, 0);
    // Without the focus the row has no focus rectangle, whose pixels could otherwise be counted as
    // underscores.
    SetFocus(HWND());
    driver.runUntilIdle();
    RECT row{};
    // The row's rectangle is in client coordinates while the pixels are read from the screen, so
    // the client origin is added to every point below.
    ASSERT_NE(SendMessage(l, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)), LB_ERR);
    POINT origin{0, 0};
    ClientToScreen(l, &origin);
    // An information context is enough to measure the font, as nothing is drawn. A null WM_GETFONT
    // answer means the system font. The old font is put back before the context is deleted, and
    // the list's font is left alone because the list still uses it.
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const HFONT font = HFONT(SendMessage(l, WM_GETFONT, 0, 0));
    const HGDIOBJ old = SelectObject(ic, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(ic, &tm);
    SelectObject(ic, old);
    DeleteDC(ic);
    const COLORREF text = GetSysColor(COLOR_HIGHLIGHTTEXT), highlight = GetSysColor(COLOR_HIGHLIGHT);
    int shown = 0;
    // Starts at the baseline, the row's top plus the ascent. No letter of "__init__" reaches below
    // it, so text colour there comes from underscores. A pixel counts only with highlight directly
    // beneath it, and the limit of y + 1 keeps that second pixel inside the row.
    for (int y = row.top + tm.tmAscent; y + 1 < row.bottom; ++y)
        for (int x = row.left; x < row.right; ++x)
            if (driver.screenPixel(origin.x + x, origin.y + y) == text &&
                driver.screenPixel(origin.x + x, origin.y + y + 1) == highlight)
                ++shown;
    EXPECT_GT(shown, 0) << "no underscore stands out against the highlight";
}
