// The lookup window: its place and list, Enter on what was typed, Esc, the
// private messages, a damaged database, a second start and SIGTERM.
#include "quilldex_fixture.h"

#include "lookup_window.h"

#include "quilldex_messages.h"
#include "quilldex_resources.h"

#include "core/index_file.h"
#include "ui/screen_metrics.h"
#include "ui/ui_context.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

using namespace quilldex_test;

namespace {

// The empty texts make makeDatabase write the smallest record, "[@Key]" with the key and a
// newline. The lookup tests compare against exactly that.
const std::vector<Record> kRecords = {
    {"CreateWindow", ""},     {"createwindow", ""},  {"CWnd::ShowWindow", ""}, {"ShowWindow", ""},
    {"GetWindowText", ""},    {"DrawText", ""},      {"CWnd::~CWnd", ""},      {"GetDC", ""},
};

// CB_GETLBTEXT takes no buffer size, so the buffer has to be longer than any row the tests read.
std::string listText(HWND combo, long row) {
    char buffer[400] = {};
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

}  // namespace

TEST(QuilldexStart, AHundredThousandKeysFillTheListAndTheWindowTakesTheRightThird) {
    for (SIZE screen : {SIZE{640, 480}, SIZE{1024, 768}}) {
        // Without records the fixture writes the settings but no database, which leaves the path
        // free for the large one. It must be made before startApp(), which reads it.
        QuilldexFixture f(std::vector<Record>{}, true, screen);
        ASSERT_TRUE(makeLargeDatabase(f.database, 100000));
        f.startApp();
        HWND main = f.app->mainWindow();
        ASSERT_TRUE(main);
        EXPECT_EQ(f.driver.findWindow("quilldex", "Quillery"), main);
        RECT r;
        GetWindowRect(main, &r);
        // The width is rounded down and taken off the right edge: 640 gives a width of 213 from x
        // = 427, and 1024 a width of 341 from x = 683. Computing the left edge as two thirds would
        // leave a gap.
        EXPECT_EQ(r.left, screen.cx - screen.cx / 3);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right - r.left, screen.cx / 3);
        EXPECT_EQ(r.bottom - r.top, screen.cy);
        EXPECT_TRUE(IsWindowVisible(main));
        EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 100000);
        // In the database's key order, members with their name first.
        IndexFile file;
        // Read-only, because the running program has the same file open.
        ASSERT_TRUE(file.open(f.database, IndexFile::Mode::ReadOnly));
        file.rewind();
        std::string key;
        for (long row = 0; row < 50 && file.next(key); ++row) {
            std::string shown = listText(f.app->lookupCombo(), row);
            std::size_t colon = key.rfind(':');
            // Both colons have to go: in "CWnd::ShowWindow" rfind gives 5, so the name starts at 6
            // and the qualifier is the first 4 characters.
            std::string expected = colon == std::string::npos ? key : key.substr(colon + 1) + " " + key.substr(0, colon - 1);
            EXPECT_EQ(shown, expected);
        }
        // The combo fills the client area.
        RECT client, combo;
        GetClientRect(main, &client);
        GetWindowRect(f.app->lookupCombo(), &combo);
        EXPECT_EQ(combo.right - combo.left, client.right);
        EXPECT_TRUE(f.boxes.shown.empty());
    }
}

