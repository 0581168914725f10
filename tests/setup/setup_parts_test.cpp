// The installer's parts on their own: the options, the typed folder, the
// settings merge and the commands sent to the program manager.
#include "progman_groups.h"
#include "settings_merge.h"
#include "setup_options.h"
#include "target_folder.h"

#include "core/message_catalog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Checks the installer's helper functions one at a time, mostly from tables of input and expected
// result. Version numbers, sizes, typed names, merged settings and quoting are compared as plain
// values with no installer running. The tests that need real files build a scratch folder under
// the temporary directory, put the process id in its name so that parallel runs do not meet, and
// remove it at the end. The tutor test instead reads the shipped settings and messages under
// QUILL_SOURCE_DIR. The tests share no state and can run in any order.
TEST(SetupOptions, VersionsAndSpaceAreReadAsTheInstallerCountsThem) {
    struct Case {
        const char* text;
        int version;
    };
    // The result is major times 100 plus a two-digit minor, where a lone minor digit counts as
    // tens: "3.1" gives 310 like "3.10", while "4.05" gives 405. Text without a number gives 0,
    // which compares as older than any real version.
    const Case versions[] = {{"3.1", 310}, {"3.10", 310}, {"3.0", 300}, {"3.11", 311}, {"5", 500},
                             {" 4.05", 405}, {"", 0},      {"x", 0}};
    for (const Case& c : versions) EXPECT_EQ(versionNumber(c.text), c.version) << c.text;
    // The platform is 3.10 on 5.0: 3.1 passes, 3.11 does not.
    EXPECT_GE(platformVersion(), versionNumber("3.1"));
    EXPECT_LT(platformVersion(), versionNumber("3.11"));
    EXPECT_EQ(systemVersion(), versionNumber("5.0"));

    struct Space {
        const char* text;
        std::uint64_t bytes;
    };
    // A bare number counts thousands of bytes and M counts decimal millions, so "1500" is
    // 1,500,000 and "2M" is 2,000,000, not 2 x 1,048,576. A number too large for 64 bits stops at
    // UINT64_MAX; wrapping round could make a huge demand look small enough to fit.
    const Space spaces[] = {{"1500", 1500000},     {"2M", 2000000},  {"0", 0}, {"", 0}, {"2 M", 2000000},
                            {"999999M", 999999000000ull}, {"99999999999999999999999", UINT64_MAX}};
    for (const Space& s : spaces) EXPECT_EQ(bytesNeeded(s.text), s.bytes) << s.text;
}

TEST(SetupOptions, MissingFileOrKeysGiveTheDefaultsAndOnlyACapitalYOffersTheReadme) {
    std::string folder = (fs::temp_directory_path() / ("quill-options-" + std::to_string(::getpid()))).string();
    fs::create_directories(folder);
    SetupOptions none = SetupOptions::read(folder + "/absent.ini");
    EXPECT_FALSE(none.readChance);
    EXPECT_EQ(none.winVersion, "3.0");
    EXPECT_EQ(none.dosVersion, "5.0");
    EXPECT_EQ(none.diskNeeded, "0");
    // The first letter decides and its case matters: "Yes" passes on its Y, "y" does not.
    const std::pair<const char*, bool> chances[] = {{"Y", true}, {"Yes", true}, {"y", false}, {"N", false}};
    for (const auto& [value, offered] : chances) {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // read() opens the file. Opening it again on the next round empties it first.
        std::ofstream(folder + "/setup.ini") << "[options]\nREADCHANCE=" << value << "\n[MISC]\ndiskneeded=7M\n";
        SetupOptions options = SetupOptions::read(folder + "/setup.ini");
        EXPECT_EQ(options.readChance, offered) << value;
        // The value stays as typed here; bytesNeeded() is what turns such text into a number.
        EXPECT_EQ(options.diskNeeded, "7M");
    }
    fs::remove_all(folder);
}

