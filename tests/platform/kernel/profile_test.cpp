/*
 * Checks the calls that read and write "key=value" text in sections by putting small files into a
 * temporary folder, making the calls and comparing both the results and the exact bytes left on
 * disk. Two helpers wrap the string read, one for a single value and one for a list of names. Each
 * test has a TempFolder of its own, which must outlive the calls because it also decides where the
 * Windows directory is. Where several writers or a possible hang are involved, child processes
 * make the calls and report through their exit status.
 */
#include "platform/kernel/kernel.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Reads one value and checks that the returned count is the length of the text without its NUL,
// also when the text was cut. The buffer starts full of X, so the terminator has to come from the
// call itself; size must be at least 1.
std::string readValue(const char* section, const char* key, const char* def, const std::string& file, int size = 300) {
    std::vector<char> buffer(static_cast<std::size_t>(size), 'X');
    int n = GetPrivateProfileString(section, key, def, buffer.data(), size, file.c_str());
    std::string value(buffer.data());
    EXPECT_EQ(n, static_cast<int>(value.size()));
    return value;
}

// A NUL-separated list as the calls return it.
std::vector<std::string> readList(const char* section, const std::string& file, int size, int* result) {
    std::vector<char> buffer(static_cast<std::size_t>(size), 'X');
    *result = GetPrivateProfileString(section, nullptr, "ignored", buffer.data(), size, file.c_str());
    std::vector<std::string> names;
    // With "Win3.1", NUL, "MFC", NUL, NUL the pointer moves by 7, then by 4, and stands on the
    // empty name that ends the list. Without that second NUL the loop would run on into the X
    // fill.
    for (const char* p = buffer.data(); *p; p += std::string(p).size() + 1) names.emplace_back(p);
    return names;
}

TEST(Profile, ReadsValuesDefaultsAndCutsToTheBuffer) {
    TempFolder dir;
    std::string ini = dir.file("quilldex.ini");
    TempFolder::write(ini, "[main]\r\nadb=C:\\db\\win31.adb\r\ntitle=\r\n[Tutor]\r\nntopics= -12x\r\n");
    EXPECT_EQ(readValue("MAIN", "ADB", "none", ini), "C:\\db\\win31.adb");
    EXPECT_EQ(readValue("main", "title", "def", ini), "");  // present but empty: not the default
    EXPECT_EQ(readValue("main", "winhelp", "def", ini), "def");
    // A null default counts as an empty one.
    EXPECT_EQ(readValue("other", "adb", nullptr, ini), "");
    EXPECT_EQ(readValue("main", "adb", "", dir.file("missing.ini")), "");
    // Five bytes hold four characters and the NUL, so the value is cut to four; a default that is
    // too long is cut the same way.
    EXPECT_EQ(readValue("main", "adb", "", ini, 5), "C:\\d");
    EXPECT_EQ(readValue("main", "nothing", "longdefault", ini, 5), "long");
    // Room for the NUL alone: the count is 0 and the X must be overwritten.
    char one[1] = {'X'};
    EXPECT_EQ(GetPrivateProfileString("main", "adb", "", one, 1, ini.c_str()), 0);
    EXPECT_EQ(one[0], '\0');
}

TEST(Profile, ReadsIntegers) {
    TempFolder dir;
    std::string ini = dir.file("t.ini");
    TempFolder::write(ini, "[t]\na=250\nb= -5\nc=+7px\nd=abc\ne=\nf=99999\ng=-1\n");
    // Blanks and a sign before the digits are accepted and reading stops at the first other
    // character, so "+7px" is 7 and "abc" is 0. The default 42 is returned for an absent key and
    // for an empty value alike, while 99999 is held at 32767.
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"a", 250}, {"b", -5}, {"c", 7}, {"d", 0}, {"e", 42}, {"f", 32767}, {"g", -1}, {"absent", 42}};
    for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileInt("T", c.key, 42, ini.c_str()), c.expected) << c.key;
}