TEST(QuilldexLookup, EnterOpensWhatWasTypedOrAsks) {
    // One text entered into a fresh program. The answers are used up in order by the yes/no boxes,
    // and boxes lists the messages expected, as Boxes::seen() names them.
    struct Case {
        const char* typed;
        std::vector<int> answers;
        std::vector<std::string> boxes;
        const char* caption;  // of the entry's window; null when none opens
        const char* record;
    };
    // The record's end tells where it came from: with a newline it was read from the database,
    // without one it is a new entry made from the typed text. "Show" and "gwtxt" are no keys but
    // resemble one, so a box asks first: Yes opens the key found, No starts a new entry. "Zqzq"
    // resembles nothing and goes to the editor unasked, and "Frob Thing" is turned into its key
    // form on the way.
    const Case cases[] = {
        {"ShowWindow", {}, {}, "Quillery: Function", "[@Key]ShowWindow\n"},
        {"showwindow", {}, {}, "Quillery: Function", "[@Key]ShowWindow\n"},  // only case differs
        {"createwindow", {}, {}, "Quillery: Function", "[@Key]createwindow\n"},  // the exact key first
        {"CreateWindow", {}, {}, "Quillery: Function", "[@Key]CreateWindow\n"},
        {"ShowWindow CWnd", {}, {}, "Quillery: Function", "[@Key]CWnd::ShowWindow\n"},
        {"  GetDC  ", {}, {}, "Quillery: Function", "[@Key]GetDC\n"},
        {"CWnd::~CWnd", {}, {}, "Quillery: Function", "[@Key]CWnd::~CWnd\n"},
        {"Show", {IDYES}, {"QUILLDEX 7"}, "Quillery: Function", "[@Key]ShowWindow\n"},
        {"Show", {IDNO}, {"QUILLDEX 7"}, "Quillery: Edit Function", "[@Key]Show"},
        {"1abc", {}, {"QUILLDEX 3"}, nullptr, nullptr},
        {"a-b", {}, {"QUILLDEX 3"}, nullptr, nullptr},
        {"", {}, {}, nullptr, nullptr},
        {"Zqzq", {}, {}, "Quillery: Edit Function", "[@Key]Zqzq"},
        {"gwtxt", {IDYES}, {"QUILLDEX 10"}, "Quillery: Function", "[@Key]GetWindowText\n"},
        {"gwtxt", {IDNO}, {"QUILLDEX 10"}, "Quillery: Edit Function", "[@Key]gwtxt"},
        {"Frob Thing", {}, {}, "Quillery: Edit Function", "[@Key]Thing::Frob"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that no answer, box or list position carries over.
        QuilldexFixture f(kRecords);
        f.startApp();
        f.boxes.answers.assign(c.answers.begin(), c.answers.end());
        f.enter(c.typed);
        EXPECT_EQ(f.boxes.seen(), c.boxes) << c.typed;
        // A refused or empty text opens no entry, and the lookup window must stay in view.
        if (!c.caption) {
            EXPECT_FALSE(f.entryWindow()) << c.typed;
            EXPECT_TRUE(IsWindowVisible(f.app->mainWindow())) << c.typed;
            continue;
        }
        ASSERT_TRUE(f.entryWindow()) << c.typed;
        EXPECT_EQ(f.entryCaption(), c.caption) << c.typed;
        EXPECT_EQ(f.entryText(), c.record) << c.typed;
        EXPECT_FALSE(IsWindowVisible(f.app->mainWindow())) << c.typed;
        // Closing the entry brings the list back, standing where it was.
        f.closeEntryWindow();
        EXPECT_TRUE(IsWindowVisible(f.app->mainWindow())) << c.typed;
    }
}

TEST(QuilldexLookup, TypingMovesTheListAndADoubleClickOpensTheRowsOwnKey) {
    QuilldexFixture f(kRecords);
    f.startApp();
    f.type("getw");
    long row = f.app->selectedRow();
    // Has to hold before the cast below, which would turn -1 into a huge index.
    ASSERT_GE(row, 0);
    EXPECT_EQ(f.app->keys().key(static_cast<std::size_t>(row)), "GetWindowText");
    EXPECT_EQ(SendMessage(f.app->lookupList(), LB_GETCURSEL, 0, 0), row);
    EXPECT_EQ(f.editText(), "getw");  // what is typed stays as typed
    // Nothing begins with it: the letters in order.
    SetWindowText(f.app->lookupEdit(), "");
    f.type("drtx");
    EXPECT_EQ(f.app->keys().key(static_cast<std::size_t>(f.app->selectedRow())), "DrawText");
    // A member row opens its own key, whatever its shown form.
    long member = f.app->keys().exactMatch("CWnd::~CWnd");
    SendMessage(f.app->lookupCombo(), CB_SETCURSEL, static_cast<WPARAM>(member), 0);
    // CB_SETCURSEL sends no notification, so the double click is posted by hand, in the 16-bit
    // layout: the control's id in wParam, the code in the high word of lParam.
    PostMessage(f.app->mainWindow(), WM_COMMAND, kLookupComboId, MAKELPARAM(0, CBN_DBLCLK));
    f.driver.runUntilIdle();
    EXPECT_EQ(f.entryText(), "[@Key]CWnd::~CWnd\n");
    // Edit reopens that key, not whatever the list stands on now.
    f.closeEntryWindow();
    // Moves the selection away from the entry just closed; an edit that went by the current row
    // would now open row 0.
    SendMessage(f.app->lookupCombo(), CB_SETCURSEL, 0, 0);
    PostMessage(f.app->mainWindow(), kUmEditEntry, 0, 0);
    f.driver.runUntilIdle();
    EXPECT_EQ(f.entryText(), "[@Key]CWnd::~CWnd\n");
}

// Back from the function window the list stands as the user left it: the
// same rows in view, the same one selected, not scrolled anew.
TEST(QuilldexLookup, TheListIsShownAsItWasLeftWhenTheFunctionWindowCloses) {
    std::vector<Record> many;
    char key[16];
    for (int i = 0; i < 300; ++i) {
        std::snprintf(key, sizeof key, "Func%03d", i);
        many.push_back({key, ""});
    }
    QuilldexFixture f(many);
    f.startApp();
    for (const char* typed : {"Func150", "Func299"}) {
        SCOPED_TRACE(typed);
        f.enter(typed);
        ASSERT_TRUE(f.entryWindow());
        HWND list = f.app->lookupList();
        const LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
        const LRESULT selected = SendMessage(list, LB_GETCURSEL, 0, 0);
        ASSERT_GT(top, 0);
        f.closeEntryWindow();
        EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), top);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), selected);
    }
}

