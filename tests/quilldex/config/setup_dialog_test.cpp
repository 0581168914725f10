// The setup dialog: what OK writes to quilldex.ini and hands to the hook,
// and what it refuses, leaving the dialog open with the values accepted
// before the refused one kept.
#include "config_fixture.h"

#include "config_resources.h"
#include "tutor.h"

#include <gtest/gtest.h>

using namespace config_test;
using namespace config_ids;

namespace {

// One set of entries for the setup dialog. The texts are plain pointers, so they must outlive the
// steps; the tests pass string literals.
struct Typed {
    const char* database;
    const char* key;
    bool shift, ctrl, alt;
    int method;  // a radio button's identifier
};

// Fills the dialog as typed and presses OK: one step each.
std::vector<ModalScript::Step> fillAndAccept(ConfigFixture& f, const Typed& t) {
    // The entries are captured by value because callers pass temporaries that are gone before the
    // steps run, while the fixture is captured by reference and must still exist. A caller may
    // append steps for what follows OK.
    return {
        [&f, t](HWND d) { f.type(d, kDatabase, t.database); },
        [&f, t](HWND d) { f.type(d, kFunctionKey, t.key); },
        [&f, t](HWND d) {
            f.setCheck(d, kShift, t.shift);
            f.setCheck(d, kCtrl, t.ctrl);
            f.setCheck(d, kAlt, t.alt);
            f.clickItem(d, t.method);
        },
        [&f](HWND d) { f.clickItem(d, IDOK); },
    };
}

}  // namespace

TEST(SetupDialog, OkWritesTheNormalisedValuesAndTheHookTakesTheNewKey) {
    ConfigFixture f;
    // Declared after the fixture because it needs the settings path, and so destroyed before it.
    HookToolStandIn hook(f.app.ini);
    bool stillOpen = true;
    std::vector<ModalScript::Step> steps = fillAndAccept(f, {" mine ", "F5", true, true, false, kPost});
    steps.push_back([&](HWND d) { stillOpen = IsWindow(d); });
    // The appended step is meant to be left over: OK has closed the dialog, no window is there to
    // run it, and setup() returns false.
    EXPECT_FALSE(f.setup(steps)) << "OK ends the dialog";
    EXPECT_TRUE(IsWindow(f.app.app->mainWindow())) << "the program still runs";
    EXPECT_TRUE(f.app.boxes.shown.empty());
    // " mine " was typed: the blanks are trimmed and the missing extension is added.
    EXPECT_EQ(f.setting("main", "adb"), "mine.adb");
    EXPECT_EQ(f.setting("main", "fkey"), "F5,SHIFT,CTRL");
    EXPECT_EQ(f.setting("main", "xmit"), "POST");
    EXPECT_EQ(hook.keysRead, (std::vector<std::string>{"F5,SHIFT,CTRL"})) << "the hook reads the key once it is written";
    Config& config = *f.app.app->config();
    EXPECT_EQ(config.databasePath, "mine.adb");
    // 0x74 is the virtual key code of F5.
    EXPECT_EQ(config.hotKey, 0x74);
    EXPECT_EQ(config.hotKeyModifiers, kHotKeyShift | kHotKeyCtrl);
    EXPECT_EQ(config.transmissionMethod, kTransmitPost);
}

