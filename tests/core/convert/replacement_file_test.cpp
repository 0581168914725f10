/*
 * Checks that a target file changes only when a commit succeeds, and that a failed or abandoned
 * replacement leaves the folder as it was. The calls run in a fixed order: create() prepares the
 * new file, lockTarget() may hold the target, writeAll() or a stream on writePath() fills the new
 * file, and commit() puts it under the target's name. The tests let the object go out of scope
 * where its clean-up matters, then judge by the disk: contents, mode bits and number of directory
 * entries. Temporary folders keep the cases apart.
 */
#include "core/replacement_file.h"
#include "core/file_lock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Folder {
public:
    Folder() {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/quill-rf-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~Folder() {
        // One test takes the write permission off the folder; without it back, remove_all could
        // not unlink what lies inside.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path_);
    }
    std::string at(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }
    // Counts names beginning with a dot too, since directory_iterator skips only "." and "..", so
    // a leftover hidden file shows up. It does not descend: a subfolder counts as one.
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(path_), {})); }

private:
    std::string path_;
};

// A file that cannot be opened gives an empty string, the same as an empty file, so tests that
// care about absence ask fs::exists.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The stream is a temporary and closes at the end of the statement, so the bytes can be read back
// as soon as this returns.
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
        // The new bytes are written by now, yet the folder lists the target alone: uncommitted
        // data has no name here.
        EXPECT_EQ(folder.entries(), 1u);
        ASSERT_TRUE(replacement.commit());
    }
    EXPECT_EQ(contents(target), "new bytes");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits, so 0100640 becomes 0640 and can be compared with what
    // chmod set.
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
    // A commit uses up the prepared file; a second one has nothing to put in place and reports
    // failure.
    EXPECT_FALSE(replacement.commit());
}

TEST(ReplacementFile, ALinkedTargetIsReplacedWhereItLies) {
    Folder folder;
    fs::create_directory(folder.at("real"));
    write(folder.at("real/api.adb"), "old");
    // The link text is relative and is resolved from the link's own folder, so it leads to
    // real/api.adb below the temporary folder.
    fs::create_symlink("real/api.adb", folder.at("api.adb"));
    ReplacementFile replacement(folder.at("api.adb"));
    ASSERT_TRUE(replacement.create());
    ASSERT_TRUE(replacement.writeAll("new", 3));
    ASSERT_TRUE(replacement.commit());
    // Renaming over the name as given would have turned the link into a regular file and left
    // real/api.adb old.
    EXPECT_TRUE(fs::is_symlink(folder.at("api.adb")));
    EXPECT_EQ(contents(folder.at("real/api.adb")), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.at("real")), {}), 1);
}

TEST(ReplacementFile, FolderThatCannotTakeTheFileIsRefused) {
    Folder folder;
    ReplacementFile missing(folder.at("no/such/folder/x.adb"));
    EXPECT_FALSE(missing.create());
    // A commit after a failed create() must fail too, not end the program.
    EXPECT_FALSE(missing.commit());
    if (::geteuid() != 0) {  // root writes anywhere
        // Read and search rights remain, so the target can be looked up but no new name can be
        // made in the folder.
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
        ReplacementFile locked(folder.at("x.adb"));
        EXPECT_FALSE(locked.create());
    }
}

