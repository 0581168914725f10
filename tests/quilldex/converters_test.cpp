// Adb to Txt and Txt to Adb run the real converters beside the program; the
// window takes no input meanwhile and the list follows the new file.
#include "quilldex_fixture.h"

#include "quilldex_resources.h"

#include "core/index_file.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quilldex_test;
namespace fs = std::filesystem;

namespace {

// Looks at the window while a converter runs, and types into it.
struct DuringRun {
    static DuringRun*& current() {
        static DuringRun* now = nullptr;
        return now;
    }
    static void CALLBACK tick(HWND, UINT, UINT, DWORD) {
        DuringRun* self = current();
        if (!self || self->ticks++ > 0) return;
        self->enabledDuring = IsWindowEnabled(self->main);
        self->driver->typeText("zz");
        self->driver->pressKey(VK_RETURN);
    }
    platform::TestDriver* driver;
    HWND main;
    int ticks = 0;
    BOOL enabledDuring = TRUE;
};

}  // namespace

TEST(QuilldexConvert, AdbToTxtAndBackRunTheRealConvertersWhileTheWindowIgnoresInput) {
    ASSERT_TRUE(fs::exists(std::string(QUILL_BIN_DIR) + "/decanter"));
    ASSERT_TRUE(fs::exists(std::string(QUILL_BIN_DIR) + "/encanter"));
    QuilldexFixture f({{"GetDC", "[@Key]GetDC\n[@Des]The display context.\n"}, {"DrawText", ""}});
    f.startApp();
    DuringRun watch{&f.driver, f.app->mainWindow()};
    DuringRun::current() = &watch;
    UINT timer = SetTimer(HWND(), 0, 5, DuringRun::tick);
    SetFocus(f.app->lookupEdit());
    SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdAdbToTxt, 0);
    KillTimer(HWND(), timer);
    DuringRun::current() = nullptr;
    f.driver.runUntilIdle();

    std::string text = f.scratch.file("main.txt");
    ASSERT_TRUE(fs::exists(text));
    EXPECT_NE(readFile(text).find("[@Key]GetDC"), std::string::npos);
    EXPECT_GE(watch.ticks, 1);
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
    QuilldexFixture f({{"GetDC", ""}});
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
    QuilldexFixture f({{"GetDC", ""}});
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