TEST(TargetFolder, TypedNamesBecomeAbsoluteWithTheirCaseKept) {
    // Relative names are resolved against the working directory, which differs from run to run, so
    // the expected values are built from it.
    std::string current = fs::current_path().string();
    struct Case {
        const char* typed;
        std::string target;
    };
    // Take "\t~/a/../B//c\t": the tabs go, "~" becomes /home/Ann, "a/.." cancels out and "//"
    // shrinks to one slash, leaving /home/Ann/B/c. Backslashes count as separators. A tilde is
    // expanded when it stands alone or before a slash, so "~other" is an ordinary relative name.
    // Blank input gives an empty string, not the current folder.
    const Case cases[] = {
        {"  /Tools/QD  ", "/Tools/QD"},
        {"~", "/home/Ann"},
        {"~/Apps/Quillery/", "/home/Ann/Apps/Quillery"},
        {"\t~/a/../B//c\t", "/home/Ann/B/c"},
        {"d\\tools\\qd", current + "/d/tools/qd"},
        {"~other", current + "/~other"},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(normaliseTarget(c.typed, "/home/Ann"), c.target) << c.typed;
}

TEST(TargetFolder, OnlyNamesTheMenuEntriesCarryUnchangedAreTaken) {
    // Spaces, commas, brackets, percent signs and well-formed UTF-8 pass. Refused are the double
    // quote, control characters, bytes that are not UTF-8 such as 0xFF, and the empty name. The
    // bytes C2 85 are well-formed but encode the control character U+0085, so checking single
    // bytes below 0x20 would not be enough.
    const std::pair<std::string, bool> cases[] = {
        {"/home/ann/Quill Tools, 50% (x) [y]", true},
        {"/home/ann/caf\xc3\xa9", true},
        {"/home/ann/say \"hi\"", false},
        {"/home/ann/tab\there", false},
        {"/home/ann/line\nbreak", false},
        {"/home/ann/bad\xff", false},
        {"/home/ann/c1\xc2\x85", false},
        {"", false},
    };
    for (const auto& [name, taken] : cases) EXPECT_EQ(targetNameIsCarried(name), taken) << name;
}

TEST(TargetFolder, AFolderOthersCanWriteOrAnotherKindOfFileIsNotUsed) {
    std::string folder = (fs::temp_directory_path() / ("quill-target-" + std::to_string(::getpid()))).string();
    // Permissions given at creation are cut by the umask, so both folders get their exact modes
    // from chmod afterwards.
    fs::create_directories(folder + "/mine");
    fs::create_directories(folder + "/shared");
    ::chmod((folder + "/mine").c_str(), 0755);
    ::chmod((folder + "/shared").c_str(), 0777);
    std::ofstream(folder + "/file") << "x";
    EXPECT_EQ(inspectTarget(folder + "/mine"), TargetState::Usable);
    EXPECT_EQ(inspectTarget(folder + "/shared"), TargetState::NotOurs);
    EXPECT_EQ(inspectTarget(folder + "/file"), TargetState::NotOurs);
    // Neither "new" nor "deeper" exists, so a missing parent must still read as Missing and not as
    // an error.
    EXPECT_EQ(inspectTarget(folder + "/new/deeper"), TargetState::Missing);
    // Free space of a folder still to be made is that of the nearest one there.
    struct statvfs info {};
    ASSERT_EQ(::statvfs(folder.c_str(), &info), 0);
    std::uint64_t free = freeBytesFor(folder + "/new/deeper");
    // f_bavail is what an ordinary user may still fill, without the blocks reserved for root, and
    // it is counted in units of f_frsize.
    std::uint64_t expected = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    // Other processes may write to the same disk between the two readings, hence the 64 MiB of
    // tolerance.
    EXPECT_NEAR(static_cast<double>(free), static_cast<double>(expected), 64.0 * 1024 * 1024);
    // Inspecting a folder and asking for its free space must leave the disk as it was;
    // makeTarget() is the step that creates, parents included.
    EXPECT_FALSE(fs::exists(folder + "/new"));
    EXPECT_TRUE(makeTarget(folder + "/new/deeper"));
    EXPECT_EQ(inspectTarget(folder + "/new/deeper"), TargetState::Usable);
    fs::remove_all(folder);
}

TEST(SettingsMerge, KeepsEveryUserLineAndAddsOnlyMissingKeys) {
    const std::string shipped = "[main]\nfkey=f12\nxmit=CLIP\npwait=10\n\n[tutor]\nntopics=12\nlearned=NNNNNNNNNNNN\n";
    struct Case {
        const char* what;
        std::string user;
        std::string merged;
    };
    // In the second case [Main] matches [main] and "FKEY = shift,f11" counts as fkey, so xmit and
    // pwait are added after that section's last entry, ahead of its blank line. The absent [tutor]
    // section goes to the end after a blank line. In the CR LF case ntopics lands below learned,
    // although the shipped text has it first: added keys follow the user's own lines.
    const Case cases[] = {
        {"a first file is the shipped one", "", "[main]\nfkey=f12\nxmit=CLIP\npwait=10\n\n[tutor]\nntopics=12\nlearned=NNNNNNNNNNNN\n"},
        {"a changed hot key and a comment stay, the missing keys and section come",
         "; mine\n[Main]\nFKEY = shift,f11\n\n[colors]\ncolor1=RGB(1,2,3)\n",
         "; mine\n[Main]\nFKEY = shift,f11\nxmit=CLIP\npwait=10\n\n[colors]\ncolor1=RGB(1,2,3)\n\n[tutor]\nntopics=12\n"
         "learned=NNNNNNNNNNNN\n"},
        {"a complete file is left byte for byte", shipped, shipped},
        {"CR LF lines stay CR LF, added ones too", "[main]\r\nfkey=alt,f2\r\n[tutor]\r\nlearned=YYY\r\n",
         "[main]\r\nfkey=alt,f2\r\nxmit=CLIP\r\npwait=10\r\n[tutor]\r\nlearned=YYY\r\nntopics=12\r\n"},
        {"an empty value counts as set", "[main]\nfkey=\nxmit=\npwait=\n[tutor]\nntopics=\nlearned=\n",
         "[main]\nfkey=\nxmit=\npwait=\n[tutor]\nntopics=\nlearned=\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(mergeSettings(c.user, shipped), c.merged) << c.what;
}

TEST(ShippedSettings, GiveTheTutorALetterForEveryTip) {
    std::string settings = std::string(QUILL_SOURCE_DIR) + "/data/quilldex.ini";
    if (!fs::exists(settings)) settings = std::string(QUILL_SOURCE_DIR) + "/setup/quilldex.ini";
    // A missing key gives 0 here, which fails the comparison with highest below.
    int topics = GetPrivateProfileInt("tutor", "ntopics", 0, settings.c_str());
    char learned[128] = {};
    GetPrivateProfileString("tutor", "learned", "", learned, sizeof learned, settings.c_str());
    MessageCatalog catalog(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat");
    int highest = 0;
    // Topics are probed by number and the last one found counts, so a gap in the numbering does
    // not end the search.
    for (int topic = 1; topic < 100; ++topic) {
        std::string text;
        if (catalog.fetchText("TUTOR", topic, text) != 'X') highest = topic;
    }
    // Without this, a catalogue in which no topic was found would leave highest at 0 and let
    // almost any ntopics pass.
    ASSERT_GT(highest, 0);
    // Strictly greater, so that a string of ntopics letters still has one at zero-based position
    // highest.
    EXPECT_GT(topics, highest);
    EXPECT_EQ(std::string(learned), std::string(static_cast<std::size_t>(topics), 'N'));
}

TEST(ProgmanGroups, ArgumentsAreQuotedWholeWithTheirQuotesDoubled) {
    EXPECT_EQ(ProgmanGroups::quoted("plain"), "\"plain\"");
    EXPECT_EQ(ProgmanGroups::quoted("a, b (c)"), "\"a, b (c)\"");
    // say "x" becomes "say ""x""": one pair of quotes round the whole and two for each one inside.
    EXPECT_EQ(ProgmanGroups::quoted("say \"x\""), "\"say \"\"x\"\"\"");
}

}  // namespace
