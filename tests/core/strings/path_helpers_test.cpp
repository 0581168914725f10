/*
 * Checks the path helpers by table and against real files. Most cases are pure text: joining a
 * name to the program's folder, making a path full, trimming it and adding the database extension.
 * The tests of the running program and of samePath also use the file system, the latter through a
 * scratch folder that is removed when the test ends.
 */
#include "core/path_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace {

// A relative name goes behind the program's folder, while a name that starts at the root keeps its
// own place. Backslashes become slashes in both, and a program directly under the root must not
// produce a double slash.
TEST(ProgramPath, JoinsTheNameToTheProgramsFolder) {
    struct Case {
        const char* program;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/quillery/quilldex", "msgs.dat", "/opt/quillery/msgs.dat"},
        {"/opt/quillery/quilldex", "help\\apihelp.hlp", "/opt/quillery/help/apihelp.hlp"},
        {"/opt/quillery/quilldex", "/data/x.adb", "/data/x.adb"},
        {"/opt/quillery/quilldex", "\\data\\x.adb", "/data/x.adb"},
        {"/quilldex", "quilldex.ini", "/quilldex.ini"},
    };
    for (const Case& c : cases) EXPECT_EQ(programPathFor(c.program, c.name), c.expected) << c.name;
}

TEST(ProgramPath, UsesTheRunningProgram) {
    const std::string self = programFile();
    ASSERT_FALSE(self.empty());
    // Compares the files themselves, not their names, because /proc/self/exe is a link to the
    // running program.
    EXPECT_TRUE(std::filesystem::equivalent(self, "/proc/self/exe"));
    const std::string beside = programPath("msgs.dat");
    EXPECT_EQ(beside, std::filesystem::path(self).parent_path().string() + "/msgs.dat");
}

// Resolving works on the text: a ".." above the root stays at the root, and repeated slashes
// become one. An empty name gives an empty result, and so does a path that is too long.
TEST(FullPath, ResolvesTheTextAgainstTheCurrentFolder) {
    const std::string here = std::filesystem::current_path().string();
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"/a/b/../c/./d.adb", "/a/c/d.adb"},
        {"/a//b///c", "/a/b/c"},
        {"\\a\\b", "/a/b"},
        {"/..", "/"},
        {"x.adb", here + "/x.adb"},
        {"", ""},
        {"/" + std::string(kMaxPathLength, 'n'), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fullPath(c.name), c.expected) << c.name;
}

TEST(NormalisePath, TrimsAndMakesFullKeepingCase) {
    std::string s = "  /Data/Sub/../Win31.ADB ";
    EXPECT_TRUE(NormalisePath(s));
    EXPECT_EQ(s, "/Data/Win31.ADB");
    // The slash plus kMaxPathLength letters is one character over what is accepted. On that
    // failure the blanks are already trimmed but the rest of the text is kept.
    s = "  /" + std::string(kMaxPathLength, 'n') + " ";
    EXPECT_FALSE(NormalisePath(s));
    EXPECT_EQ(s, "/" + std::string(kMaxPathLength, 'n'));
}

// A name without an extension gets ".adb"; one that has an extension must have that one, in any
// case. Only the last part of the path counts, so the dot in "/home/me.d/win31" is no extension,
// but the final dot in "win31." is.
TEST(HasDatabaseExtension, AddsOrChecksTheExtension) {
    struct Case {
        const char* name;
        bool accepted;
        const char* after;
    };
    const Case cases[] = {
        {" win31 ", true, "win31.adb"},
        {"my.db.adb", true, "my.db.adb"},
        {"WIN31.ADB", true, "WIN31.ADB"},
        {"Win31.Adb", true, "Win31.Adb"},
        {"WIN31.TXT", false, "WIN31.TXT"},
        {"win31.adbx", false, "win31.adbx"},
        {"/home/me.d/win31", true, "/home/me.d/win31.adb"},
        {"/home/me.d/win31.", false, "/home/me.d/win31."},
        {"   ", false, ""},
        {"/data/", false, "/data/"},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, since the call changes its argument.
        std::string name = c.name;
        EXPECT_EQ(hasDatabaseExtension(name), c.accepted) << c.name;
        EXPECT_EQ(name, c.after) << c.name;
    }
}

// A scratch folder, removed at the end.
class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-path-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Folder() {
        std::error_code ignored;
        // The error code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(SamePath, IsTheSameFileOrTheSamePathIgnoringCase) {
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string a = folder.path() + "/win31.adb";
    const std::string other = folder.path() + "/other.adb";
    std::ofstream(a) << "x";
    std::ofstream(other) << "y";
    // Gives the same file a second name that text comparison alone could not match.
    std::filesystem::create_symlink(a, folder.path() + "/link.adb");

    EXPECT_TRUE(samePath(a, a));
    // There is no folder "sub", so this match has to come from resolving the text of the path.
    EXPECT_TRUE(samePath(a, folder.path() + "/./sub/../win31.adb"));
    EXPECT_TRUE(samePath(a, folder.path() + "/link.adb"));
    EXPECT_TRUE(samePath(a, folder.path() + "/WIN31.ADB"));
    // Neither file exists, so only the comparison of the names, ignoring case, can make them
    // equal.
    EXPECT_TRUE(samePath("/no/such/File.adb", "/NO/such/file.ADB"));
    EXPECT_FALSE(samePath(a, other));
    EXPECT_FALSE(samePath("/no/such/a.adb", "/no/such/b.adb"));
    // Names too long for a full path of their own are still compared.
    const std::string deep = "/no/such/" + std::string(300, 'd') + "/x.adb";
    EXPECT_TRUE(samePath(deep, deep));
    // The two differ in the last character only, so a comparison that cut long names short would
    // wrongly call them equal.
    EXPECT_FALSE(samePath(deep, deep + "x"));
}

}  // namespace