TEST(SetupDialog, TheDialogShowsTheCurrentSettingsAndCancelChangesNothing) {
    ConfigFixture f;
    // The key is given in lower case and between its modifiers, to show that neither case nor
    // order matters when it is read. The dialog must show it as F9 with Shift and Alt checked.
    quilldex_test::writeFile(f.app.ini, "[main]\nadb=" + f.app.database + "\ntitle=Write - |Notepad\nfkey=alt,f9,shift\n"
                                        "xmit=send\n[tutor]\nntopics=12\nlearned=YYYYYYYYYYYY\n");
    f.app.restart();
    const std::string before = quilldex_test::readFile(f.app.ini);
    std::string database, titles, key;
    // Each flag starts as the opposite of what is expected, so a step that did not run cannot
    // pass.
    bool shift = false, alt = false, ctrl = true, send = false;
    EXPECT_TRUE(f.setup({
        [&](HWND d) {
            database = fieldText(d, kDatabase);
            titles = fieldText(d, kEditorTitles);
            key = fieldText(d, kFunctionKey);
            shift = IsDlgButtonChecked(d, kShift);
            alt = IsDlgButtonChecked(d, kAlt);
            ctrl = IsDlgButtonChecked(d, kCtrl);
            send = IsDlgButtonChecked(d, kSend);
            // Gives Cancel a change to throw away; without it the comparison of the file would
            // prove little.
            f.type(d, kDatabase, "other");
        },
        [&](HWND d) { f.clickItem(d, IDCANCEL); },
    }));
    EXPECT_EQ(database, f.app.database);
    EXPECT_EQ(titles, "Write - |Notepad");
    EXPECT_EQ(key, "F9");
    EXPECT_TRUE(shift && alt && !ctrl && send);
    EXPECT_EQ(quilldex_test::readFile(f.app.ini), before);
}

TEST(SetupDialog, RefusedValuesKeepTheDialogOpenWithTheEarlierValuesSaved) {
    struct Case {
        Typed typed;
        const char* module;
        int message;
        const char* adbAfter;   // null: unchanged
        const char* fkeyAfter;  // the hot key setting afterwards
    };
    // OK takes the database first, then the key, then the method, and stops at the first refusal.
    // A bad database name therefore leaves all settings as they were, while a bad key comes after
    // "mine" has been stored as mine.adb. F0 and F13 lie just outside F1 to F12, "F 5" has a blank
    // inside, and "F1X" has a letter after a valid start.
    const Case cases[] = {
        {{"mine.txt", "F5", false, false, false, kPost}, "CONFIG", 1, nullptr, "F12"},
        {{"   ", "F5", false, false, false, kPost}, "CONFIG", 10, nullptr, "F12"},
        {{"mine", "F13", false, false, false, kPost}, "CONFIG", 3, "mine.adb", "F12"},
        {{"mine", "F 5", false, false, false, kPost}, "CONFIG", 3, "mine.adb", "F12"},
        {{"mine", "F0", false, false, false, kPost}, "CONFIG", 3, "mine.adb", "F12"},
        {{"mine", "F1X", false, false, false, kPost}, "CONFIG", 3, "mine.adb", "F12"},
        // The console switch keys never reach a program.
        {{"mine", "F5", false, true, true, kPost}, "CONFIG", 11, "mine.adb", "F12"},
    };
    for (const Case& c : cases) {
        ConfigFixture f;
        bool openAfterRefusal = false;
        std::vector<ModalScript::Step> steps = fillAndAccept(f, c.typed);
        // Runs only because the dialog survived OK. Cancel then closes it and does not take back
        // the database name already saved.
        steps.push_back([&](HWND d) {
            openAfterRefusal = IsWindowVisible(d);
            f.clickItem(d, IDCANCEL);
        });
        EXPECT_TRUE(f.setup(steps)) << c.typed.database << " " << c.typed.key;
        EXPECT_TRUE(openAfterRefusal) << c.typed.key;
        EXPECT_TRUE(f.app.boxes.saw(c.module, c.message)) << c.typed.database << " " << c.typed.key;
        // Exactly one message: nothing after the refused value is checked or reported.
        EXPECT_EQ(f.app.boxes.shown.size(), 1u) << c.typed.key;
        EXPECT_EQ(f.setting("main", "adb"), c.adbAfter ? c.adbAfter : f.app.database) << c.typed.key;
        EXPECT_EQ(f.setting("main", "fkey"), c.fkeyAfter) << c.typed.key;
        EXPECT_EQ(f.setting("main", "xmit"), "(none)") << "the method comes after the key: not written";
    }
}

