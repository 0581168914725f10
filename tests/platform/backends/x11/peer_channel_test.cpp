// Messages between two of our programs over the per-user sockets.
#include "platform/backends/x11/peer_channel.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using platform::x11::PeerChannel;
using platform::x11::PeerWindow;

// Gives each test a runtime folder of its own, so sockets left by one test or by real programs are
// never met. A test that needs a second program forks one with startPeer and reads what it
// received with told.
class PeerChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/quillery_peer_XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        runtime_ = templ;
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        // Killed instead of waited out, since the peer would otherwise serve for seconds more.
        // waitpid then reaps it, so no zombie is left.
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        std::error_code ec;
        // The error_code form does not throw if something cannot be removed.
        std::filesystem::remove_all(runtime_, ec);
    }

    // Another program of ours with a window of class "quilldex" (its number
    // 7) that tells what it receives through a pipe.
    void startPeer(const std::string& display = "") {
        // Two pipes: ready carries one byte when the peer can be found, told_ carries a line for
        // each message it receives.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(told_), 0);
        child_ = ::fork();
        ASSERT_GE(child_, 0);
        // The child leaves through _exit on every path, so it never returns into the test runner
        // or runs the parent's exit handlers.
        if (child_ == 0) {
            std::string why;
            auto channel = PeerChannel::open(why, "peer", display);
            if (!channel) _exit(2);
            channel->setFinder([](const char* cls, const char*) -> std::uint32_t {
                // 0 means no such window, so a real window's number must not be 0.
                return cls && std::strcmp(cls, "quilldex") == 0 ? 7 : 0;
            });
            int toldFd = told_[1];
            channel->setReceiver([toldFd](std::uint32_t w, UINT m, WPARAM wp, LPARAM lp, bool sent) -> LRESULT {
                char line[128];
                int n = std::snprintf(line, sizeof line, "%u %x %u %ld %s\n", w, m, static_cast<unsigned>(wp),
                                      static_cast<long>(lp), sent ? "sent" : "posted");
                if (::write(toldFd, line, static_cast<std::size_t>(n)) < 0) _exit(3);
                // An answer no default would give, so a sender that sees 42 got it from this
                // receiver.
                return 42;
            });
            if (::write(ready[1], "r", 1) != 1) _exit(3);
            // At most 500 turns of up to 10 ms, so a peer whose parent died ends by itself after
            // about five seconds.
            for (int i = 0; i < 500; ++i) {
                pollfd p{channel->fd(), POLLIN, 0};
                if (::poll(&p, 1, 10) > 0) channel->serve();
            }
            _exit(0);
        }
        ::close(ready[1]);
        ::close(told_[1]);
        char c = 0;
        // Waits until the peer has its finder and receiver set. The parent's write end is closed
        // by now, so a peer that fails early gives end of file and a failed assertion, not a hang.
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
    }

    // Collects output until a line is complete or two seconds pass in silence. On a timeout it
    // returns what has come, perhaps nothing, and the caller's comparison fails.
    std::string told() {
        std::string out;
        pollfd p{told_[0], POLLIN, 0};
        while (out.find('\n') == std::string::npos && ::poll(&p, 1, 2000) > 0) {
            char buf[128];
            ssize_t n = ::read(told_[0], buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

    std::string runtime_;
    pid_t child_ = -1;
    int told_[2] = {-1, -1};
};

TEST_F(PeerChannelTest, AWindowOfAnotherProgramIsFoundAndGetsPostedAndSentMessages) {
    startPeer();
    std::string why;
    auto me = PeerChannel::open(why, "me");
    ASSERT_TRUE(me) << why;
    struct stat st{};
    ASSERT_EQ(::stat((runtime_ + "/quillery").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    PeerWindow w;
    // The peer is running but its finder answers 0 for this class, so a reachable program alone is
    // not a match.
    EXPECT_FALSE(me->find("textlinewin", nullptr, w));
    ASSERT_TRUE(me->find("quilldex", nullptr, w));
    EXPECT_EQ(w.window, 7u);
    EXPECT_EQ(w.pid, child_);
    ASSERT_TRUE(me->post(w, 0x400, 0, 0));
    EXPECT_EQ(told(), "7 400 0 0 posted\n");
    LRESULT result = 0;
    // The result is filled from the peer's receiver, so send has to wait for the answer. The -3
    // shows that LPARAM keeps its sign on the way.
    ASSERT_TRUE(me->send(w, 0x401, 5, -3, result));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(told(), "7 401 5 -3 sent\n");
}

// One user, two displays, one runtime folder: a program finds only the
// programs of its own display, whatever way the display is written.
TEST_F(PeerChannelTest, ProgramsOnAnotherDisplayOfTheSameUserAreNotFound) {
    struct Case {
        const char* mine;
        bool found;
    };
    // ":1.0" and "unix:1" both reduce to the peer's key, x_1. An empty display is a key of its own
    // and does not match every display.
    const Case cases[] = {{":2", false}, {":1", true}, {":1.0", true}, {"unix:1", true}, {"", false}};
    EXPECT_EQ(PeerChannel::displayKey(":1.0"), "x_1");
    EXPECT_EQ(PeerChannel::displayKey("unix:1"), "x_1");
    // The slash becomes an underscore, which keeps the key usable in a file name, and the screen
    // number after the dot is dropped.
    EXPECT_EQ(PeerChannel::displayKey("host/x:10.0"), "xhost_x_10");
    startPeer(":1");
    for (const Case& c : cases) {
        std::string why;
        auto me = PeerChannel::open(why, "me", c.mine);
        ASSERT_TRUE(me) << why;
        PeerWindow w;
        EXPECT_EQ(me->find("quilldex", nullptr, w), c.found) << "display " << c.mine;
    }
}

// A program that opens its channel again keeps it: the old channel's end
// leaves the new socket of the same name where it is.
TEST_F(PeerChannelTest, AChannelOpenedAgainOutlivesTheOneBeforeIt) {
    std::string why;
    auto first = PeerChannel::open(why, "again", ":1");
    ASSERT_TRUE(first) << why;
    auto second = PeerChannel::open(why, "again", ":1");
    ASSERT_TRUE(second) << why;
    // Removing the path by name alone at this point would take the second channel's socket with
    // it.
    first.reset();
    EXPECT_TRUE(std::filesystem::exists(second->path()));
}

TEST_F(PeerChannelTest, AFolderOthersMayEnterIsRefused) {
    std::string dir = runtime_ + "/quillery";
    // mkdir's mode is cut by the umask: with 077 the folder would come out as 0700 and there would
    // be nothing to refuse. The chmod after it sets 0755 regardless.
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ::chmod(dir.c_str(), 0755);
    std::string why;
    EXPECT_FALSE(PeerChannel::open(why));
    EXPECT_NE(why.find("0700"), std::string::npos) << why;
}

TEST_F(PeerChannelTest, TheSocketOfAProgramThatEndedIsCleanedAway) {
    std::string why;
    // Opened before the stale socket is made, because opening creates the quillery folder that
    // bind needs.
    auto me = PeerChannel::open(why, "me");
    ASSERT_TRUE(me) << why;
    std::string stale = runtime_ + "/quillery/999999.sock";
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The path is 46 characters long, well within sun_path, so the unchecked copy fits.
    std::strcpy(a.sun_path, stale.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(fd);  // bound, never listening: what a crashed program leaves
    PeerWindow w;
    // Looking for a window is what does the cleaning: nothing else happens between the bind and
    // the check that the file is gone.
    EXPECT_FALSE(me->find("quilldex", nullptr, w));
    EXPECT_FALSE(std::filesystem::exists(stale));
}

}  // namespace