TEST(Profile, EnumeratesKeysAndSections) {
    TempFolder dir;
    std::string ini = dir.file("e.ini");
    // The second [Details] differs from the first only in case, so it must add neither another
    // section name nor another key to the lists.
    TempFolder::write(ini, "[details]\nWin3.1=api.hlp\nMFC=mfc.hlp\n[main]\nfkey=F12\n[Details]\nwin3.1=other\n");
    int n = 0;
    EXPECT_EQ(readList("DETAILS", ini, 100, &n), (std::vector<std::string>{"Win3.1", "MFC"}));
    EXPECT_EQ(n, 11);  // "Win3.1\0MFC\0", the final NUL not counted
    EXPECT_EQ(readList(nullptr, ini, 100, &n), (std::vector<std::string>{"details", "main"}));
    // The helper passes "ignored" as the default, yet the list is empty: the default plays no part
    // when names are listed.
    EXPECT_TRUE(readList("absent", ini, 100, &n).empty());
    EXPECT_EQ(n, 0);
    // Too small: cut, two NULs at the end, size - 2.
    EXPECT_EQ(readList("details", ini, 10, &n), (std::vector<std::string>{"Win3.1", "M"}));
    // Six letters, their NUL and the M of "MFC" make the eight.
    EXPECT_EQ(n, 8);
}

TEST(Profile, FirstWriteCreatesTheFileAndLaterWritesKeepEverythingElse) {
    TempFolder dir;
    std::string ini = dir.file("quilldex.ini");
    ASSERT_TRUE(WritePrivateProfileString("main", "fkey", "F12", ini.c_str()));
    EXPECT_EQ(TempFolder::read(ini), "[main]\nfkey=F12\n");

    TempFolder::write(ini, "; keep me\r\n[Main]\r\nFKey=F1\r\n  ; and me\r\ntitle=Notepad\r\n\r\n[colors]\r\ncolor1=RGB(0,0,0)\r\n");
    ASSERT_TRUE(WritePrivateProfileString("main", "fkey", "F10,CTRL", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("main", "xmit", "POST", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("tutor", "learned", "NNY", ini.c_str()));
    // Comments, blank lines, order and the spelling "FKey" survive, while CRLF line ends become
    // plain newlines. A new key goes after the last line with text in its section, ahead of the
    // blank line, and a new section goes to the end with a blank line before it.
    EXPECT_EQ(TempFolder::read(ini),
              "; keep me\n[Main]\nFKey=F10,CTRL\n  ; and me\ntitle=Notepad\nxmit=POST\n\n[colors]\ncolor1=RGB(0,0,0)\n"
              "\n[tutor]\nlearned=NNY\n");
    EXPECT_EQ(readValue("main", "FKEY", "", ini), "F10,CTRL");
}

TEST(Profile, ARewriteReplacesTheFileWholeInsteadOfChangingItInPlace) {
    TempFolder dir;
    std::string ini = dir.file("a.ini");
    TempFolder::write(ini, "[a]\nx=1\n");
    // A reader that opened the file before the write still sees the old text
    // whole: the new text arrived as a new file, never half-written.
    HFILE reader = _lopen(ini.c_str(), OF_READ);
    ASSERT_NE(reader, HFILE_ERROR);
    ASSERT_TRUE(WritePrivateProfileString("a", "x", "2", ini.c_str()));
    char old[32] = {};
    // The count leaves the last byte of the buffer zero, so the text can be compared as a C
    // string. Four bytes for "[a]" and four for "x=1", newlines included, make 8.
    EXPECT_EQ(_lread(reader, old, sizeof old - 1), 8);
    EXPECT_STREQ(old, "[a]\nx=1\n");
    _lclose(reader);
    EXPECT_EQ(TempFolder::read(ini), "[a]\nx=2\n");
}

TEST(Profile, NullValueDeletesAKeyAndNullKeyASection) {
    TempFolder dir;
    std::string ini = dir.file("d.ini");
    TempFolder::write(ini, "[a]\nx=1\ny=2\n[b]\nz=3\n");
    EXPECT_TRUE(WritePrivateProfileString("A", "X", nullptr, ini.c_str()));
    // Deleting a key that does not exist is a success too.
    EXPECT_TRUE(WritePrivateProfileString("a", "gone", nullptr, ini.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, ini.c_str()));
    EXPECT_EQ(TempFolder::read(ini), "[a]\ny=2\n");
    // Deleting from a file that is not there succeeds and makes no file.
    std::string none = dir.file("none.ini");
    EXPECT_TRUE(WritePrivateProfileString("a", "x", nullptr, none.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, none.c_str()));
    EXPECT_NE(access(none.c_str(), F_OK), 0);
}

TEST(Profile, RefusesTextThatWouldAddLines) {
    TempFolder dir;
    std::string ini = dir.file("r.ini");
    const std::string before = "[main]\ntitle=Notepad\n";
    TempFolder::write(ini, before);
    // Each row must be refused. A line break in any part, or a bracket, "=" or ";" in the key,
    // would make the text read back as something other than one key with one value. A key of
    // blanks and a null section with a key name nothing that could be found again. The last row
    // shows that a section name is checked even when the call would only delete.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"main", "title", "x\n[main]\nadb=evil"},
        {"main", "title", "x\rfkey=F1"},
        {"main", "ti\ntle", "x"},
        {"ma\r\nin", "title", "x"},
        {"main]\n[x", "title", "x"},
        {"main", "a=b", "x"},
        {"main", "[sec]", "x"},
        {"main", ";comment", "x"},
        {"main", "  ", "x"},
        {nullptr, "title", "x"},
        {"main\n", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, ini.c_str()))
            << (c.section ? c.section : "(null)") << " / " << (c.key ? c.key : "(null)");
    }
    // One comparison after the loop is enough, since any row that got through would have changed
    // the text.
    EXPECT_EQ(TempFolder::read(ini), before);
    EXPECT_FALSE(WritePrivateProfileString("main", "title", "x", nullptr));
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, ini.c_str()));  // a flush: nothing to do
    EXPECT_EQ(TempFolder::read(ini), before);
}