TEST(SetupDialog, AKeyTheHookCannotGrabIsReportedAndTheOldKeyStays) {
    ConfigFixture f;
    HookToolStandIn hook(f.app.ini);
    hook.grabs = false;
    bool openAfterRefusal = false;
    std::vector<ModalScript::Step> steps = fillAndAccept(f, {"mine", " f7 ", true, false, false, kSend});
    steps.push_back([&](HWND d) {
        openAfterRefusal = IsWindowVisible(d);
        f.clickItem(d, IDCANCEL);
    });
    EXPECT_TRUE(f.setup(steps));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(hook.keysRead, (std::vector<std::string>{"F7,SHIFT"}));
    EXPECT_TRUE(f.app.boxes.saw("CONFIG", 9));
    // The hook has read "F7,SHIFT" from the file, yet F12 is there afterwards: the new key is
    // written for the hook to read and the old one is put back when it refuses.
    EXPECT_EQ(f.setting("main", "fkey"), "F12");
    // 0x7B is the virtual key code of F12, so the settings in memory agree with the file.
    EXPECT_EQ(f.app.app->config()->hotKey, 0x7B);
    EXPECT_EQ(f.setting("main", "xmit"), "(none)");
}

TEST(SetupDialog, TheFieldsAreLimitedSoTheStoredValuesFit) {
    ConfigFixture f;
    EXPECT_TRUE(f.setup({
        [&](HWND d) { f.type(d, kDatabase, std::string(300, 'd')); },
        [&](HWND d) { f.type(d, kEditorTitles, std::string(300, 't')); },
        [&](HWND d) { f.clickItem(d, IDOK); },
    }));
    EXPECT_TRUE(f.app.boxes.shown.empty());
    // Of the 300 characters typed 252 remain, which makes 256 with the four of ".adb".
    EXPECT_EQ(f.setting("main", "adb"), std::string(252, 'd') + ".adb");
    char titles[400] = {};
    GetPrivateProfileString("main", "title", "", titles, sizeof titles, f.app.ini.c_str());
    // The titles get no extension, so 255 of the 300 characters are stored as typed.
    EXPECT_EQ(std::string(titles), std::string(255, 't'));
}

TEST(SetupDialog, TheDatabaseNameKeepsItsCaseAndTakesItsExtensionFromTheLastDot) {
    struct Case {
        const char* typed;
        const char* stored;  // null: refused with CONFIG 1
    };
    // Only the text after the last dot of the file name counts, compared without regard to case:
    // "mine.backup.adb" passes unchanged, "mine.adb.txt" is refused for its ".txt", and "MINE.Adb"
    // is stored just as typed.
    const Case cases[] = {
        {"Data.v2/Mine", "Data.v2/Mine.adb"},  // a dot in a folder is no extension
        {"MINE.Adb", "MINE.Adb"},
        {"mine.backup.adb", "mine.backup.adb"},
        {"/home/me/API.ADB ", "/home/me/API.ADB"},
        {"mine.adb.txt", nullptr},
    };
    for (const Case& c : cases) {
        ConfigFixture f;
        std::vector<ModalScript::Step> steps = {
            [&](HWND d) { f.type(d, kDatabase, c.typed); },
            [&](HWND d) { f.clickItem(d, IDOK); },
        };
        // A refusal leaves the dialog open, so it needs a step to close it. After an accepted name
        // the same step would be left over and make setup() return false.
        if (!c.stored) steps.push_back([&](HWND d) { f.clickItem(d, IDCANCEL); });
        EXPECT_TRUE(f.setup(steps)) << c.typed;
        if (c.stored) {
            EXPECT_TRUE(f.app.boxes.shown.empty()) << c.typed;
            EXPECT_EQ(f.setting("main", "adb"), c.stored) << c.typed;
        } else {
            EXPECT_TRUE(f.app.boxes.saw("CONFIG", 1)) << c.typed;
            EXPECT_EQ(f.setting("main", "adb"), f.app.database) << c.typed;
        }
    }
}

