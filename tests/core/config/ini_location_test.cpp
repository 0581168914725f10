#include "core/ini_location.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs the lookup in a child process as an ordinary user (root may write
// anywhere), with the per-user folder under the scratch folder. Gives the
// path found, or "(failed)".
std::string lookUpAsUser(const TempFolder& folder, const std::string& programFolder) {
    int fds[2];
    if (pipe(fds) != 0) return "(failed)";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        alarm(10);  // a lookup that waits for ever fails instead of hanging the test
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
        }
        setenv("XDG_CONFIG_HOME", folder.file("user/config").c_str(), 1);
        const std::string found = settingsFileIn(programFolder);
        if (write(fds[1], found.data(), found.size()) != static_cast<ssize_t>(found.size())) _exit(4);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "(failed)";
}

class IniLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reachable by the ordinary user the lookup runs as.
        chmod(folder.path().c_str(), 0777);
        mkdir(folder.file("user").c_str(), 0777);
        // mkdir modes are cut by the umask, so chmod sets the wanted bits outright.
        chmod(folder.file("user").c_str(), 0777);
        mkdir(folder.file("program").c_str(), 0755);
        program = folder.file("program");
    }
    TempFolder folder;
    std::string program;
    std::string perUser() const { return folder.file("user/config/quillery/quilldex.ini"); }
};

TEST_F(IniLocationTest, WritableProgramFolderKeepsTheFileBesideTheProgram) {
    chmod(program.c_str(), 0777);
    EXPECT_EQ(lookUpAsUser(folder, program), program + "/quilldex.ini");
    // A closing slash on the folder must not double in the result.
    EXPECT_EQ(lookUpAsUser(folder, program + "/"), program + "/quilldex.ini");
    folder.write("program/quilldex.ini", "[main]\nfkey=F3\n");
    chmod(folder.file("program/quilldex.ini").c_str(), 0666);
    EXPECT_EQ(lookUpAsUser(folder, program), program + "/quilldex.ini");
}

TEST_F(IniLocationTest, ReadOnlyInstallationUsesThePerUserFolder) {
    // Nothing installed: the per-user file, not made until it is written.
    EXPECT_EQ(lookUpAsUser(folder, program), perUser());
    struct stat st {};
    EXPECT_NE(stat(perUser().c_str(), &st), 0);
}

TEST_F(IniLocationTest, InstalledSettingsAreCopiedOnceToTheUser) {
    folder.write("program/quilldex.ini", "[main]\nfkey=F3\n");
    chmod(folder.file("program/quilldex.ini").c_str(), 0444);
    EXPECT_EQ(lookUpAsUser(folder, program), perUser());
    EXPECT_EQ(contents(perUser()), "[main]\nfkey=F3\n");
    struct stat st {};
    ASSERT_EQ(stat(perUser().c_str(), &st), 0);
    // The copy gets its own mode, not the 0444 of the installed file, so its owner can change it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The user's own file stands from then on.
    folder.write("program/quilldex.ini", "[main]\nfkey=F4\n");
    EXPECT_EQ(lookUpAsUser(folder, program), perUser());
    EXPECT_EQ(contents(perUser()), "[main]\nfkey=F3\n");
}

TEST_F(IniLocationTest, WritableFolderWithReadOnlyFileUsesThePerUserCopy) {
    chmod(program.c_str(), 0777);
    folder.write("program/quilldex.ini", "[main]\nfkey=F6\n");
    chmod(folder.file("program/quilldex.ini").c_str(), 0444);
    // A writable folder is not enough: a file in it that the user cannot write also sends the
    // lookup elsewhere.
    EXPECT_EQ(lookUpAsUser(folder, program), perUser());
    EXPECT_EQ(contents(perUser()), "[main]\nfkey=F6\n");
}

TEST_F(IniLocationTest, AFifoInPlaceOfTheInstalledFileIsNotWaitedOn) {
    ASSERT_EQ(mkfifo(folder.file("program/quilldex.ini").c_str(), 0444), 0);
    // Nothing can be copied from it; the installed name is still the one read.
    EXPECT_EQ(lookUpAsUser(folder, program), program + "/quilldex.ini");
    struct stat st {};
    EXPECT_NE(stat(perUser().c_str(), &st), 0);
}

}  // namespace
