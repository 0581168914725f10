// Deleting a database from the menu: never the one in use, however it is
// named; only a plain file or the link itself; every failure said.
#include "quilldex_fixture.h"

#include "quilldex_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace quilldex_test;
namespace fs = std::filesystem;

// Each case returns a name for the database the program has open, or makes one, and that name is
// then chosen for deletion. The functions run after startApp(), so the links lead to a file
// already in use.
TEST(QuilldexDelete, TheDatabaseInUseIsNeverDeletedWhateverNamesIt) {
    struct Case {
        const char* what;
        std::function<std::string(QuilldexFixture&)> name;
    };
    const Case cases[] = {
        {"its own path", [](QuilldexFixture& f) { return f.database; }},
        {"another letter case", [](QuilldexFixture& f) { return f.scratch.file("MAIN.ADB"); }},
        {"a symbolic link", [](QuilldexFixture& f) {
             std::string link = f.scratch.file("link.adb");
             fs::create_symlink(f.database, link);
             return link;
         }},
        {"a second hard link", [](QuilldexFixture& f) {
             std::string hard = f.scratch.file("hard.adb");
             fs::create_hard_link(f.database, hard);
             return hard;
         }},
        {"the settings naming another file", [](QuilldexFixture& f) {
             // Only the setting changes; the program keeps the first file open. The open file must
             // be protected, not the one the settings name.
             f.app->config()->setDatabase(f.scratch.file("elsewhere.adb"));
             return f.database;
         }},
    };
    for (const Case& c : cases) {
        QuilldexFixture f(std::vector<Record>{{"GetDC", ""}});
        f.startApp();
        std::string chosen = c.name(f);
        // Takes the place of the file dialog: it hands over the chosen name and returns 1 for a
        // choice made.
        f.app->fileChooser = [&](const char*, bool open, std::string& result) {
            EXPECT_FALSE(open);
            result = chosen;
            return 1;
        };
        // Yes is ready in case a question is asked, so a missing check would end in a deletion and
        // not in a harmless No.
        f.boxes.answers = {IDYES};
        SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdDeleteDatabase, 0);
        EXPECT_EQ(f.boxes.seen(), (std::vector<std::string>{"QUILLDEX 1"})) << c.what;
        EXPECT_TRUE(fs::exists(f.database)) << c.what;
        // symlink_status looks at the link itself and does not follow it. MAIN.ADB is exempt
        // because the test never creates it: where file names are case-sensitive, no such file
        // exists.
        EXPECT_TRUE(fs::exists(fs::symlink_status(chosen)) || std::string(c.what) == "another letter case") << c.what;
        EXPECT_EQ(SendMessage(f.app->lookupCombo(), CB_GETCOUNT, 0, 0), 1) << c.what;
    }
}

TEST(QuilldexDelete, OtherFilesAfterTheQuestionOnlyAndEveryRefusalSaid) {
    struct Case {
        const char* what;
        const char* chosen;  // in the scratch folder
        std::function<void(const std::string&)> make;
        // The answer given if the question comes. The text file, the folder and the missing file
        // have Yes here but no question among their boxes, so they are refused before it is asked.
        int answer;
        std::vector<std::string> boxes;
        // Whether the name is absent at the end, which also holds for the missing file that was
        // never there.
        bool gone;
    };
    const auto plain = [](const std::string& p) { writeFile(p, "x"); };
    const Case cases[] = {
        {"a plain file, Yes", "old.adb", plain, IDYES, {"QUILLDEX 6", "QUILLDEX 2"}, true},
        {"a plain file, No", "old.adb", plain, IDNO, {"QUILLDEX 6"}, false},
        {"no extension: .adb is added", "old", [](const std::string& p) { writeFile(p + ".adb", "x"); }, IDYES,
         {"QUILLDEX 6", "QUILLDEX 2"}, true},
        {"a text file", "notes.txt", plain, IDYES, {"QUILLDEX 8"}, false},
        {"a folder", "folder.adb", [](const std::string& p) { fs::create_directory(p); }, IDYES, {"QUILLDEX 12"},
         false},
        {"missing", "absent.adb", [](const std::string&) {}, IDYES, {"QUILLDEX 9"}, true},
        {"a link to another file: only the link goes", "other-link.adb",
         [](const std::string& p) {
             writeFile(p + ".target", "keep");
             fs::create_symlink(p + ".target", p);
         },
         IDYES, {"QUILLDEX 6", "QUILLDEX 2"}, true},
    };
    for (const Case& c : cases) {
        QuilldexFixture f(std::vector<Record>{{"GetDC", ""}});
        f.startApp();
        std::string chosen = f.scratch.file(c.chosen);
        c.make(chosen);
        f.app->fileChooser = [&](const char*, bool, std::string& result) {
            result = chosen;
            return 1;
        };
        f.boxes.answers = {c.answer};
        SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdDeleteDatabase, 0);
        EXPECT_EQ(f.boxes.seen(), c.boxes) << c.what;
        // Repeats the rule for names without an extension: for "old" the file to look for is
        // old.adb.
        std::string target = fs::path(chosen).has_extension() ? chosen : chosen + ".adb";
        // A followed link would report on its target, so the link's own status is asked.
        EXPECT_EQ(!fs::exists(fs::symlink_status(target)), c.gone) << c.what;
        if (std::string(c.chosen) == "other-link.adb") {
            EXPECT_EQ(readFile(chosen + ".target"), "keep");
        }
        EXPECT_TRUE(fs::exists(f.database)) << c.what;
    }
}

TEST(QuilldexDelete, AFileSwappedDuringTheQuestionIsNotRemoved) {
    QuilldexFixture f(std::vector<Record>{{"GetDC", ""}});
    f.startApp();
    std::string chosen = f.scratch.file("old.adb");
    writeFile(chosen, "x");
    f.app->fileChooser = [&](const char*, bool, std::string& result) {
        result = chosen;
        return 1;
    };
    // While the question is open the name comes to lead to the database in use.
    platform::setMessageBoxHandler([&](HWND, const char*, const char*, UINT type) {
        // The low four bits of the type hold the set of buttons, which picks out the question from
        // plain messages. The swap happens here, after the checks that come before the question
        // and before the answer is acted on.
        if ((type & 0x0F) == MB_YESNO) {
            // The old file has to go first, because a link cannot be created over an existing
            // name.
            fs::remove(chosen);
            fs::create_symlink(f.database, chosen);
            return IDYES;
        }
        return IDOK;
    });
    SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdDeleteDatabase, 0);
    // Both the link and the database must survive a Yes, so what the name leads to has to be
    // checked again after the answer.
    EXPECT_TRUE(fs::is_symlink(chosen));
    EXPECT_TRUE(fs::exists(f.database));
}
