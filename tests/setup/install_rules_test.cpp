// The other ways the system is installed: cmake --install into a prefix, whose
// programs then find their files beside themselves, and the Debian package.
#include "install_home.h"

#include "file_table.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The name goes into the shell command unquoted, so pass a plain program name. `command -v` is
// built into the shell, hence the run through sh; it exits 0 when the name resolves.
bool onPath(const std::string& program) {
    std::string output;
    return runProgram({"sh", "-c", "command -v " + program}, output) == 0;
}

TEST(CmakeInstall, APrefixHoldsTheFilesTogetherAndItsProgramsFindThem) {
    InstallHome home;
    const std::string prefix = home.root() + "/prefix";
    std::string output;
    ASSERT_EQ(runProgram({QUILL_CMAKE, "--install", QUILL_BUILD_DIR, "--prefix", prefix}, output), 0) << output;

    const std::string lib = prefix + "/lib/quillery";
    for (const char* name : {"encanter", "decanter", "adbtool", "msgs.dat", "win31.adb", "quilldex.ini", "readme.txt",
                             "quilldex", "quillhelp", "quill-lsp", "libquillkernel.so", "libquillplatform.so", "apihelp.hlp", "quillhelp.hlp"})
        EXPECT_TRUE(fs::is_regular_file(lib + "/" + name)) << name;
    for (const InstallFile& file : installFiles()) {
        if (!fs::exists(lib + "/" + file.name)) continue;
        struct stat info {};
        ::stat((lib + "/" + file.name).c_str(), &info);
        EXPECT_EQ(info.st_mode & 0777, file.kind == FileKind::Program ? 0755u : 0644u) << file.name;
        if (file.shellLink) {
            EXPECT_EQ(fs::read_symlink(prefix + "/bin/" + file.name).string(), std::string("../lib/quillery/") + file.name);
        }
    }
    EXPECT_TRUE(fs::exists(prefix + "/share/applications/quillery.desktop"));
    EXPECT_TRUE(fs::exists(prefix + "/share/icons/hicolor/scalable/apps/quillery.svg"));
    std::string verdict;
    EXPECT_EQ(runProgram({"desktop-file-validate", prefix + "/share/applications/quillery.desktop"}, verdict), 0)
        << verdict;

    // Run through its link in bin/, encanter finds the catalogue beside its
    // real file and makes a database from a text export ...
    const std::string work = home.root() + "/work";
    fs::create_directories(work);
    fs::copy_file(std::string(QUILL_SOURCE_DIR) + "/data/sample.txt", work + "/mine.txt");
    ASSERT_EQ(runProgram({prefix + "/bin/encanter", work + "/mine.adb"}, output), 0) << output;
    EXPECT_NE(output.find("The database has been made from the text file."), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(work + "/mine.adb"));
    // ... and adbtool reads the installed database.
    ASSERT_EQ(runProgram({prefix + "/bin/adbtool", "keys", lib + "/win31.adb"}, output), 0) << output;
    EXPECT_NE(output.find("\nGetDC\n"), std::string::npos);
    // The language server runs through its link, with its manual page beside.
    ASSERT_EQ(runProgram({prefix + "/bin/quill-lsp", "--version"}, output), 0) << output;
    EXPECT_EQ(output.rfind("quill-lsp (Quillery) ", 0), 0u) << output;
    EXPECT_TRUE(fs::exists(prefix + "/share/man/man1/quill-lsp.1.gz"));
    // The main program, run through its link on a display nobody sees, finds
    // the installed database and catalogue, says so and ends.
    {
        const char* before = std::getenv("QUILLERY_DISPLAY");
        const std::string kept = before ? before : "";
        ::setenv("QUILLERY_DISPLAY", "headless", 1);
        EXPECT_EQ(runProgram({prefix + "/bin/quilldex"}, output), 1) << output;
        if (before) ::setenv("QUILLERY_DISPLAY", kept.c_str(), 1); else ::unsetenv("QUILLERY_DISPLAY");
        EXPECT_NE(output.find("database " + lib + "/win31.adb ("), std::string::npos) << output;
        EXPECT_EQ(output.find("(0 entries)"), std::string::npos) << output;
        EXPECT_NE(output.find("messages " + lib + "/msgs.dat ("), std::string::npos) << output;
        EXPECT_EQ(output.find("(0 modules)"), std::string::npos) << output;
    }

    // Where the C library's pages are installed, its database lies beside
    // win31.adb; installing again puts neither over what the user has made
    // of them.
    bool libc = false;
    for (const InstallFile& file : installFiles()) libc = libc || std::string(file.name) == "libc.adb";
    if (fs::exists("/usr/share/man/man3/printf.3.gz")) {
        EXPECT_TRUE(libc) << "the file table ships libc.adb";
    }
    if (libc) {
        ASSERT_EQ(runProgram({prefix + "/bin/adbtool", "keys", lib + "/libc.adb"}, output), 0) << output;
        EXPECT_NE(output.find("\nprintf\n"), std::string::npos);
    }
    for (const char* database : {"win31.adb", "libc.adb"}) {
        if (!fs::exists(lib + "/" + database)) continue;
        std::ofstream(lib + "/" + database, std::ios::app) << "the user's own records";
        const auto edited = fs::file_size(lib + "/" + database);
        ASSERT_EQ(runProgram({QUILL_CMAKE, "--install", QUILL_BUILD_DIR, "--prefix", prefix}, output), 0) << output;
        EXPECT_EQ(fs::file_size(lib + "/" + database), edited) << database << " was installed over";
    }
}

TEST(DebianPackage, HoldsTheSameTreeAndLintianFindsNoError) {
    if (!onPath("dpkg-deb") || !onPath("lintian"))
        GTEST_SKIP() << "dpkg-deb or lintian is missing (scripts/install-deps.sh installs them)";
    InstallHome home;
    const std::string out = home.root() + "/deb";
    std::string output;
    ASSERT_EQ(runProgram({QUILL_CPACK, "-G", "DEB", "--config", std::string(QUILL_BUILD_DIR) + "/CPackConfig.cmake",
                          "-B", out},
                         output),
              0)
        << output;
    std::string deb;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    ASSERT_FALSE(deb.empty()) << output;
    EXPECT_EQ(fs::path(deb).filename().string().rfind("quillery_", 0), 0u);

    ASSERT_EQ(runProgram({"dpkg-deb", "-c", deb}, output), 0) << output;
    for (const char* path : {"./usr/lib/quillery/encanter", "./usr/lib/quillery/msgs.dat", "./usr/lib/quillery/win31.adb",
                             "./usr/share/applications/quillery.desktop", "./usr/share/doc/quillery/copyright"})
        EXPECT_NE(output.find(path), std::string::npos) << path << "\n" << output;
    EXPECT_NE(output.find("./usr/bin/adbtool -> ../lib/quillery/adbtool"), std::string::npos) << output;
    EXPECT_NE(output.find("./usr/bin/quill-lsp -> ../lib/quillery/quill-lsp"), std::string::npos) << output;
    EXPECT_NE(output.find("./usr/share/man/man1/quill-lsp.1.gz"), std::string::npos) << output;

    // No error and no warning, however pedantic; every binary bound at start.
    runProgram({"lintian", "--pedantic", "-I", "--tag-display-limit", "0", deb}, output);
    std::string errors;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // hardening-no-fortify-functions is not asked for: it also names a
        // program whose every call the compiler could check in advance.
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0 || line.find("hardening-no-bindnow") != std::string::npos)
            errors += line + "\n";
        at = end == std::string::npos ? output.size() : end + 1;
    }
    EXPECT_EQ(errors, "");
}

}  // namespace
