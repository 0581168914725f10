// Whole installations into a fresh home on the headless display, the user's
// answers scripted: the files with their modes, the menu and start-up
// entries, the hook tool, reinstallation, interruption, and the refusals.
#include "install_home.h"

#include "file_table.h"
#include "install_lock.h"
#include "setup_dialogs.h"

#include "hotclaw/hotclaw.h"
#include "platform/ddeml/progman_store.h"
#include "platform/kernel/fatal.h"

#include "x_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Outcome = Installation::Outcome;

// The link itself is looked at, not what it points to. The mask keeps the set-user-ID,
// set-group-ID and sticky bits, so a comparison with 0755 also rules those out. A path that is not
// there gives 0, which matches neither expected file mode.
unsigned modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// An empty string means the entry is valid; otherwise the text says why not, so callers compare
// with "" and a failure prints the tool's own words. A warning with exit status 0 and no "error:"
// in it passes.
std::string validate(const std::string& file) {
    std::string output;
    int status = runProgram({"desktop-file-validate", file}, output);
    if (status == -1) return "desktop-file-validate cannot be started";
    return status == 0 && output.find("error:") == std::string::npos ? "" : output;
}

// Hidden files left in a folder (a temporary, a lock, a mark).
std::vector<std::string> hiddenFiles(const std::string& folder) {
    std::vector<std::string> found;
    // Looks at the folder itself and not below it, in no particular order. A folder that does not
    // exist throws. The iterator leaves out "." and "..", so these never count as hidden files.
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name[0] == '.') found.push_back(name);
    }
    return found;
}

// A name with a blank, a comma, a percent sign and parentheses: every one
// must reach the menu entries unchanged.
constexpr const char* kAwkwardTarget = "~/Quill Tools, 50% (x)/quillery";

// The build's distribution folder: every shipped file the build has made, and
// besides the table's files only setup, its options and what setup runs
// with (a test's library in bin/ is no part of it).
TEST(Distribution, HoldsTheTablesFilesTheBuildMadeAndNothingElse) {
    std::set<std::string> allowed = {"setup", "setup.ini"};
    for (const InstallFile& file : installFiles()) {
        std::string packed = file.name;
        // The compressed form of a file replaces the last letter of its name with an underscore:
        // readme.txt is packed as readme.tx_, and quillhelp as quillhel_. Both names are allowed,
        // since a plain file may lie beside the packed one.
        packed.back() = '_';
        allowed.insert({file.name, packed});
        // A table file the build has not made is passed over here, so the loop alone would also
        // accept a build that made nothing. The fixed list of names further down closes that gap.
        if (fs::exists(std::string(QUILL_BIN_DIR) + "/" + file.name)) {
            EXPECT_TRUE(fs::exists(std::string(QUILL_DIST_DIR) + "/" + packed)) << file.name;
        }
    }
    for (const auto& entry : fs::directory_iterator(QUILL_DIST_DIR))
        EXPECT_TRUE(allowed.count(entry.path().filename().string())) << entry.path();
    for (const char* made : {"quilldex", "quillhelp", "libquillkernel.so", "libquillplatform.so", "apihelp.hlp", "quillhelp.hlp"})
        EXPECT_TRUE(fs::exists(std::string(QUILL_BIN_DIR) + "/" + made)) << made << " is built and in the table";
    // setup runs from the folder before anything is expanded.
    EXPECT_TRUE(fs::exists(std::string(QUILL_DIST_DIR) + "/libquillplatform.so"));
    EXPECT_TRUE(fs::exists(std::string(QUILL_DIST_DIR) + "/msgs.dat"));
}