TEST(QuilldexLookup, AFuzzyMatchOverManyKeysGoesOnBetweenMessagesAndLandsWhereTheWholeMatchDoes) {
    QuilldexFixture f(std::vector<Record>{});
    ASSERT_TRUE(makeLargeDatabase(f.database, 100000));
    f.startApp();
    const long whole = f.app->keys().fuzzyMatch("wmtx");
    ASSERT_GE(whole, 0);
    ASSERT_EQ(f.app->keys().prefixMatch("wmtx"), -1);
    f.type("wmtx");
    // The match goes on, on the window's timer, between whatever comes.
    for (int tick = 0; tick < 10000 && f.app->lookupWindow()->fuzzyRunning(); ++tick) f.driver.advanceTime(1);
    EXPECT_FALSE(f.app->lookupWindow()->fuzzyRunning());
    // Its timer went with it: an idle window is not woken.
    EXPECT_FALSE(KillTimer(f.app->mainWindow(), LookupWindow::kFuzzyTimer));
    EXPECT_EQ(f.app->selectedRow(), whole);
    EXPECT_EQ(SendMessage(f.app->lookupList(), LB_GETCURSEL, 0, 0), whole);
    // Enter does not wait for the timer: the question names the same row at once.
    f.boxes.answers.assign({IDYES});
    f.enter("wmtx");
    EXPECT_EQ(f.boxes.seen(), std::vector<std::string>{"QUILLDEX 10"});
    EXPECT_EQ(f.entryText(), "[@Key]" + f.app->keys().key(static_cast<std::size_t>(whole)) + "\n[@Arg]int@@\n");
}

