// The shared state file: made by the first user only, and refused when it
// is not a file of this user alone with the right size and layout.
#include "shared_state.h"

#include "play_queue.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <string>

namespace {

using hotclaw::SharedLayout;
using hotclaw::SharedState;

// Runs SharedState against real files in a scratch folder made for each test. writeDamaged() lets
// SharedState make a sound file, copies its bytes, spoils the copy and leaves it at path(), where
// a test opens it and checks both the outcome and the reason given. Two tests fork a child, one to
// die holding the lock and one to risk a fatal signal. A child reports only through its exit code,
// since a failed expectation recorded there would not reach the parent.
class SharedStateTest : public ::testing::Test {
protected:
    std::string path() const { return folder.file("hotclaw-test.state"); }
    // A file of the layout's size holding a copy of a sound layout, changed by `damage`.
    template <class Damage>
    void writeDamaged(Damage damage, std::size_t size = sizeof(SharedLayout)) {
        {
            // The block ends the hold on the template before its bytes are read back.
            SharedState good;
            std::string why;
            ASSERT_TRUE(good.open(folder.file("template.state"), why)) << why;
        }
        std::ifstream in(folder.file("template.state"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Cuts the copy or pads it with zero bytes: 64 keeps the first 64 bytes, while the
        // layout's size plus 8 adds eight zeros.
        bytes.resize(size);
        // A shorter buffer holds no whole layout, so writing through the cast could run past its
        // end; the short cases differ by size alone.
        if (size >= sizeof(SharedLayout)) damage(*reinterpret_cast<SharedLayout*>(bytes.data()));
        // Mode 0600 keeps the permissions right, so a refusal comes from the damage and not from
        // the mode.
        const int fd = open(path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
    TempFolder folder;
};

TEST_F(SharedStateTest, FirstUserMakesItAndOthersShareIt) {
    SharedState first, second;
    std::string why;
    ASSERT_TRUE(first.open(path(), why)) << why;
    struct stat st {};
    ASSERT_EQ(lstat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, static_cast<off_t>(sizeof(SharedLayout)));
    {
        // The lock must end with this block, because the second object locks the same shared state
        // below.
        SharedState::Lock s(first);
        s->hotKey = 0x7B;
        s->focusWindow = 0x400007;
    }
    ASSERT_TRUE(second.open(path(), why)) << why;
    // Values written through the first object and read through the second show that both use one
    // state, not private copies.
    SharedState::Lock s(second);
    EXPECT_EQ(s->hotKey, 0x7Bu);
    EXPECT_EQ(s->focusWindow, 0x400007u);
    EXPECT_EQ(s->magic, hotclaw::kSharedMagic);
}

TEST_F(SharedStateTest, FilesThatAreNotOursAloneAreRefused) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const std::string target = folder.file("elsewhere.state");
    Case cases[] = {
        {"readable by others",
         [&] {
             // The content is sound, so only the mode set next can be the reason for refusal.
             writeDamaged([](SharedLayout&) {});
             chmod(path().c_str(), 0644);
         },
         "mode"},
        {"a symbolic link",
         [&] {
             std::ofstream(target) << "x";
             ASSERT_EQ(symlink(target.c_str(), path().c_str()), 0);
         },
         "symbolic link"},
        {"a folder", [&] { mkdir(path().c_str(), 0700); }, "directory"},
        {"another user's",
         [&] {
             writeDamaged([](SharedLayout&) {});
             const passwd* nobody = getpwnam("nobody");
             if (geteuid() == 0 && nobody) {
                 ASSERT_EQ(chown(path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
             }
         },
         "another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Skipped before make() runs, so there is nothing to clean up.
        if (std::string(c.name) == "another user's" && geteuid() != 0) continue;  // only root can give a file away
        c.make();
        SharedState state;
        std::string why;
        EXPECT_FALSE(state.open(path(), why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_FALSE(state.isOpen());
        // Left as it was: never changed or removed.
        struct stat st {};
        // lstat looks at the link itself, where stat would follow it to its target.
        EXPECT_EQ(lstat(path().c_str(), &st), 0);
        // Clears the path for the next case whatever kind it was: unlink takes a file or link,
        // rmdir the folder, and the call that does not fit just fails.
        unlink(path().c_str());
        rmdir(path().c_str());
        unlink(target.c_str());
    }
}

TEST_F(SharedStateTest, WrongSizeOrLayoutIsRefusedWhileInUseAndRemadeWhenNot) {
    // Flipping one bit makes the magic wrong whatever its constant is. The three size cases leave
    // the bytes undamaged, so only the length is wrong.
    struct Case {
        const char* name;
        std::function<void(SharedLayout&)> damage;
        std::size_t size;
    } cases[] = {
        {"magic", [](SharedLayout& l) { l.magic ^= 1; }, sizeof(SharedLayout)},
        {"version", [](SharedLayout& l) { l.version = 99; }, sizeof(SharedLayout)},
        {"size field", [](SharedLayout& l) { l.size = 12; }, sizeof(SharedLayout)},
        {"short file", [](SharedLayout&) {}, 64},
        {"empty file", [](SharedLayout&) {}, 0},
        {"long file", [](SharedLayout&) {}, sizeof(SharedLayout) + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeDamaged(c.damage, c.size);
        std::string why;
        {
            // Another program of another layout holds it open.
            const int holder = open(path().c_str(), O_RDONLY);
            ASSERT_GE(holder, 0);
            // A flock belongs to the open file description, so this one counts as another user's
            // although it is taken in the same process.
            ASSERT_EQ(flock(holder, LOCK_SH), 0);
            SharedState state;
            EXPECT_FALSE(state.open(path(), why));
            EXPECT_NE(why.find("in use"), std::string::npos) << why;
            // Closing the descriptor drops the lock, so the open below finds the same bad file
            // unused and has to remake it.
            close(holder);
        }
        SharedState state;
        ASSERT_TRUE(state.open(path(), why)) << why;
        SharedState::Lock s(state);
        EXPECT_EQ(s->magic, hotclaw::kSharedMagic);
        EXPECT_EQ(s->version, hotclaw::kSharedVersion);
        EXPECT_EQ(s->writeIndex, 0u);
    }
}

TEST_F(SharedStateTest, HolderThatDiedDoesNotBlockTheOthers) {
    SharedState state;
    std::string why;
    ASSERT_TRUE(state.open(path(), why)) << why;
    const pid_t child = fork();
    if (child == 0) {
        // The child opens the file for itself instead of using the object inherited through fork.
        SharedState mine;
        std::string ignored;
        if (!mine.open(path(), ignored)) _exit(2);
        SharedState::Lock s(mine);
        s->writeIndex = 1234;  // half-changed when it dies
        // _exit runs no destructors, so the lock is still held when the process ends.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    SharedState::Lock s(state);  // returns: the mutex is robust
    // The half-made change of 1234 is gone: taking over from a dead holder resets the queue, which
    // then accepts an event.
    EXPECT_EQ(s->writeIndex, 0u);
    EXPECT_TRUE(hotclaw::pushEvent(*s, 1));
}

TEST_F(SharedStateTest, RuntimeFolderMustBeTheUsersAlone) {
    const char* old = getenv("XDG_RUNTIME_DIR");
    // Copied because a later setenv may invalidate the string getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    std::string why;
    EXPECT_EQ(SharedState::runtimeFolder(why), folder.file("quillery"));
    struct stat st {};
    ASSERT_EQ(stat(folder.file("quillery").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Loosening the existing folder to 0755 must make the next call return an empty path and name
    // the mode it needs.
    chmod(folder.file("quillery").c_str(), 0755);
    EXPECT_EQ(SharedState::runtimeFolder(why), "");
    EXPECT_NE(why.find("0700"), std::string::npos);
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    // Colons and slashes become underscores while dots stay, so "host/../x:1.0" yields a single
    // file name that cannot lead out of the folder.
    EXPECT_EQ(SharedState::fileNameFor(":0"), "hotclaw-_0.state");
    EXPECT_EQ(SharedState::fileNameFor("host/../x:1.0"), "hotclaw-host_.._x_1.0.state");
    EXPECT_EQ(SharedState::fileNameFor(""), "hotclaw-headless.state");
}

}  // namespace

namespace {

TEST_F(SharedStateTest, AFileCutShortWhileInUseIsMadeAfreshNotAFault) {
    // In a child: a fault (SIGBUS on the cut page) fails the test instead of ending it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SharedState hook, program;
        std::string why;
        // Two objects in one process stand for two programs that have the same file open.
        if (!hook.open(path(), why) || !program.open(path(), why)) _exit(2);
        {
            SharedState::Lock s(hook);
            s->hotKey = 0x7B;
        }
        // The mappings stay but no longer have file pages behind them, so a plain read through one
        // would raise SIGBUS.
        if (truncate(path().c_str(), 0) != 0) _exit(3);
        {
            SharedState::Lock s(hook);  // touched before anything else: no fault
            s->focusWindow = 0x400007;
        }
        struct stat st {};
        if (stat(path().c_str(), &st) != 0 || st.st_size != static_cast<off_t>(sizeof(SharedLayout))) _exit(4);
        // Another process mapping the cut file finds the new one.
        SharedState::Lock s(program);
        // Exit codes tell the failures apart: 2 for opening, 3 for truncating, 4 for a file not
        // back at full size, 5 for a second user that does not see the new value.
        _exit(s->focusWindow == 0x400007u && s->magic == hotclaw::kSharedMagic ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