TEST(Installation, AFullInstallationMakesTheFilesEntriesAndStartsTheHookTool) {
    InstallHome home;
    home.targets = {kAwkwardTarget};
    ASSERT_EQ(home.install(), Outcome::Installed);
    // The user typed "~", and the installer must have expanded it to HOME. The name is written out
    // here rather than derived from kAwkwardTarget, so a change to the one needs a change to the
    // other.
    const std::string target = home.home() + "/Quill Tools, 50% (x)/quillery";
    EXPECT_EQ(home.installedTarget, target);

    for (const InstallFile& file : installFiles()) {
        std::string path = target + "/" + file.name;
        ASSERT_TRUE(fs::is_regular_file(path)) << file.name;
        EXPECT_EQ(modeOf(path), file.kind == FileKind::Program ? 0755u : 0644u) << file.name;
    }
    EXPECT_EQ(modeOf(target) & 022u, 0u) << "a folder others cannot write";
    // Shipped compressed only, expanded byte for byte.
    ASSERT_FALSE(fs::exists(home.dist() + "/readme.txt"));
    ASSERT_TRUE(fs::exists(home.dist() + "/readme.tx_"));
    // The installed file came from readme.tx_ alone, so comparing it with the source text checks
    // the expansion and not a plain copy.
    EXPECT_EQ(InstallHome::read(target + "/readme.txt"), InstallHome::read(std::string(QUILL_SOURCE_DIR) + "/data/readme.txt"));
    EXPECT_EQ(InstallHome::read(target + "/win31.adb"), InstallHome::read(std::string(QUILL_BIN_DIR) + "/win31.adb"));
    EXPECT_EQ(InstallHome::read(target + "/encanter"), InstallHome::read(std::string(QUILL_BIN_DIR) + "/encanter"));
    // Streaming front() is harmless here: gtest evaluates the message when the check has failed,
    // and then the list has at least one element.
    EXPECT_TRUE(hiddenFiles(target).empty()) << hiddenFiles(target).front();

    // The menu items and the start-up item, each naming its program exactly.
    platform::ProgmanStore store;
    struct Entry {
        std::string file;
        std::string program;
    };
    const Entry entries[] = {
        {store.itemPath("Vantorel", "Quillery"), target + "/quilldex"},
        {store.itemPath("Vantorel", "Remove Hook"), target + "/unhook"},
        {store.itemPath("StartUp", "Quillery Set Hook"), target + "/hook"},
    };
    for (const Entry& entry : entries) {
        ASSERT_TRUE(fs::exists(entry.file)) << entry.file;
        EXPECT_EQ(validate(entry.file), "") << entry.file;
        // The Exec line is split back into arguments and must give exactly one. Were the blank in
        // "Quill Tools" not quoted, the path would fall apart into several arguments; were the
        // percent sign not escaped, it would read as a field code.
        EXPECT_EQ(execArguments(desktopValue(entry.file, "Exec")), std::vector<std::string>{entry.program});
        EXPECT_EQ(desktopValue(entry.file, "Path"), target);
    }
    // A position of 0 from rfind means the path begins with the autostart folder, so a StartUp
    // item becomes an entry that the desktop session starts at login.
    EXPECT_EQ(store.itemPath("StartUp", "x").rfind(home.configHome() + "/autostart/", 0), 0u);
    EXPECT_EQ(validate(store.directoryEntryPath("Vantorel")), "");

    // The shell finds the user-facing programs.
    for (const char* name : {"quilldex", "adbtool", "encanter", "decanter", "unhook"})
        EXPECT_EQ(fs::read_symlink(home.home() + "/.local/bin/" + name).string(), target + "/" + name);
    EXPECT_FALSE(fs::exists(home.home() + "/.local/bin/hook"));

    // The hook tool was started by its path, with no arguments.
    for (int i = 0; i < 100 && !fs::exists(home.hookNote()); ++i) ::usleep(20000);
    // The tool runs as a process of its own and may write its note after install() has returned,
    // hence the wait of up to 100 times 20 ms, 2 seconds. The note's first line is the path it was
    // started by, the second its argument count.
    EXPECT_EQ(InstallHome::read(home.hookNote()), target + "/hook\n0\n");
    EXPECT_EQ(home.numbersShown(), std::vector<int>{1});
    EXPECT_EQ(home.shown.front().caption, "Quillery: Installation.");
}

// Too old a platform ends the installation (setup then exits 1, as setup(1)
// says), never through the catalogue's fatal exit.
TEST(Installation, AnOlderPlatformEndsTheInstallationAndAnOlderSystemOnlyWarns) {
    InstallHome home;
    home.setOption("Misc", "dosversion", "6.0");
    home.targets = {"~/q"};
    ASSERT_EQ(home.install(), Outcome::Installed);
    // Message 3 is the warning and the installation still reaches message 1, the report of
    // success.
    EXPECT_EQ(home.numbersShown(), (std::vector<int>{3, 1}));

    // The dosversion set above is not taken back, yet the second run is expected to show 2 alone:
    // the refusal comes without the warning about the older system.
    home.setOption("Misc", "winversion", "3.11");
    home.targets = {"~/r"};
    EXPECT_EQ(home.install(), Outcome::Abandoned);
    EXPECT_EQ(home.numbersShown(), std::vector<int>{2});
    EXPECT_FALSE(fs::exists(home.home() + "/r"));
}