TEST(QuilldexLookup, ARowPast65535IsShownSelectedAndADoubleClickOnItOpensItsKey) {
    QuilldexFixture f(std::vector<Record>{});
    ASSERT_TRUE(makeLargeDatabase(f.database, 100000));
    f.startApp();
    HWND list = f.app->lookupList();
    const long row = 70000;
    const std::string key = f.app->keys().key(static_cast<std::size_t>(row));
    SendMessage(f.app->lookupCombo(), CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    f.driver.runUntilIdle();
    // The box shows the row's text, read from the database for it alone.
    EXPECT_EQ(f.editText(), f.app->keys().shown(static_cast<std::size_t>(row)));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), row);
    RECT r{};
    ASSERT_EQ(SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)), 0);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &at);
    f.driver.doubleClick(at);
    f.driver.runUntilIdle();
    ASSERT_TRUE(f.entryWindow());
    EXPECT_EQ(f.entryText(), "[@Key]" + key + "\n[@Arg]int@@\n");
    EXPECT_EQ(f.app->selectedRow(), row);
}

TEST(QuilldexLookup, TypingStopsAt299Characters) {
    QuilldexFixture f(kRecords);
    f.startApp();
    // All 320 characters would fit the 400 bytes editText() reads into, so a result of 299 is the
    // box's own limit and not a cut made in reading.
    f.type(std::string(320, 'a'));
    EXPECT_EQ(f.editText().size(), 299u);
}

TEST(QuilldexLookup, EscEndsTheProgramWithStatusZero) {
    QuilldexFixture f(kRecords);
    f.startApp();
    SetFocus(f.app->lookupEdit());
    f.driver.pressKey(VK_ESCAPE);
    f.driver.runUntilIdle();
    EXPECT_FALSE(IsWindow(f.app->mainWindow()));
    // The loop is entered after the window has gone, so it has to end on the quit already waiting
    // and hand back its status.
    EXPECT_EQ(f.app->messageLoop(), 0);
}

TEST(QuilldexDatabase, ADamagedDatabaseIsReportedAndTheProgramStays) {
    // At start-up: an empty list, and the program goes on.
    {
        QuilldexFixture f(std::vector<Record>{});
        writeFile(f.database, "this is not a database at all");
        f.startApp();
        EXPECT_EQ(f.boxes.seen(), (std::vector<std::string>{"QUILLDEX 13"}));
        EXPECT_TRUE(IsWindowVisible(f.app->mainWindow()));
        EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(readFile(f.database), "this is not a database at all");
    }
    // Opened from the menu: the database in use stays.
    {
        QuilldexFixture f(kRecords);
        std::string damaged = f.scratch.file("damaged.adb");
        writeFile(damaged, std::string(40, '\x7f'));
        f.startApp();
        f.app->fileChooser = [&](const char*, bool, std::string& result) {
            result = damaged;
            return 1;
        };
        PostMessage(f.app->mainWindow(), WM_COMMAND, kCmdOpenDatabase, 0);
        f.driver.runUntilIdle();
        EXPECT_EQ(f.boxes.seen(), (std::vector<std::string>{"QUILLDEX 13"}));
        EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), static_cast<LRESULT>(kRecords.size()));
        EXPECT_EQ(f.app->databasePath(), f.database);
        EXPECT_EQ(f.app->config()->databasePath, f.database);
        f.enter("GetDC");
        EXPECT_EQ(f.entryText(), "[@Key]GetDC\n");
    }
    // Damaged in mid-index: said, and the list holds the keys before the damage.
    {
        std::vector<Record> many;
        for (int i = 0; i < 40; ++i) many.push_back({"Key" + std::to_string(100 + i), ""});
        QuilldexFixture f(many);
        std::string bytes = readFile(f.database);
        auto field = [&](std::size_t at) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
        };
        const std::size_t block = field(0);
        // Entry 21 takes the key text of the last entry: the keys are out of order after it.
        const std::size_t entry21 = block + 44 + 12 * 21, last = block + 44 + 12 * 40;
        for (int i = 8; i < 12; ++i) bytes[entry21 + i] = bytes[last + i];
        writeFile(f.database, bytes);
        f.startApp();
        EXPECT_EQ(f.boxes.seen(), (std::vector<std::string>{"QUILLDEX 14"}));
        ASSERT_FALSE(f.boxes.shown.empty());
        EXPECT_NE(f.boxes.shown[0].text.find(f.database), std::string::npos) << f.boxes.shown[0].text;
        EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 21);  // Key100 .. Key119, then Key139
        EXPECT_TRUE(IsWindowVisible(f.app->mainWindow()));
    }
}

