// "New Database from Manual Pages...": the packages offered, the names of
// the databases, and the C library's database made and opened from the
// menu with manimport and encanter, or a failure said.
#include "quilldex_fixture.h"

#include "man_page_database.h"
#include "modal_script.h"
#include "quilldex_resources.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quilldex_test;
namespace fs = std::filesystem;

namespace {

bool manPagesInstalled() { return fs::exists("/var/lib/dpkg/info/manpages-dev.list") && fs::exists("/usr/bin/dpkg-query"); }

TEST(ManPageDatabase, PackagesComeFromDpkgQueryAndNameTheirDatabases) {
    EXPECT_EQ(packagesOfSearchOutput("manpages-dev, libpng-dev:amd64, manpages-dev: /usr/share/man/man3\n"
                                     "libc-dev-bin: /usr/share/man/man2\n"
                                     "dpkg-query: no path found matching pattern /x\n"),
              (std::vector<std::string>{"libc-dev-bin", "libpng-dev", "manpages-dev"}));
    EXPECT_TRUE(packagesOfSearchOutput("").empty());
    const std::pair<const char*, const char*> names[] = {
        {"manpages-dev", "libc.adb"}, {"libpng-dev", "libpng.adb"}, {"libxt-doc", "libxt.adb"}, {"tcl8.6", "tcl8.6.adb"}};
    for (const auto& [package, database] : names) EXPECT_EQ(databaseNameFor(package), database) << package;
    if (!manPagesInstalled()) GTEST_SKIP() << "manpages-dev is not installed";
    std::vector<std::string> installed = installedManPagePackages();
    EXPECT_NE(std::find(installed.begin(), installed.end(), "manpages-dev"), installed.end());
}

// From the menu: the C library is offered first and taken with Enter; the
// clock shows while the converters run; the new database is opened.
TEST(ManPageDatabase, TheMenuMakesTheCLibrarysDatabaseAndOpensIt) {
    if (!manPagesInstalled()) GTEST_SKIP() << "manpages-dev is not installed";
    QuilldexFixture f(std::vector<Record>{{"GetDC", ""}});
    f.startApp();
    std::string firstOffered;
    ModalScript script(f.driver, {[&](HWND dialog) {
                           char text[64] = "";
                           HWND list = GetDlgItem(dialog, 101);
                           SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
                           firstOffered = text;
                           f.driver.pressKey(VK_RETURN);
                       }});
    SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdNewFromManPages, 0);
    f.driver.runUntilIdle();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(firstOffered, "the C library (manpages-dev)");
    EXPECT_TRUE(f.boxes.shown.empty()) << f.boxes.seen().front();
    std::string made = (fs::path(f.database).parent_path() / "libc.adb").string();
    EXPECT_EQ(f.app->databasePath(), made);
    EXPECT_GT(f.app->keys().size(), 1000u);
    f.enter("printf");
    EXPECT_NE(f.entryText().find("[@Includes]<stdio.h>"), std::string::npos);
}

// An existing database is made anew only on Yes; a build that fails says
// why and keeps the database in use.
TEST(ManPageDatabase, AnExistingDatabaseIsKeptOnNoAndAFailureIsSaid) {
    QuilldexFixture f(std::vector<Record>{{"GetDC", ""}});
    f.startApp();
    std::string existing = (fs::path(f.database).parent_path() / "libc.adb").string();
    writeFile(existing, "mine");
    ModalScript script(f.driver, {[&](HWND) { f.driver.pressKey(VK_RETURN); }});
    f.boxes.answers.push_back(IDNO);
    SendMessage(f.app->mainWindow(), WM_COMMAND, kCmdNewFromManPages, 0);
    f.driver.runUntilIdle();
    EXPECT_TRUE(f.boxes.saw("QUILLDEX", 15));
    EXPECT_EQ(readFile(existing), "mine");
    EXPECT_EQ(f.app->databasePath(), f.database);

    ManPageBuild failed = buildDatabaseFromManPages("no-such-package", f.scratch.file("none.adb"), f.app->mainWindow());
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.problem.find("no-such-package"), std::string::npos) << failed.problem;
    EXPECT_FALSE(fs::exists(f.scratch.file("none.adb")));
}

}  // namespace