TEST(Profile, RewriteFollowsASymbolicLinkAndKeepsPermissions) {
    TempFolder dir;
    std::string real = dir.file("real.ini");
    std::string link = dir.file("link.ini");
    TempFolder::write(real, "[a]\nx=1\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // The link's target is relative, so it has to be resolved from the folder the link is in, not
    // from the working directory.
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("a", "x", "2", link.c_str()));
    struct stat st{};
    // lstat looks at the link itself; a rewrite that replaced the name it was given would have
    // left a regular file here.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(TempFolder::read(real), "[a]\nx=2\n");
    // No temporary file is left behind.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2);  // real.ini and link.ini
}

TEST(Profile, RewriteByTheSuperuserKeepsTheOwner) {
    // Only root can give a file to another user, so the case cannot be set up otherwise.
    if (geteuid() != 0) GTEST_SKIP() << "needs to run as root";
    TempFolder dir;
    std::string ini = dir.file("owned.ini");
    TempFolder::write(ini, "[a]\nx=1\n");
    // The rewrite makes a new file, which would belong to root unless the old owner and group are
    // carried over. The two numbers need no matching account.
    ASSERT_EQ(chown(ini.c_str(), 4321, 4322), 0);
    ASSERT_TRUE(WritePrivateProfileString("a", "x", "2", ini.c_str()));
    struct stat st{};
    ASSERT_EQ(stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
}

// Each write reads the whole file and puts a whole new one in its place. Without a lock around
// both halves, a writer could put back text that lacks a key another process has just added. Four
// processes with 25 keys each must leave all 100.
TEST(Profile, TwoWritersAtOnceLoseNothing) {
    TempFolder dir;
    std::string ini = dir.file("shared.ini");
    constexpr int kWriters = 4;
    constexpr int kKeys = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
                // The call stands before "&& ok" so that the remaining keys are still written
                // after a failure.
                ok = WritePrivateProfileString("shared", key.c_str(), "1", ini.c_str()) && ok;
            }
            // The child must stop here: going on, it would fork writers of its own and run the
            // parent's checks. _exit also skips the exit handlers and buffered output copied from
            // the parent.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k) {
            std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
            EXPECT_EQ(GetPrivateProfileInt("shared", key.c_str(), 0, ini.c_str()), 1) << key;
        }
}