// The list reads rows where they stand: disorder deep in a large index is
// looked for between messages, said when found, and the list ends before it.
TEST(QuilldexDatabase, DisorderFarInALargeIndexIsFoundBetweenMessagesAndSaid) {
    QuilldexFixture f(std::vector<Record>{});
    ASSERT_TRUE(makeLargeDatabase(f.database, 100000));
    std::string bytes = readFile(f.database);
    auto field = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    };
    const std::size_t block = field(0);
    // Entry 90 001 takes the key text of the last entry.
    const std::size_t bad = block + 44 + 12 * 90001, last = block + 44 + 12 * 100000;
    for (int i = 8; i < 12; ++i) bytes[bad + static_cast<std::size_t>(i)] = bytes[last + static_cast<std::size_t>(i)];
    writeFile(f.database, bytes);
    f.startApp();
    EXPECT_TRUE(f.boxes.seen().empty()) << "the first slice is in order";
    EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 100000);
    for (int i = 0; i < 20 && f.boxes.seen().empty(); ++i) {
        f.driver.advanceTime(5);
        f.driver.runUntilIdle();
    }
    EXPECT_EQ(f.boxes.seen(), (std::vector<std::string>{"QUILLDEX 14"}));
    EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 90001);  // up to the moved key, as read
    EXPECT_TRUE(IsWindowVisible(f.app->mainWindow()));
}

TEST(QuilldexDatabase, OpeningAnotherDatabaseRefillsTheListAndRemembersIt) {
    QuilldexFixture f(kRecords);
    std::string other = f.scratch.file("other.adb");
    ASSERT_TRUE(makeDatabase(other, {{"OnlyHere", ""}}));
    f.startApp();
    f.app->fileChooser = [&](const char*, bool open, std::string& result) {
        EXPECT_TRUE(open);
        result = other;
        return 1;
    };
    PostMessage(f.app->mainWindow(), WM_COMMAND, kCmdOpenDatabase, 0);
    f.driver.runUntilIdle();
    EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 1);
    // Checked while the program still runs: the new path is in the settings file at once, not just
    // after a regular end.
    EXPECT_NE(readFile(f.ini).find("adb=" + other), std::string::npos);
    f.restart();
    EXPECT_EQ(f.app->databasePath(), other);
}