// Only a regular file (or a link to one) is replaced: anything else is
// refused with what it is, and nothing is made beside it.
TEST(ReplacementFile, WhatIsNoRegularFileIsRefusedAndNothingIsMade) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* problem;
    } cases[] = {
        {"folder", [](const std::string& at) { fs::create_directory(at); }, "is a folder"},
        {"FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "is a FIFO"},
        {"link to a device", [](const std::string& at) { fs::create_symlink("/dev/null", at); }, "is a device"},
        {"link to a folder", [](const std::string& at) { fs::create_symlink("/tmp", at); }, "is a folder"},
        {"socket",
         [](const std::string& at) {
             // bind() makes the socket's name on disk and close() does not remove it, so the
             // target is still a socket when create() looks at it.
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", at.c_str());
             ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(s);
         },
         "is a socket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so the single entry counted at the end is the one make()
        // put there.
        Folder folder;
        const std::string target = folder.at("x.adb");
        c.make(target);
        ReplacementFile replacement(target);
        EXPECT_FALSE(replacement.create());
        EXPECT_TRUE(replacement.targetRefused());
        EXPECT_EQ(replacement.problem(), c.problem);
        EXPECT_FALSE(replacement.commit());
        EXPECT_EQ(folder.entries(), 1u);
    }
    // The device behind the link must still be a character device, not a regular file put in its
    // place.
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// The hidden name a commit goes through is new each time and never one that
// was there before: a link planted beside the target is never written through.
TEST(ReplacementFile, HiddenNamesAreUnpredictableAndNeverFollowed) {
    Folder folder;
    const std::string target = folder.at("api.adb");
    write(folder.at("victim"), "untouched");
    write(target, "old");
    // The names an older scheme would have used, all planted.
    for (int attempt = 0; attempt < 100; ++attempt)
        fs::create_symlink("victim", folder.at(".api.adb." + std::to_string(::getpid()) + "." + std::to_string(attempt)));
    fs::create_symlink("victim", folder.at("api.adb.lzpack-tmp"));
    // Two files and 101 links make 103 entries; each round has to return to that number.
    const std::size_t before = folder.entries();
    for (int round = 0; round < 3; ++round) {
        ReplacementFile replacement(target);
        ASSERT_TRUE(replacement.create());
        ASSERT_TRUE(replacement.writeAll("new", 3));
        ASSERT_TRUE(replacement.commit());
    }
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(contents(folder.at("victim")), "untouched");
    EXPECT_EQ(folder.entries(), before);
}

// The target's lock is held from lockTarget to commit: another locker waits
// for it and then finds the new file under the name.
TEST(ReplacementFile, TheTargetStaysLockedUntilTheNewFileHasItsName) {
    Folder folder;
    const std::string target = folder.at("api.adb");
    write(target, "old");
    ReplacementFile replacement(target);
    ASSERT_TRUE(replacement.create());
    ASSERT_TRUE(replacement.lockTarget());
    FileLock other;
    // Both lockers live in one process, so this needs locks that conflict between two separate
    // opens, which classic fcntl record locks do not.
    EXPECT_EQ(other.open(target, O_RDONLY, FileLock::Kind::Shared, 50), FileLock::Status::Busy);
    ASSERT_TRUE(replacement.writeAll("new", 3));
    ASSERT_TRUE(replacement.commit());
    ASSERT_EQ(other.open(target, O_RDONLY, FileLock::Kind::Shared, 50), FileLock::Status::Ok);
    // The descriptor must belong to the file the name leads to now, not to the one that was
    // replaced.
    EXPECT_TRUE(other.namedBy(target));
    // Four zeroed bytes for a read of three: the last one stays the terminator EXPECT_STREQ needs.
    char bytes[4] = {};
    EXPECT_EQ(::pread(other.fd(), bytes, 3, 0), 3);
    EXPECT_STREQ(bytes, "new");
}

// A target that did not exist is made only to carry the lock, and goes again
// when nothing is committed.
TEST(ReplacementFile, ALockedMissingTargetIsGoneAgainWithoutCommit) {
    Folder folder;
    const std::string target = folder.at("fresh.adb");
    {
        ReplacementFile replacement(target);
        ASSERT_TRUE(replacement.create());
        ASSERT_TRUE(replacement.lockTarget());
        EXPECT_TRUE(fs::exists(target));
        ASSERT_TRUE(replacement.writeAll("half", 4));
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(folder.entries(), 0u);
    // The second run over the same name also shows that the abandoned one left no lock or file in
    // the way.
    ReplacementFile replacement(target);
    ASSERT_TRUE(replacement.create());
    ASSERT_TRUE(replacement.lockTarget());
    ASSERT_TRUE(replacement.writeAll("whole", 5));
    ASSERT_TRUE(replacement.commit());
    EXPECT_EQ(contents(target), "whole");
    EXPECT_EQ(folder.entries(), 1u);
}

}  // namespace