// Where the C library's database ships, a first installation makes it the
// default; a rerun keeps what the user's settings name.
TEST(Installation, AFirstInstallationOpensTheCLibrarysDatabase) {
    bool shipped = false;
    for (const InstallFile& file : installFiles()) shipped = shipped || std::string(file.name) == "libc.adb";
    if (!shipped) GTEST_SKIP() << "this build ships no libc.adb";
    InstallHome home;
    home.targets = {"~/q"};
    ASSERT_EQ(home.install(), Outcome::Installed);
    const std::string ini = home.home() + "/q/quilldex.ini";
    char adb[64] = {};
    // The default is the empty string, so a missing key cannot pass for the expected name.
    GetPrivateProfileString("main", "adb", "", adb, sizeof adb, ini.c_str());
    EXPECT_STREQ(adb, "libc.adb");
    EXPECT_TRUE(fs::exists(home.home() + "/q/libc.adb"));
    ASSERT_TRUE(WritePrivateProfileString("main", "adb", "win31.adb", ini.c_str()));
    // Each showing of the dialog uses up one entry of targets, so it must be filled again before
    // every run. Left empty, the user would choose "Exit Installation" and the outcome would be
    // Abandoned.
    home.targets = {"~/q"};
    ASSERT_EQ(home.install(), Outcome::Installed);
    GetPrivateProfileString("main", "adb", "", adb, sizeof adb, ini.c_str());
    EXPECT_STREQ(adb, "win31.adb");
}

TEST(Installation, ARerunKeepsTheUsersSettingsAndAsksOnlyAboutTheDatabase) {
    InstallHome home;
    home.targets = {"~/q"};
    ASSERT_EQ(home.install(), Outcome::Installed);
    const std::string target = home.home() + "/q";
    const std::string ini = target + "/quilldex.ini";
    ASSERT_TRUE(WritePrivateProfileString("main", "fkey", "shift,f11", ini.c_str()));
    // A null value deletes the key. This plays a settings file that lacks an entry: the rerun must
    // add ntopics with its shipped value, 12, while leaving the changed fkey alone.
    ASSERT_TRUE(WritePrivateProfileString("tutor", "ntopics", nullptr, ini.c_str()));
    InstallHome::write(target + "/win31.adb", "the user's own database");
    // The odd mode 0700 matters: the rerun must give the new file 0755 and not carry over the mode
    // of the file it replaces.
    InstallHome::write(target + "/encanter", "an old encanter", 0700);

    struct Run {
        int answer;
        std::string database;
        std::string backup;
    };
    const std::string shipped = InstallHome::read(std::string(QUILL_BIN_DIR) + "/win31.adb");
    // The order of the runs matters. Answering No leaves the user's database in place without a
    // backup, so the Yes run still finds it to replace and to keep as win31.adb.bak. The other way
    // round, the No run would start from the shipped database and an existing backup.
    const Run runs[] = {
        {IDNO, "the user's own database", ""},
        {IDYES, shipped, "the user's own database"},
    };
    for (const Run& run : runs) {
        home.targets = {"~/q"};
        home.answers = {{10, run.answer}};
        ASSERT_EQ(home.install(), Outcome::Installed);
        EXPECT_EQ(home.questionsAsked(), std::vector<int>{10});
        ASSERT_FALSE(home.shown.empty());
        EXPECT_NE(home.shown.front().text.find(target + "/win31.adb"), std::string::npos);
        // Replacing the user's database is never what Enter alone does.
        EXPECT_EQ(home.shown.front().type & 0x0F00u, MB_DEFBUTTON2);
        EXPECT_EQ(InstallHome::read(target + "/win31.adb"), run.database);
        // A missing backup is read as an empty string, so the No run's "" states that no backup
        // was made.
        EXPECT_EQ(fs::exists(target + "/win31.adb.bak") ? InstallHome::read(target + "/win31.adb.bak") : "", run.backup);
        char key[64] = {};
        GetPrivateProfileString("main", "fkey", "", key, sizeof key, ini.c_str());
        EXPECT_STREQ(key, "shift,f11");
        // The default of 0 differs from 12, so the number must have come from the file.
        EXPECT_EQ(GetPrivateProfileInt("tutor", "ntopics", 0, ini.c_str()), 12);
        EXPECT_EQ(InstallHome::read(target + "/encanter"), InstallHome::read(std::string(QUILL_BIN_DIR) + "/encanter"));
        EXPECT_EQ(modeOf(target + "/encanter"), 0755u);
        EXPECT_TRUE(hiddenFiles(target).empty());
    }
    // One item of each name after three runs.
    std::size_t items = 0;
    for (const auto& entry : fs::directory_iterator(home.dataHome() + "/applications"))
        items += entry.path().filename().string().rfind("quillery-", 0) == 0;
    // The two are the items Quillery and Remove Hook. The start-up item lies in the autostart
    // folder and is not counted here; a rerun that added entries instead of replacing them would
    // give four or six.
    EXPECT_EQ(items, 2u);
}

