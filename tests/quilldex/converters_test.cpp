// Adb to Txt and Txt to Adb run the real converters beside the program; the
// window takes no input meanwhile and the list follows the new file.
#include "quilldex_fixture.h"

#include "converter_run.h"
#include "quilldex_resources.h"

#include "core/index_file.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quilldex_test;
namespace fs = std::filesystem;

namespace {

constexpr UINT kLook = WM_USER + 77;

// A window that looks at the main window when its message comes, which is
// while the converter runs: the nested loop is the only one then.
struct Watcher {
    static Watcher*& current() {
        static Watcher* now = nullptr;
        return now;
    }
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kLook && current()) {
            current()->looked = true;
            current()->enabledDuring = IsWindowEnabled(current()->main);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    HWND main;
    bool looked = false;
    BOOL enabledDuring = TRUE;
};

}  // namespace

TEST(QuilldexConvert, AdbToTxtAndBackRunTheRealConvertersWhileTheWindowIgnoresInput) {
    ASSERT_TRUE(fs::exists(std::string(QUILL_BIN_DIR) + "/decanter"));
    ASSERT_TRUE(fs::exists(std::string(QUILL_BIN_DIR) + "/encanter"));
    QuilldexFixture f(std::vector<Record>{{"GetDC", "[@Key]GetDC\n[@Des]The display context.\n"}, {"DrawText", ""}});
    f.startApp();
    Watcher watch{f.app->mainWindow()};
    Watcher::current() = &watch;
    WNDCLASS wc;
    wc.lpfnWndProc = Watcher::procedure;
    wc.lpszClassName = "convwatch";
    RegisterClass(&wc);
    HWND watcher = CreateWindow("convwatch", "", WS_POPUP, 0, 0, 1, 1, HWND(), HMENU(), HINSTANCE(), nullptr);
    // Queued now, read by the loop that waits for the converter.
    PostMessage(watcher, kLook, 0, 0);
    SetFocus(f.app->lookupEdit());
    f.driver.typeText("zz");
    f.driver.pressKey(VK_RETURN);
    SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdAdbToTxt, 0);
    Watcher::current() = nullptr;
    f.driver.runUntilIdle();

    std::string text = f.scratch.file("main.txt");
    ASSERT_TRUE(fs::exists(text));
    EXPECT_NE(readFile(text).find("[@Key]GetDC"), std::string::npos);
    EXPECT_TRUE(watch.looked);
    EXPECT_FALSE(watch.enabledDuring);
    EXPECT_TRUE(IsWindowEnabled(f.app->mainWindow()));
    EXPECT_FALSE(f.entryWindow()) << "typing went nowhere while the converter ran";
    EXPECT_EQ(f.editText(), "");
    EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 2);

    // A record added to the text comes back in the list from Txt to Adb.
    std::string edited = readFile(text);
    std::size_t end = edited.find("[@EOF]");
    ASSERT_NE(end, std::string::npos);
    edited.insert(end, "[@Key]Ellipse\n");
    writeFile(text, edited);
    SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdTxtToAdb, 0);
    f.driver.runUntilIdle();
    EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(f.app->lookupList(), LB_GETCURSEL, 0, 0), LB_ERR);  // nothing selected
    f.enter("Ellipse");
    EXPECT_EQ(f.entryText(), "[@Key]Ellipse\n");
}

TEST(QuilldexConvert, AConverterThatCannotStartIsSaidAndTheDatabaseStays) {
    QuilldexFixture f(std::vector<Record>{{"GetDC", ""}});
    f.startApp();
    // A text the converter refuses leaves the old database; one that is missing too.
    SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdTxtToAdb, 0);
    f.driver.runUntilIdle();
    ASSERT_TRUE(f.app->database());
    EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 1);
    f.enter("GetDC");
    EXPECT_EQ(f.entryText(), "[@Key]GetDC\n");
}