TEST(Profile, PlatformProfileLivesInTheWindowsDirectory) {
    TempFolder dir;
    char windows[260] = {};
    UINT n = GetWindowsDirectory(windows, sizeof windows);
    EXPECT_EQ(std::string(windows), dir.windowsDirectory());
    EXPECT_EQ(n, dir.windowsDirectory().size());
    char tiny[4];
    // When the buffer is too small the result is the size needed, NUL included, one more than the
    // length returned on success.
    EXPECT_EQ(GetWindowsDirectory(tiny, sizeof tiny), dir.windowsDirectory().size() + 1);

    char value[300];
    EXPECT_EQ(GetProfileString("Windows Help", "M_WindowPosition", "", value, 300), 0);
    ASSERT_TRUE(WriteProfileString("Windows Help", "M_WindowPosition", "[0,0,428,481,0]"));
    EXPECT_EQ(TempFolder::read(dir.windowsDirectory() + "/win.ini"), "[Windows Help]\nM_WindowPosition=[0,0,428,481,0]\n");
    GetProfileString("windows help", "m_windowposition", "", value, 300);
    EXPECT_STREQ(value, "[0,0,428,481,0]");
    // Written back empty at the end, as the help position is.
    ASSERT_TRUE(WriteProfileString("Windows Help", "M_WindowPosition", ""));
    // The key is present with an empty value, so the count is 0 and not the 5 of "unset".
    EXPECT_EQ(GetProfileString("Windows Help", "M_WindowPosition", "unset", value, 300), 0);
    // A private file named without a folder is the Windows directory's too.
    ASSERT_TRUE(WritePrivateProfileString("Settings", "Startup", "Autostart", "progman.ini"));
    EXPECT_EQ(TempFolder::read(dir.windowsDirectory() + "/progman.ini"), "[Settings]\nStartup=Autostart\n");
    // The backslash before the file name is taken as a path separator.
    EXPECT_EQ(readValue("settings", "startup", "StartUp", dir.windowsDirectory() + "\\progman.ini"), "Autostart");
}

TEST(Profile, WindowsDirectoryDefaultsUnderTheHomeFolder) {
    TempFolder dir;
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", dir.path().c_str(), 1);
    // Unset, empty and relative values all have to fall back to .config under HOME.
    for (const char* config : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        if (config)
            setenv("XDG_CONFIG_HOME", config, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(platform::windowsDirectory(), dir.path() + "/.config/quillery") << (config ? config : "(unset)");
    }
    // The first write creates the missing folders; the Windows directory must be open to its owner
    // alone.
    ASSERT_TRUE(WriteProfileString("s", "k", "v"));
    struct stat st{};
    ASSERT_EQ(stat((dir.path() + "/.config/quillery").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace

TEST(Profile, AFifoInAProfilesPlaceReadsAsEmptyAndIsNotWritten) {
    TempFolder dir;
    std::string ini = dir.path() + "/fifo.ini";
    ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
    // In a child, so that a read waiting for a writer that never comes fails
    // the test instead of hanging it.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // If a call blocks on the FIFO, SIGALRM ends the child after five seconds, and the parent
        // tells this from a wrong result by WIFSIGNALED.
        alarm(5);
        char buffer[16] = {};
        // Both reads return their defaults, 3 being the length of "F12". Setting and deleting a
        // key must both fail, since a rewrite would put a regular file where the FIFO is.
        bool ok = GetPrivateProfileString("main", "fkey", "F12", buffer, sizeof buffer, ini.c_str()) == 3 &&
                  std::string(buffer) == "F12" && GetPrivateProfileInt("main", "xmit", 7, ini.c_str()) == 7 &&
                  !WritePrivateProfileString("main", "fkey", "F11", ini.c_str()) &&
                  !WritePrivateProfileString("main", "fkey", nullptr, ini.c_str());
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "the read waited on the FIFO" : "a value was read or written");
    struct stat st{};
    ASSERT_EQ(lstat(ini.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left as it was";
}