TEST(Installation, KilledWhileCopyingLeavesEachFileOldOrNewAndTheRerunFinishes) {
    InstallHome home;
    home.targets = {"~/q"};
    ASSERT_EQ(home.install(), Outcome::Installed);
    const std::string target = home.home() + "/q";
    std::map<std::string, std::string> old;
    for (const InstallFile& file : installFiles()) old[file.name] = InstallHome::read(target + "/" + file.name);

    // A new version of every file: plain files beside the compressed ones
    // take their place.
    std::map<std::string, std::string> fresh;
    for (const InstallFile& file : installFiles()) {
        // Each new content is the old one with a line added, so old and new always differ and a
        // file cut off or mixed from the two equals neither.
        fresh[file.name] = old[file.name] + "\n# new version\n";
        InstallHome::write(home.dist() + "/" + file.name, fresh[file.name]);
    }

    // The child sends one byte through the pipe when it has reached the chosen moment, so the
    // parent kills it at a known point instead of after a guessed delay.
    int signal[2];
    ASSERT_EQ(::pipe(signal), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has its own copy of home in memory but shares the folders on disk. It leaves
    // through _exit or the kill, never by returning, so the destructor of home and the rest of the
    // tests do not run a second time in it.
    if (child == 0) {
        ::close(signal[0]);
        int committed = 0;
        home.targets = {"~/q"};
        home.answers = {{10, IDYES}};
        home.install([&](Installation& installation) {
            installation.setBeforeCommit([&](const std::string&) {
                // The callback runs before each file is put in place. Calls one to three return
                // and let their files through; the fourth never returns, so exactly three files
                // are new when the kill comes.
                if (++committed < 4) return;
                // Half way: the fourth file is written but not yet in place.
                char one = 1;
                if (::write(signal[1], &one, 1) != 1) ::_exit(2);
                // pause() returns after a handled signal, so the loop keeps the child standing at
                // this point until SIGKILL ends it.
                for (;;) ::pause();
            });
        });
        ::_exit(3);
    }
    ::close(signal[1]);
    char one = 0;
    // The parent has closed its own writing end, so if the child exits early the read returns 0 at
    // end of file and the test fails here, rather than waiting forever.
    ASSERT_EQ(::read(signal[0], &one, 1), 1) << "the installer did not reach its fourth file";
    ::close(signal[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Tells the kill apart from an exit with status 2 or 3, which would mean that the child failed
    // to write to the pipe or that its installation ran to an end.
    ASSERT_TRUE(WIFSIGNALED(status));

    int replaced = 0;
    for (const InstallFile& file : installFiles()) {
        std::string now = InstallHome::read(target + "/" + file.name);
        EXPECT_TRUE(now == old[file.name] || now == fresh[file.name]) << file.name;
        replaced += now == fresh[file.name];
    }
    // The fourth file had been written under another name but not yet moved, so it must still
    // count as old.
    EXPECT_EQ(replaced, 3);
    // The mark left in the folder shows that an installation did not finish. The rerun below
    // answers it with message 20 before anything else, and removes it when done.
    EXPECT_TRUE(fs::exists(target + "/" + InstallLock::kMarkName));

    home.targets = {"~/q"};
    home.answers = {{10, IDYES}};
    ASSERT_EQ(home.install(), Outcome::Installed);
    EXPECT_EQ(home.numbersShown().front(), 20);
    for (const InstallFile& file : installFiles()) {
        // The settings file is left out because a rerun keeps the user's settings instead of
        // taking the new file whole.
        if (std::string(file.name) != "quilldex.ini") {
            EXPECT_EQ(InstallHome::read(target + "/" + file.name), fresh[file.name]) << file.name;
        }
    }
    EXPECT_TRUE(hiddenFiles(target).empty()) << hiddenFiles(target).front();
}

TEST(Installation, TooLittleSpaceEndsBeforeAnythingIsTouched) {
    InstallHome home;
    home.setOption("Misc", "diskneeded", "999999M");
    // The listing covers every entry with its mode, so comparing it before and after shows a new
    // folder as well as a changed mode.
    const std::string before = InstallHome::listing(home.home());
    // Neither "deep" nor "q" exists yet. A parent folder made before the space was checked would
    // show in the listing.
    home.targets = {"~/deep/q"};
    EXPECT_EQ(home.install(), Outcome::Failed);
    EXPECT_EQ(home.numbersShown(), (std::vector<int>{9, 7}));
    EXPECT_NE(home.shown.front().text.find("999999M"), std::string::npos);
    EXPECT_EQ(InstallHome::listing(home.home()), before);
}

// The menu's folder cannot take the items. Root writes into a read-only
// folder regardless, so for root a file stands where the folder would be.
void blockApplicationsFolder(const InstallHome& home) {
    const std::string folder = home.dataHome() + "/applications";
    // Permission bits do not stop root, so a read-only folder would let the items through and the
    // tests that need a failure would see none.
    if (::geteuid() == 0) {
        InstallHome::write(folder, "not a folder");
    } else {
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0555);
    }
}

TEST(Installation, AMenuFolderThatCannotBeWrittenAsksPerCommandAndEndsUnfinished) {
    InstallHome home;
    blockApplicationsFolder(home);
    home.targets = {"~/q"};
    home.answers = {{8, IDYES}};
    EXPECT_EQ(home.install(), Outcome::Failed);
    // Two menu items fail, each with the report 6 and then the question 8. Yes goes on to the next
    // command, and 7 closes the run as it does the other failed ones. The questions are therefore
    // shown[1] and shown[3].
    EXPECT_EQ(home.numbersShown(), (std::vector<int>{6, 8, 6, 8, 7}));
    EXPECT_NE(home.shown[1].text.find("[AddItem(\"quilldex.exe\",\"Quillery\""), std::string::npos);
    EXPECT_NE(home.shown[3].text.find("[AddItem(\"unhook.exe\",\"Remove Hook\""), std::string::npos);
    EXPECT_FALSE(fs::exists(home.hookNote())) << "a failed installation starts no hook tool";
    EXPECT_TRUE(fs::exists(home.home() + "/q/" + InstallLock::kMarkName));
}

// No to a failed menu command is the user's choice: nothing more is sent or
// asked, no hook tool starts, and the installation ends unfinished (setup
// exits 1), not with a fatal exit.
TEST(Installation, NoToAFailedMenuCommandEndsTheInstallationUnfinished) {
    InstallHome home;
    blockApplicationsFolder(home);
    home.targets = {"~/q"};
    // No answer is set, so question 8 gets No, the default. The run stops after the first item:
    // one pair of 6 and 8, and no closing 7, because the outcome is Abandoned and not Failed.
    EXPECT_EQ(home.install(), Outcome::Abandoned);
    EXPECT_EQ(home.numbersShown(), (std::vector<int>{6, 8}));
    EXPECT_FALSE(fs::exists(home.hookNote()));
    EXPECT_TRUE(fs::exists(home.home() + "/q/" + InstallLock::kMarkName));
}

TEST(Installation, TargetsThatCannotBeUsedAreAskedForAgain) {
    InstallHome home;
    // The mode is set by a separate chmod, since the umask could take the write bits for others
    // off a newly made folder, and those bits are what makes this target unacceptable.
    fs::create_directories(home.home() + "/shared");
    ::chmod((home.home() + "/shared").c_str(), 0777);
    InstallHome::write(home.home() + "/a-file", "x");
    struct Case {
        std::string typed;
        int message;
    };
    const Case refused[] = {
        {"~/say \"hi\"", 13},
        {"~/shared", 12},
        {"~/a-file", 12},
        {"~/a-file/below", 12},
    };
    for (const Case& c : refused) home.targets.push_back(c.typed);
    // A name of blanks is asked for again without a message. The expected numbers are 13, 12, 12,
    // 12 and 1, with nothing in between for this entry.
    home.targets.push_back("   ");
    home.targets.push_back("~/fine");
    ASSERT_EQ(home.install(), Outcome::Installed);
    std::vector<int> expected;
    for (const Case& c : refused) expected.push_back(c.message);
    expected.push_back(1);
    EXPECT_EQ(home.numbersShown(), expected);
    EXPECT_EQ(home.installedTarget, home.home() + "/fine");
    EXPECT_FALSE(fs::exists(home.home() + "/say \"hi\""));
}

TEST(Installation, ExitInstallationOrNoToTheOfferEndsWithNothingMade) {
    struct Case {
        const char* what;
        std::deque<int> offer;
    };
    const Case cases[] = {{"Exit Installation", {}}, {"No to the offer", {IDNO}}};
    for (const Case& c : cases) {
        // A new home for each case keeps the listings apart. With no offer set, targets is empty
        // as well, so the first case leaves through the target dialog; the second is turned away
        // at READCHANCE before that dialog.
        InstallHome home;
        if (!c.offer.empty()) home.setOption("Options", "readchance", "Y");
        home.readChance = c.offer;
        const std::string before = InstallHome::listing(home.home());
        EXPECT_EQ(home.install(), Outcome::Abandoned) << c.what;
        EXPECT_TRUE(home.shown.empty()) << c.what;
        EXPECT_EQ(InstallHome::listing(home.home()), before) << c.what;
    }
}

// Sets environment variables for one test and puts the old values back.
class EnvironmentFor {
public:
    // The names are kept as pointers, so pass string literals or others that outlive the object.
    // Name each variable once: values are put back in the order given, and a second entry for the
    // same name would have saved the temporary value.
    EnvironmentFor(std::initializer_list<std::pair<const char*, std::string>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // The old value is copied before setenv, which may invalidate the pointer from getenv.
            // An empty optional stands for a variable that was not set, so it is removed again
            // rather than set to an empty string.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~EnvironmentFor() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Text without a line break is returned whole, because substr accepts npos as a length. It strips
// the line end from xdotool's output and picks the first window when several are found.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The real viewer, expanded from the distribution folder into a scratch folder
// whose name has a blank and a semicolon, shows the read-me on a private X
// server; the user closes it with Esc and the installation goes on.
TEST(Installation, TheDocumentationIsShownInTheHelpViewerBeforeInstalling) {
    quilltest::XServer x;
    if (!x.start() || !x.startWindowManager()) GTEST_SKIP() << "no private X server: " << x.why();
    std::string output;
    if (runProgram({"xdotool", "version"}, output) != 0) GTEST_SKIP() << "xdotool is missing";
    InstallHome home;
    ASSERT_TRUE(fs::exists(home.dist() + "/quillhel_")) << "the real viewer, compressed, not a stand-in";
    const std::string scratchBase = home.root() + "/tmp dir; x";
    fs::create_directories(scratchBase);
    // Declared after home, so these variables are put back before home's destructor restores the
    // ones it saved itself.
    EnvironmentFor environment{{"DISPLAY", x.display()}, {"QUILLERY_DISPLAY", "x11"}, {"TMPDIR", scratchBase}};
    home.setOption("Options", "readchance", "Yes");
    // READCHANCE is shown twice: the first answer opens the viewer, the second goes on with the
    // installation once the viewer has ended.
    home.readChance = {kReadChanceView, IDYES};
    home.targets = {InstallHome::kAcceptOffered};

    // The user: waits for the viewer to show the read-me, then closes it.
    std::string seenTitle;
    bool closedByEsc = false;
    // install() does not return while the viewer is open, so the user has to act from a second
    // thread. The strings and the flag it writes are read after join(), which makes that safe
    // without a lock.
    std::thread user([&] {
        std::string found;
        // The search waits for a visible window, at most 60 seconds. If none comes, the thread
        // ends with seenTitle empty and the title check below reports it.
        if (runProgram({"timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quillery Help: "},
                       found) != 0)
            return;
        const std::string window = firstLine(found);
        std::string title;
        runProgram({"xdotool", "getwindowname", window}, title);
        seenTitle = firstLine(title);
        std::string ignored;
        runProgram({"xdotool", "windowactivate", "--sync", window, "key", "Escape"}, ignored);
        // The window counts as closed once its name can no longer be asked for. The wait is up to
        // 100 times 0.1 s, 10 seconds.
        for (int i = 0; i < 100 && !closedByEsc; ++i) {
            closedByEsc = runProgram({"xdotool", "getwindowname", window}, ignored) != 0;
            if (!closedByEsc) ::usleep(100000);
        }
        // One that did not close is ended, so the installer is not left waiting.
        if (!closedByEsc) runProgram({"xdotool", "windowkill", window}, ignored);
    });
    const Outcome outcome = home.install();
    // The join must come before the first ASSERT. A failing ASSERT returns from the test, and
    // destroying a thread that has not been joined ends the whole test program.
    user.join();
    ASSERT_EQ(outcome, Outcome::Installed);
    // The title is the read-me's own first heading: the viewer read the text itself.
    EXPECT_EQ(firstLine(InstallHome::read(std::string(QUILL_SOURCE_DIR) + "/data/readme.txt")), "Quillery");
    EXPECT_EQ(seenTitle, "Quillery Help: Quillery");
    EXPECT_TRUE(closedByEsc);
    EXPECT_EQ(home.numbersShown(), std::vector<int>{1}) << "installed, with no word about the documentation";
    EXPECT_EQ(home.installedTarget, home.dataHome() + "/quillery");
    EXPECT_TRUE(fs::is_empty(scratchBase)) << "the scratch folder goes with the viewer";
}

TEST(Installation, AViewerThatCannotShowItselfIsSaidAndTheInstallationGoesOn) {
    struct Case {
        const char* what;
        const char* display;  // what the viewer is given
        std::vector<const char*> gone;  // from the distribution folder
    };
    const Case cases[] = {
        {"no display to show it on", "headless", {}},
        // The viewer's loader refuses it before it looks for a display.
        {"its shared library is missing", "x11", {"libquillplatform.so", "libquillplatform.s_"}},
        {"the read-me is missing", "x11", {"readme.tx_"}},
    };
    for (const Case& c : cases) {
        // In the x11 cases DISPLAY names a server number on which none is expected, so the viewer
        // cannot open a window on the developer's own screen.
        EnvironmentFor environment{{"QUILLERY_DISPLAY", c.display}, {"DISPLAY", ":9999"}};
        InstallHome home;
        home.setOption("Options", "readchance", "Yes");
        for (const char* gone : c.gone) fs::remove(home.dist() + "/" + gone);
        home.readChance = {kReadChanceView, IDYES};
        home.targets = {"~/q"};
        ASSERT_EQ(home.install(), Outcome::Installed) << c.what;
        ASSERT_FALSE(home.shown.empty()) << c.what;
        // The first message is the one compared, since the cases that take files out of the
        // distribution folder can bring further messages later on.
        EXPECT_EQ(home.shown.front().number, 22) << c.what;
    }
}

TEST(Installation, FilesMissingFromTheDistributionAreNamedAndTheRestInstalled) {
    InstallHome home;
    // The plain and the compressed name both go, as either one would be enough to install the
    // file. Removing a name that is not there does no harm.
    for (const char* gone : {"apihelp.hlp", "apihelp.hl_", "quillhelp", "quillhel_"}) fs::remove(home.dist() + "/" + gone);
    home.targets = {"~/q"};
    ASSERT_EQ(home.install(), Outcome::Installed);
    ASSERT_EQ(home.numbersShown(), (std::vector<int>{15, 1}));
    EXPECT_NE(home.shown[0].text.find("quillhelp, apihelp.hlp"), std::string::npos) << home.shown[0].text;
    EXPECT_FALSE(fs::exists(home.home() + "/q/apihelp.hlp"));
    EXPECT_TRUE(fs::exists(home.home() + "/q/win31.adb"));
}

TEST(Installation, ADamagedCompressedFileStopsWithTheOldFileKept) {
    InstallHome home;
    home.targets = {"~/q"};
    ASSERT_EQ(home.install(), Outcome::Installed);
    const std::string before = InstallHome::read(home.home() + "/q/decanter");
    std::string packed = InstallHome::read(home.dist() + "/decante_");
    ASSERT_GT(packed.size(), 100u);
    // Half of a packed file still begins correctly, so the damage shows during expansion, when
    // part of the new file may already have been written. The old decanter must survive that.
    InstallHome::write(home.dist() + "/decante_", packed.substr(0, packed.size() / 2));
    home.targets = {"~/q"};
    EXPECT_EQ(home.install(), Outcome::Failed);
    EXPECT_EQ(home.numbersShown(), (std::vector<int>{18, 7}));
    EXPECT_EQ(InstallHome::read(home.home() + "/q/decanter"), before);
    // The mark alone stays behind, so the next run knows this one did not finish; the partly
    // expanded temporary file is gone.
    EXPECT_EQ(hiddenFiles(home.home() + "/q"), std::vector<std::string>{InstallLock::kMarkName});
}

TEST(Installation, TheDatabaseIsNotReplacedWhileQuilldexRuns) {
    InstallHome home;
    home.targets = {"~/q"};
    ASSERT_EQ(home.install(), Outcome::Installed);
    InstallHome::write(home.home() + "/q/win31.adb", "in use");
    // A window with the class name quilldex is enough to make the installer believe the program is
    // running; no process is started.
    home.driver().createForeignWindow("quilldex", "Quillery", RECT{600, 0, 640, 480});
    home.targets = {"~/q"};
    home.answers = {{10, IDYES}};
    ASSERT_EQ(home.install(), Outcome::Installed);
    // Even after Yes to question 10 the database is kept: 16 reports it, no backup is made, and
    // the rest is still installed with message 1.
    EXPECT_EQ(home.numbersShown(), (std::vector<int>{10, 16, 1}));
    EXPECT_EQ(InstallHome::read(home.home() + "/q/win31.adb"), "in use");
    EXPECT_FALSE(fs::exists(home.home() + "/q/win31.adb.bak"));
}

TEST(Installation, AHookToolThatCannotStartOrAnOldOneThatStaysIsReported) {
    struct Case {
        const char* what;
        bool oldToolStays;
        const char* hookScript;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"the new tool fails at once", false, "#!/bin/sh\nexit 1\n", {1, 21}},
        {"the new tool is no program", false, "not a program\n", {1, 21}},
        {"the old tool does not end", true, nullptr, {1, 25}},
    };
    for (const Case& c : cases) {
        InstallHome home;
        // A plain hook file in the distribution folder takes the place of the usual one. A null
        // script leaves that one as it is.
        if (c.hookScript) InstallHome::write(home.dist() + "/hook", c.hookScript, 0755);
        HWND old;
        // The hook tool's own class, asked by the request it answers to let the hook go and end.
        if (c.oldToolStays) old = home.driver().createForeignWindow(hotclaw::kHookToolClass, "", RECT{0, 0, 1, 1});
        home.targets = {"~/q"};
        // Trouble with the hook tool is reported after message 1 and does not undo the
        // installation, so the outcome is Installed in all three cases.
        ASSERT_EQ(home.install(), Outcome::Installed) << c.what;
        EXPECT_EQ(home.numbersShown(), c.shown) << c.what;
        if (c.oldToolStays) {
            bool asked = false;
            // The window is asked to let the hook go but stays, as nothing in the test closes it.
            // The new tool must then not be started beside it, which the missing note shows.
            for (const auto& message : home.driver().received(old)) asked |= message.message == hotclaw::kHookReleaseMessage;
            EXPECT_TRUE(asked) << c.what;
            EXPECT_FALSE(fs::exists(home.hookNote())) << c.what;
        }
    }
}

TEST(Installation, AFolderAnotherSetupHoldsIsLeftAlone) {
    InstallHome home;
    fs::create_directories(home.home() + "/q");
    int held = ::open((home.home() + "/q/" + InstallLock::kLockName).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the opened file and not to the process, so the installer's own open
    // of the same file meets the lock although both run in this process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    home.targets = {"~/q"};
    EXPECT_EQ(home.install(), Outcome::Failed);
    EXPECT_EQ(home.numbersShown(), (std::vector<int>{19, 7}));
    // The lock file with mode 600 is the single entry expected: not even the mark of an unfinished
    // installation may appear in a folder that another setup holds.
    EXPECT_EQ(InstallHome::listing(home.home() + "/q"), std::string(InstallLock::kLockName) + " 600\n");
    ::close(held);
}

TEST(Installation, TheBackdropShowsTheTitleAndTheStatusBox) {
    InstallHome home;
    home.targets = {"~/q"};
    bool titled = false;
    bool boxed = false;
    home.install([&](Installation&) {
        // The painting has to be finished before the screen is copied. One pixel of each colour is
        // enough for the checks below; if the callback never ran, both flags would stay false and
        // the test would fail.
        home.driver().runUntilIdle();
        const platform::gdi::Surface shot = home.driver().screen();
        for (platform::gdi::Pixel pixel : shot.pixels()) {
            titled |= pixel == platform::gdi::pixelFromColor(RGB(128, 0, 0));
            boxed |= pixel == platform::gdi::pixelFromColor(RGB(0, 255, 255));
        }
    });
    EXPECT_TRUE(titled) << "the title in dark red";
    EXPECT_TRUE(boxed) << "the cyan status box";
}

TEST(Installation, TheShellLinksReplaceOnlyLinksAnInstallationMade) {
    InstallHome home;
    const std::string bin = home.home() + "/.local/bin";
    fs::create_directories(bin);
    InstallHome::write(bin + "/adbtool", "#!/bin/sh\n# the user's own adbtool\n", 0755);
    InstallHome::write(home.home() + "/tools/encanter", "another encanter", 0755);
    fs::create_symlink(home.home() + "/tools/encanter", bin + "/encanter");
    fs::create_symlink(home.home() + "/gone/decanter", bin + "/decanter");
    home.targets = {"~/q"};
    ASSERT_EQ(home.install(), Outcome::Installed);
    // The 23s are for adbtool, a real file, and encanter, a link to an existing program elsewhere.
    // The decanter link points to nothing, so it is replaced without a word.
    EXPECT_EQ(home.numbersShown(), (std::vector<int>{23, 23, 1}));
    EXPECT_EQ(InstallHome::read(bin + "/adbtool"), "#!/bin/sh\n# the user's own adbtool\n");
    EXPECT_EQ(fs::read_symlink(bin + "/encanter").string(), home.home() + "/tools/encanter");
    EXPECT_EQ(fs::read_symlink(bin + "/decanter").string(), home.home() + "/q/decanter");
    EXPECT_EQ(fs::read_symlink(bin + "/quilldex").string(), home.home() + "/q/quilldex");
    // A second installation elsewhere moves the links it made.
    home.targets = {"~/r"};
    ASSERT_EQ(home.install(), Outcome::Installed);
    // The program in ~/q still exists, so here a link with a living target is replaced, unlike
    // encanter above: it leads into an earlier installation.
    EXPECT_EQ(fs::read_symlink(bin + "/quilldex").string(), home.home() + "/r/quilldex");
}

TEST(SetupProgram, RefusesToRunAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to see the refusal; the tests run as a user";
    InstallHome home;
    const std::string before = InstallHome::listing(home.home());
    std::string output;
    // This starts the setup program itself instead of home.install(), so that its refusal at start
    // is what is tested.
    int status = runProgram({home.dist() + "/setup"}, output);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("does not run as root"), std::string::npos) << output;
    EXPECT_EQ(InstallHome::listing(home.home()), before);
}

}  // namespace