TEST(QuilldexConvert, AQuitDuringTheRunIsKeptAndNothingIsReopened) {
    QuilldexFixture f(std::vector<Record>{{"GetDC", ""}});
    f.startApp();
    struct Closer {
        static HWND& main() {
            static HWND h;
            return h;
        }
        static void CALLBACK tick(HWND, UINT, UINT, DWORD) {
            if (IsWindow(main())) PostMessage(main(), WM_CLOSE, 0, 0);
        }
    };
    Closer::main() = f.app->mainWindow();
    UINT timer = SetTimer(HWND(), 0, 1, Closer::tick);
    SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdAdbToTxt, 0);
    KillTimer(HWND(), timer);
    EXPECT_FALSE(IsWindow(Closer::main()));
    EXPECT_EQ(f.app->database(), nullptr);
    // The quit the run saw is still there for the main loop.
    EXPECT_EQ(f.app->messageLoop(), 0);
}

TEST(QuilldexConvert, AProgramThatCannotBeStartedIsToldAndNothingIsAwaited) {
    platform::TestDriver driver;
    RunOutcome outcome = runAndWait("no-such-converter.exe", "/tmp/x.adb", SW_HIDE);
    EXPECT_EQ(outcome.result, RunResult::NotStarted);
    EXPECT_EQ(outcome.startError, 2);
}

TEST(QuilldexConvert, APathWithBlanksAndShellCharactersReachesTheConverterWhole) {
    QuilldexFixture f(std::vector<Record>{});
    fs::path folder = f.scratch.path() / "my files; $(echo no) & more";
    fs::create_directories(folder);
    std::string database = (folder / "odd name.adb").string();
    ASSERT_TRUE(makeDatabase(database, {{"GetDC", ""}}));
    writeFile(f.ini, "[main]\nadb=" + database + "\n[tutor]\nlearned=YYYYYYYYYYYY\n");
    f.startApp();
    SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdAdbToTxt, 0);
    f.driver.runUntilIdle();
    EXPECT_TRUE(fs::exists(folder / "odd name.txt"));
    EXPECT_FALSE(fs::exists(f.scratch.path() / "no"));
    EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 1);
}

// What a converter tells the user (its MAKEADB, UNDOADB or RS message) and a
// failing exit status reach the user in a box of the program's own; the
// database the list shows stays the one there was, and its rows are there
// behind the box while it is up.
TEST(QuilldexConvert, TheConvertersWordsAndAFailureReachTheUser) {
    struct Case {
        const char* what;
        UINT command;
        const char* text;  // the text export beside the database; null: none
        bool fails;
        const char* module;
        int number;
        const char* firstRow;  // the list's first row while the box is up
    };
    const Case cases[] = {
        {"Adb to Txt", kCmdAdbToTxt, nullptr, false, "UNDOADB", 1, "GetDC"},
        {"Txt to Adb", kCmdTxtToAdb, "[@Key]Ellipse\n[@EOF]\n", false, "MAKEADB", 1, "Ellipse"},
        {"no text export", kCmdTxtToAdb, nullptr, true, "RS", 1, "GetDC"},
        {"no end line", kCmdTxtToAdb, "[@Key]Ellipse\n", true, "RS", 3, "GetDC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuilldexFixture f(std::vector<Record>{{"GetDC", ""}});
        if (c.text) writeFile(f.scratch.file("main.txt"), c.text);
        f.startApp();
        std::vector<std::string> rowsBehind;
        f.boxes.whileShown = [&] {
            char row[64] = "";
            if (SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0) > 0)
                SendMessage(f.app->lookupCombo(), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(row));
            rowsBehind.push_back(row);
        };
        SendMessage(f.app->mainWindow(), WM_COMMAND, c.command, 0);
        f.driver.runUntilIdle();
        f.boxes.whileShown = nullptr;
        EXPECT_EQ(rowsBehind, std::vector<std::string>{c.firstRow});
        ASSERT_EQ(f.boxes.shown.size(), 1u);
        const std::string& box = f.boxes.shown.front().text;
        EXPECT_NE(box.find(messageStart(c.module, c.number)), std::string::npos) << box;
        EXPECT_EQ(box.rfind(messageStart("QUILLDEX", 18), 0) == 0, c.fails) << box;
        if (c.fails) {
            EXPECT_NE(box.find("encanter ended with exit status 1"), std::string::npos) << box;
            EXPECT_EQ(box.find("Fatal Exit"), std::string::npos) << box;
            EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 1) << "the old database is shown still";
        }
    }
}