// The other database's first entry is selected and stands in the field, so
// Enter opens it, not the name typed for the database that was open before
// (which the other one lacks, and would have made a new entry of).
TEST(QuilldexDatabase, AfterOpeningAnotherDatabaseItsFirstEntryStandsInTheField) {
    QuilldexFixture f(kRecords);
    std::string other = f.scratch.file("other.adb");
    ASSERT_TRUE(makeDatabase(other, {{"OnlyHere", "[@Key]OnlyHere\n"}, {"Second", ""}}));
    f.startApp();
    f.type("zz");
    f.app->fileChooser = [&](const char*, bool, std::string& result) {
        result = other;
        return 1;
    };
    PostMessage(f.app->mainWindow(), WM_COMMAND, kCmdOpenDatabase, 0);
    f.driver.runUntilIdle();
    EXPECT_EQ(SendMessage(f.app->lookupList(), LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(f.editText(), "OnlyHere");
    f.driver.pressKey(VK_RETURN);
    f.driver.runUntilIdle();
    EXPECT_EQ(f.entryText(), "[@Key]OnlyHere\n");
    EXPECT_TRUE(f.boxes.shown.empty());
}

TEST(QuilldexDatabase, AnEmptySettingMeansNoDatabaseAndAFreshFileTheShippedOne) {
    QuilldexFixture f(std::vector<Record>{});
    // Replaces the fixture's settings whole, so the learned tips have to be given again. The adb
    // line is there but empty, which is not the same as a path that cannot be opened.
    writeFile(f.ini, "[main]\nadb=\n[tutor]\nlearned=YYYYYYYYYYYY\n");
    f.startApp();
    EXPECT_EQ(f.app->database(), nullptr);
    EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(IsWindowVisible(f.app->mainWindow()));
}

TEST(QuilldexMessages, RaiseBringsUpOnlyVisibleWindowsAndTakesOnlyOurForm) {
    QuilldexFixture f(kRecords);
    f.startApp();
    std::string selection = "  GetWindowText\n";
    // Captured by reference: each raise reads what selection holds at that moment, so the test
    // changes the variable and posts again.
    f.app->selectionReader = [&] { return selection; };
    PostMessage(f.app->mainWindow(), kUmRaise, 0, 0);
    f.driver.runUntilIdle();
    EXPECT_EQ(f.editText(), "GetWindowText");
    EXPECT_EQ(f.app->keys().key(static_cast<std::size_t>(f.app->selectedRow())), "GetWindowText");
    // Not one word of a name: the box keeps what it had.
    for (std::string text : {std::string("two words"), std::string(300, 'x'), std::string("9lives"), std::string()}) {
        selection = text;
        PostMessage(f.app->mainWindow(), kUmRaise, 0, 0);
        f.driver.runUntilIdle();
        EXPECT_EQ(f.editText(), "GetWindowText") << text;
    }
    // A raise with other values is no raise of ours.
    selection = "DrawText";
    PostMessage(f.app->mainWindow(), kUmRaise, 1, 0);
    f.driver.runUntilIdle();
    EXPECT_EQ(f.editText(), "GetWindowText");
    // Hidden behind an entry: the entry's window is raised, the box is left alone.
    f.enter("GetDC");
    ASSERT_TRUE(f.entryWindow());
    EXPECT_TRUE(windowList().contains(f.entryWindow()));
    PostMessage(f.app->mainWindow(), kUmRaise, 0, 0);
    f.driver.runUntilIdle();
    EXPECT_FALSE(IsWindowVisible(f.app->mainWindow()));
    EXPECT_EQ(f.editText(), "GetDC");
}

TEST(QuilldexStart, ASecondStartRaisesTheFirstAndEnds) {
    QuilldexFixture f(kRecords);
    f.startApp();
    int raised = 0;
    // Counts the raises that reach the first program; the empty selection leaves its lookup box
    // alone.
    f.app->selectionReader = [&] {
        ++raised;
        return std::string();
    };
    {
        QuilldexApp second("", f.ini);
        EXPECT_EQ(second.start(), QuilldexApp::Start::AlreadyRunning);
    }
    f.driver.runUntilIdle();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(IsWindow(f.app->mainWindow()));
}

TEST(QuilldexStart, SigtermClosesAsWmCloseDoesAndTheIndexReachesTheFile) {
    QuilldexFixture f(kRecords);
    f.startApp();
    // Put straight into the open database and not closed here, so the key can be found below only
    // if the ending program writes its index out.
    ASSERT_EQ(f.app->database()->put("AddedLate", "[@Key]AddedLate\n"), IndexFile::PutStatus::Ok);
    // raise() returns after the handler has run, so the request to close is in place before
    // messageLoop() starts. With the default action the signal would end the test process itself.
    std::raise(SIGTERM);
    EXPECT_EQ(f.app->messageLoop(), 0);
    EXPECT_FALSE(IsWindow(f.app->mainWindow()));
    // The file is opened again only after finish().
    f.app->finish();
    IndexFile file;
    ASSERT_TRUE(file.open(f.database, IndexFile::Mode::ReadOnly));
    EXPECT_TRUE(file.read("AddedLate"));
    // The handler is ours only while the program runs.
    struct sigaction now{};
    // A null new action makes sigaction report the current handler without changing it.
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(QuilldexStart, StartedByTheHotKeyWithoutATargetSaysSoAndCloses) {
    QuilldexFixture f(kRecords);
    f.startApp("/b");
    HWND main = f.app->mainWindow();
    // Activated with no window giving up the activation.
    SendMessage(main, WM_ACTIVATE, WA_ACTIVE, 0);
    f.driver.runUntilIdle();
    EXPECT_EQ(f.boxes.seen(), (std::vector<std::string>{"QUILLDEX 5"}));
    EXPECT_FALSE(IsWindow(main));
}

TEST(QuilldexStart, TheWindowGivingUpTheActivationIsTheTargetUnlessItIsOurs) {
    // Started by the hot key from another program's editor: that is the target, and the program stays.
    {
        QuilldexFixture f(kRecords);
        HWND editor = f.driver.createForeignWindow("Notepad", "notes.c - Editor", RECT{0, 0, 300, 200});
        // The editor must be active before the start, so that the new main window takes the
        // activation from it.
        f.driver.activate(editor);
        f.driver.runUntilIdle();
        f.startApp("/b");
        EXPECT_EQ(f.app->targetWindow(), editor);
        EXPECT_TRUE(f.boxes.shown.empty());
        EXPECT_TRUE(IsWindow(f.app->mainWindow()));
    }
    // One of our own windows (here a tip) is no editor; a later editor is.
    {
        // With the tips not yet learned the start shows one, which gives this block a window of
        // the program's own.
        QuilldexFixture f(kRecords, false);
        f.startApp();
        HWND tip = f.driver.findWindow(nullptr, "Quillery: Your instructor says ...");
        ASSERT_TRUE(tip);
        SendMessage(f.app->mainWindow(), WM_ACTIVATE, WA_ACTIVE, tip.value);
        // The tip must be passed over without becoming the target, and without blocking the editor
        // that follows.
        EXPECT_EQ(f.app->targetWindow(), HWND());
        HWND editor = f.driver.createForeignWindow("Notepad", "notes.c - Editor", RECT{0, 0, 300, 200});
        SendMessage(f.app->mainWindow(), WM_ACTIVATE, WA_ACTIVE, editor.value);
        EXPECT_EQ(f.app->targetWindow(), editor);
    }
}

TEST(QuilldexMenu, AboutShowsTheBoxAndOkEndsIt) {
    QuilldexFixture f(kRecords);
    f.startApp();
    bool seen = false;
    // SendMessage does not return until the modal dialog ends, so the check and the OK have to
    // come from this handler, set beforehand. It is taken off again because it refers to the local
    // seen.
    platform::dialogs::setModalIdleHandler([&](HWND dialog) {
        char caption[64] = {};
        GetWindowText(dialog, caption, sizeof caption);
        seen = std::string(caption) == "About Quillery";
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdAbout, 0);
    platform::dialogs::setModalIdleHandler(nullptr);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(IsWindowVisible(f.app->mainWindow()));
}

TEST(QuilldexMessages, AQuestionWhoseTextCannotBeReadCountsAsNo) {
    QuilldexFixture f(kRecords);
    // No catalogue to read the questions from.
    std::string catalogPath = f.scratch.file("no-msgs.dat");
    // Built by hand because startApp() has no parameter for the catalogue's path; the selection
    // reader is therefore set here as well.
    f.app = std::make_unique<QuilldexApp>("", f.ini, catalogPath);
    f.app->selectionReader = [] { return std::string(); };
    ASSERT_EQ(f.app->start(), QuilldexApp::Start::Running);
    f.driver.runUntilIdle();
    // Both answers on offer are Yes. Taken at their word they would open ShowWindow and delete
    // other.adb, so the new entry and the untouched file show that they did not count.
    f.boxes.answers = {IDYES, IDYES};
    f.enter("Show");
    EXPECT_EQ(f.entryCaption(), "Quillery: Edit Function") << "Yes to a text that is not there is No";
    EXPECT_EQ(f.entryText(), "[@Key]Show");
    f.closeEntryWindow();
    std::string other = f.scratch.file("other.adb");
    writeFile(other, "x");
    f.app->fileChooser = [&](const char*, bool, std::string& result) {
        result = other;
        return 1;
    };
    SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdDeleteDatabase, 0);
    // The chooser did name this file, so the unread question is what kept it from being deleted.
    EXPECT_EQ(readFile(other), "x");
}

TEST(QuilldexStart, AFailedStartUndoesEveryStepItTook) {
    QuilldexFixture f(kRecords);
    char before[4096] = {};
    ASSERT_TRUE(::getcwd(before, sizeof before));
    // The main window's class is taken already, so the start stops there.
    WNDCLASS taken;
    taken.lpfnWndProc = DefWindowProc;
    taken.hInstance = GetModuleHandle(nullptr);
    taken.lpszClassName = "quilldex";
    ASSERT_TRUE(RegisterClass(&taken));
    f.app = std::make_unique<QuilldexApp>("", f.ini);
    EXPECT_EQ(f.app->start(), QuilldexApp::Start::Failed);
    f.app->finish();
    char after[4096] = {};
    ASSERT_TRUE(::getcwd(after, sizeof after));
    // The working directory has to be back where it was, whatever the start did to it.
    EXPECT_STREQ(after, before);
    WNDCLASS probe;
    // A class registered on the way must be gone again, or a later start in this process would
    // find its name taken.
    EXPECT_FALSE(GetClassInfo(GetModuleHandle(nullptr), "pushbuttonwin", &probe));
    EXPECT_EQ(f.app->config(), nullptr);
    EXPECT_EQ(f.app->tutor(), nullptr);
    // The settings were written back as the Config went.
    EXPECT_NE(readFile(f.ini).find("color1="), std::string::npos);
    struct sigaction now{};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// Help asked from the menu places the viewer beside the window through the
// platform profile; the entry is as before once the program has ended.
TEST(QuilldexMenu, HelpPlacesTheViewerAndThePlatformProfileIsAsBeforeAtTheEnd) {
    QuilldexFixture f(kRecords);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", f.scratch.path().c_str(), 1);
    f.startApp();
    char value[128] = {};
    GetProfileString("Windows Help", "M_WindowPosition", "absent", value, sizeof value);
    EXPECT_STREQ(value, "absent");
    SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdHelpContents, 0);
    GetProfileString("Windows Help", "M_WindowPosition", "absent", value, sizeof value);
    EXPECT_STRNE(value, "absent");
    // The main window stands at the right: the viewer goes to its left.
    EXPECT_EQ(std::string(value).rfind("[0,0,", 0), 0u) << value;
    f.app->finish();
    GetProfileString("Windows Help", "M_WindowPosition", "absent", value, sizeof value);
    EXPECT_STREQ(value, "absent");
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

TEST(QuilldexFocus, TheKeyboardIsBackInTheLookupFieldAfterEveryDialog) {
    struct Case {
        const char* what;
        WPARAM command;
        int answer;
    };
    const Case cases[] = {{"About", kCmdAbout, IDOK}, {"Setup cancelled", kCmdSetup, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuilldexFixture f(kRecords);
        f.startApp();
        f.driver.runUntilIdle();
        ASSERT_EQ(GetFocus(), f.app->lookupEdit());
        platform::dialogs::setModalIdleHandler([&](HWND dialog) { PostMessage(dialog, WM_COMMAND, c.answer, 0); });
        PostMessage(f.app->mainWindow(), WM_COMMAND, c.command, 0);
        f.driver.runUntilIdle();
        platform::dialogs::setModalIdleHandler(nullptr);
        EXPECT_EQ(GetFocus(), f.app->lookupEdit());
        // Typed as a user types, without putting the focus anywhere first: a
        // letter is no menu key ("x" would end the program).
        f.driver.typeText("xh");
        f.driver.runUntilIdle();
        ASSERT_TRUE(IsWindow(f.app->mainWindow()));
        EXPECT_EQ(f.editText(), "xh");
    }
}
