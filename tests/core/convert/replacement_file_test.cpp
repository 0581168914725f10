#include "core/replacement_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/quill-rf-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~Folder() {
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path_);
    }
    std::string at(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(path_), {})); }

private:
    std::string path_;
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(ReplacementFile, OldFileStaysUntilCommitThenIsReplacedKeepingItsMode) {
    Folder folder;
    std::string target = folder.at("win31.adb");
    write(target, "old");
    ::chmod(target.c_str(), 0640);
    {
        ReplacementFile replacement(target);
        ASSERT_TRUE(replacement.create());
        ASSERT_TRUE(replacement.writeAll("new bytes", 9));
        EXPECT_EQ(contents(target), "old");
        EXPECT_EQ(folder.entries(), 1u);
        ASSERT_TRUE(replacement.commit());
    }
    EXPECT_EQ(contents(target), "new bytes");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.entries(), 1u);
}

TEST(ReplacementFile, WithoutCommitNothingChangesAndNothingIsLeft) {
    Folder folder;
    std::string target = folder.at("win31.adb");
    write(target, "old");
    {
        ReplacementFile replacement(target);
        ASSERT_TRUE(replacement.create());
        ASSERT_TRUE(replacement.writeAll("half", 4));
    }
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(folder.entries(), 1u);
}

TEST(ReplacementFile, WritePathOpensTheNewFileAndCommitCreatesAMissingTarget) {
    Folder folder;
    std::string target = folder.at("fresh.txt");
    ReplacementFile replacement(target);
    ASSERT_TRUE(replacement.create());
    write(replacement.writePath(), "through the name");
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(replacement.commit());
    EXPECT_EQ(contents(target), "through the name");
    EXPECT_FALSE(replacement.commit());
}

TEST(ReplacementFile, ALinkedTargetIsReplacedWhereItLies) {
    Folder folder;
    fs::create_directory(folder.at("real"));
    write(folder.at("real/api.adb"), "old");
    fs::create_symlink("real/api.adb", folder.at("api.adb"));
    ReplacementFile replacement(folder.at("api.adb"));
    ASSERT_TRUE(replacement.create());
    ASSERT_TRUE(replacement.writeAll("new", 3));
    ASSERT_TRUE(replacement.commit());
    EXPECT_TRUE(fs::is_symlink(folder.at("api.adb")));
    EXPECT_EQ(contents(folder.at("real/api.adb")), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.at("real")), {}), 1);
}

TEST(ReplacementFile, FolderThatCannotTakeTheFileIsRefused) {
    Folder folder;
    ReplacementFile missing(folder.at("no/such/folder/x.adb"));
    EXPECT_FALSE(missing.create());
    EXPECT_FALSE(missing.commit());
    if (::geteuid() != 0) {  // root writes anywhere
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
        ReplacementFile locked(folder.at("x.adb"));
        EXPECT_FALSE(locked.create());
    }
}

}  // namespace