TEST(SetupDialog, EachDialogShowsItsTipOnceOverItself) {
    ConfigFixture f;
    // Every tip learned but the setup dialog's (10), the colour window's (7) and the mapping editor's (11).
    quilldex_test::writeFile(f.app.ini, "[main]\nadb=" + f.app.database +
                                            "\n[tutor]\nntopics=12\nlearned=YYYYYYYNYYNN\n");
    f.app.restart();
    std::vector<std::string> learnedAfterEach;
    std::vector<bool> tipOverWindow;
    // Notes whether a tip is open and owned by the given window, closes it, and then records the
    // learned string. The loop must run before that string is read, so that whatever closing sets
    // off is done.
    auto closeTip = [&](HWND over) {
        HWND tip = f.app.app->tutor()->tipBox();
        tipOverWindow.push_back(tip && IsWindow(tip) && GetWindow(tip, GW_OWNER) == over);
        if (tip) SendMessage(tip, WM_CLOSE, 0, 0);
        f.app.driver.runUntilIdle();
        learnedAfterEach.push_back(f.app.app->tutor()->learned());
    };
    EXPECT_TRUE(f.setup({
        [&](HWND d) { closeTip(d); },
        [&](HWND d) { f.clickItem(d, kColours); },
        [&](HWND) {
            // The colour window is looked up by its class, since the window handed to this step is
            // not used.
            closeTip(f.colourWindow());
            SendMessage(f.colourWindow(), WM_CHAR, VK_ESCAPE, 0);
        },
        [&](HWND d) { f.clickItem(d, kHelpMappings); },
        [&](HWND editor) {
            closeTip(editor);
            f.clickItem(editor, IDOK);
        },
        [&](HWND d) {
            // Back in the setup dialog no tip may be open again; this adds the fourth true
            // expected below.
            tipOverWindow.push_back(!f.app.app->tutor()->tipBox() || !IsWindow(f.app.app->tutor()->tipBox()));
            f.clickItem(d, IDCANCEL);
        },
    }));
    EXPECT_EQ(tipOverWindow, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(learnedAfterEach,
              (std::vector<std::string>{"YYYYYYYNYYYN", "YYYYYYYYYYYN", "YYYYYYYYYYYY"}));
}

// The group boxes' captions stand on the dialog's cyan, their frames broken
// for them: along the row where the top of the frame runs, the caption's
// letters show cyan between them instead of one black line.
TEST(SetupDialog, TheGroupCaptionsAreNotStruckThroughByTheirFrames) {
    ConfigFixture f;
    std::vector<std::pair<std::string, int>> cyanUnderCaption;
    f.setup({[&](HWND d) {
        f.app.driver.runUntilIdle();
        const platform::gdi::Surface shot = f.app.driver.screen();
        for (HWND child = GetWindow(d, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if ((GetWindowLong(child, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX) continue;
            char caption[64] = {};
            GetWindowText(child, caption, sizeof caption);
            RECT r;
            GetWindowRect(child, &r);
            // The frame's top row: the first row below the box's top that is black right of the caption.
            int frameRow = -1;
            for (int y = r.top; y < r.bottom && frameRow < 0; ++y)
                if (platform::gdi::colorFromPixel(shot.at(r.right - 3, y)) == RGB(0, 0, 0)) frameRow = y;
            ASSERT_GE(frameRow, 0) << caption;
            int cyan = 0;
            for (int x = r.left + 10; x < r.left + 40; ++x)
                cyan += platform::gdi::colorFromPixel(shot.at(x, frameRow)) == RGB(0, 255, 255);
            cyanUnderCaption.emplace_back(caption, cyan);
        }
        f.clickItem(d, IDCANCEL);
    }});
    ASSERT_EQ(cyanUnderCaption.size(), 2u);
    for (const auto& [caption, cyan] : cyanUnderCaption) EXPECT_GT(cyan, 8) << caption;
}
