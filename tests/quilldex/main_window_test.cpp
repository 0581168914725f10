// The lookup window: its place and list, Enter on what was typed, Esc, the
// private messages, a damaged database, a second start and SIGTERM.
#include "quilldex_fixture.h"

#include "quilldex_messages.h"
#include "quilldex_resources.h"

#include "core/index_file.h"
#include "ui/screen_metrics.h"
#include "ui/ui_context.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

using namespace quilldex_test;

namespace {

const std::vector<Record> kRecords = {
    {"CreateWindow", ""},     {"createwindow", ""},  {"CWnd::ShowWindow", ""}, {"ShowWindow", ""},
    {"GetWindowText", ""},    {"DrawText", ""},      {"CWnd::~CWnd", ""},      {"GetDC", ""},
};

std::string listText(HWND combo, long row) {
    char buffer[400] = {};
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

}  // namespace

TEST(QuilldexStart, AHundredThousandKeysFillTheListAndTheWindowTakesTheRightThird) {
    for (SIZE screen : {SIZE{640, 480}, SIZE{1024, 768}}) {
        QuilldexFixture f(std::vector<Record>{}, true, screen);
        ASSERT_TRUE(makeLargeDatabase(f.database, 100000));
        f.startApp();
        HWND main = f.app->mainWindow();
        ASSERT_TRUE(main);
        EXPECT_EQ(f.driver.findWindow("quilldex", "Quillery"), main);
        RECT r;
        GetWindowRect(main, &r);
        EXPECT_EQ(r.left, screen.cx - screen.cx / 3);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right - r.left, screen.cx / 3);
        EXPECT_EQ(r.bottom - r.top, screen.cy);
        EXPECT_TRUE(IsWindowVisible(main));
        EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 100000);
        // In the database's key order, members with their name first.
        IndexFile file;
        ASSERT_TRUE(file.open(f.database, IndexFile::Mode::ReadOnly));
        file.rewind();
        std::string key;
        for (long row = 0; row < 50 && file.next(key); ++row) {
            std::string shown = listText(f.app->lookupCombo(), row);
            std::size_t colon = key.rfind(':');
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
    struct Case {
        const char* typed;
        std::vector<int> answers;
        std::vector<std::string> boxes;
        const char* caption;  // of the entry's window; null when none opens
        const char* record;
    };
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
        QuilldexFixture f(kRecords);
        f.startApp();
        f.boxes.answers.assign(c.answers.begin(), c.answers.end());
        f.enter(c.typed);
        EXPECT_EQ(f.boxes.seen(), c.boxes) << c.typed;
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
    PostMessage(f.app->mainWindow(), WM_COMMAND, kLookupComboId, MAKELPARAM(0, CBN_DBLCLK));
    f.driver.runUntilIdle();
    EXPECT_EQ(f.entryText(), "[@Key]CWnd::~CWnd\n");
    // Edit reopens that key, not whatever the list stands on now.
    f.closeEntryWindow();
    SendMessage(f.app->lookupCombo(), CB_SETCURSEL, 0, 0);
    PostMessage(f.app->mainWindow(), kUmEditEntry, 0, 0);
    f.driver.runUntilIdle();
    EXPECT_EQ(f.entryText(), "[@Key]CWnd::~CWnd\n");
}

TEST(QuilldexLookup, TypingStopsAt299Characters) {
    QuilldexFixture f(kRecords);
    f.startApp();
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
    EXPECT_EQ(f.app->messageLoop(), 0);
}

TEST(QuilldexDatabase, ADamagedDatabaseIsReportedAndTheProgramStays) {
    // At start-up: an empty list, and the program goes on.
    {
        QuilldexFixture f(std::vector<Record>{});
        writeFile(f.database, "this is not a database at all");
        f.startApp();
        EXPECT_EQ(f.boxes.seen(), (std::vector<std::string>{"QUILLDEX 4"}));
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
        EXPECT_EQ(f.boxes.seen(), (std::vector<std::string>{"QUILLDEX 4"}));
        EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), static_cast<LRESULT>(kRecords.size()));
        EXPECT_EQ(f.app->databasePath(), f.database);
        EXPECT_EQ(f.app->config()->databasePath, f.database);
        f.enter("GetDC");
        EXPECT_EQ(f.entryText(), "[@Key]GetDC\n");
    }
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
    EXPECT_NE(readFile(f.ini).find("adb=" + other), std::string::npos);
    f.restart();
    EXPECT_EQ(f.app->databasePath(), other);
}

TEST(QuilldexDatabase, AnEmptySettingMeansNoDatabaseAndAFreshFileTheShippedOne) {
    QuilldexFixture f(std::vector<Record>{});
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
    ASSERT_EQ(f.app->database()->put("AddedLate", "[@Key]AddedLate\n"), IndexFile::PutStatus::Ok);
    std::raise(SIGTERM);
    EXPECT_EQ(f.app->messageLoop(), 0);
    EXPECT_FALSE(IsWindow(f.app->mainWindow()));
    f.app->finish();
    IndexFile file;
    ASSERT_TRUE(file.open(f.database, IndexFile::Mode::ReadOnly));
    EXPECT_TRUE(file.read("AddedLate"));
    // The handler is ours only while the program runs.
    struct sigaction now{};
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
        f.driver.activate(editor);
        f.driver.runUntilIdle();
        f.startApp("/b");
        EXPECT_EQ(f.app->targetWindow(), editor);
        EXPECT_TRUE(f.boxes.shown.empty());
        EXPECT_TRUE(IsWindow(f.app->mainWindow()));
    }
    // One of our own windows (here a tip) is no editor; a later editor is.
    {
        QuilldexFixture f(kRecords, false);
        f.startApp();
        HWND tip = f.driver.findWindow(nullptr, "Quillery: Your instructor says ...");
        ASSERT_TRUE(tip);
        SendMessage(f.app->mainWindow(), WM_ACTIVATE, WA_ACTIVE, tip.value);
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
    f.app = std::make_unique<QuilldexApp>("", f.ini, catalogPath);
    f.app->selectionReader = [] { return std::string(); };
    ASSERT_EQ(f.app->start(), QuilldexApp::Start::Running);
    f.driver.runUntilIdle();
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
    EXPECT_STREQ(after, before);
    WNDCLASS probe;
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
