// Two of our programs on one X display: FindWindow finds the other's window
// by class and caption, and what is posted or sent to it reaches its window
// procedure there; a message whose lParam could be a pointer never crosses.
#include "x_server.h"
#include "platform/backends/x11/peer_channel.h"
#include "platform/context.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PeerWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.start()) << server_.why();
        char templ[] = "/tmp/quillery_glue_XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir_ = templ;
        // Sockets of other test programs running at the same time stay apart.
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ::setenv("QUILLERY_DISPLAY", "x11", 1);
        platform::resetContext();
        log_ = dir_ + "/peer.log";
    }
    void TearDown() override {
        platform::resetContext();
        if (pid_ > 0) server_.waitFor(pid_, 5000);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Starts the other program and waits until its window can be found.
    HWND startPeer() {
        pid_ = server_.spawn({QUILL_BIN_DIR "/x11glue_peer_program", log_});
        if (pid_ <= 0) return HWND();
        return waitForPeer();
    }
    HWND waitForPeer() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            if (readFile(log_).find("ready") != std::string::npos)
                if (HWND h = FindWindow("quilldex", nullptr)) return h;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return HWND();
    }

    quilltest::XServer server_;
    std::string dir_, log_;
    pid_t pid_ = -1;
};

TEST_F(PeerWindows, FoundByClassAndCaptionAndReachedBySendAndPost) {
    HWND other = startPeer();
    ASSERT_TRUE(other) << "the other program's window was not found";
    EXPECT_TRUE(IsWindow(other));
    // Class and caption ignore case, as FindWindow does for our own windows.
    EXPECT_EQ(FindWindow("QUILLDEX", "quillery"), other);
    EXPECT_FALSE(FindWindow("quilldex", "Another caption"));
    EXPECT_FALSE(FindWindow("nosuchclass", nullptr));

    EXPECT_EQ(SendMessage(other, WM_USER + 1, 7, 0), 21);
    // The raise message with the hot key's time in lParam, as the hook program posts it.
    EXPECT_TRUE(PostMessage(other, WM_USER, 0, 4242));
    EXPECT_EQ(server_.waitFor(pid_, 10000), 0);
    pid_ = -1;
    std::string log = readFile(log_);
    EXPECT_NE(log.find("triple 7 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("raise 0 4242\n"), std::string::npos) << log;
    // Its program is gone: nothing more reaches it, and it is found no more.
    EXPECT_FALSE(PostMessage(other, WM_USER, 0, 1));
    EXPECT_FALSE(FindWindow("quilldex", nullptr));
}

// The _NET_WM_USER_TIME of the other program's window "Quillery", or -1
// when the window has none (-2: no such window).
long userTimeOfPeerWindow(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return -2;
    long result = -2;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Atom userTime = XInternAtom(d, "_NET_WM_USER_TIME", False);
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && result == -2; ++i) {
            char* name = nullptr;
            if (!XFetchName(d, children[i], &name) || !name) continue;
            bool peer = std::string(name) == "Quillery";
            XFree(name);
            if (!peer) continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            result = -1;
            if (XGetWindowProperty(d, children[i], userTime, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                   &after, &data) == Success &&
                data && format == 32 && items == 1)
                result = *reinterpret_cast<long*>(data);
            if (data) XFree(data);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(d);
    return result;
}

// A program started while the hot key's time is known makes its window with
// that time as its user time and passes the startup id no further; one
// started without it gives its window none.
TEST_F(PeerWindows, AProgramStartedWithTheHotKeysTimeGivesItToItsWindow) {
    for (unsigned long time : {0ul, 98765ul}) {
        std::filesystem::remove(log_);
        platform::setStartupTimeForChildren(time);
        UINT started = WinExec(("x11glue_peer_program " + log_).c_str(), SW_SHOWNORMAL);
        ASSERT_GE(started, 32u) << time;
        HWND other = waitForPeer();
        ASSERT_TRUE(other) << time;
        EXPECT_EQ(userTimeOfPeerWindow(server_.display()), time ? static_cast<long>(time) : -1);
        EXPECT_TRUE(PostMessage(other, WM_USER, 0, 0));
        HINSTANCE instance(static_cast<WORD>(started));
        for (int i = 0; i < 100 && GetModuleUsage(instance) != 0; ++i) {
            pollfd fd{platform::childExitFd(), POLLIN, 0};
            if (poll(&fd, 1, 100) > 0) platform::reapChildren();
        }
        EXPECT_EQ(GetModuleUsage(instance), 0) << time;
        EXPECT_EQ(readFile(log_).find("startup id kept"), std::string::npos) << time;
    }
}

TEST_F(PeerWindows, PointerMessagesFromAnotherProgramAreRefused) {
    HWND other = startPeer();
    ASSERT_TRUE(other);
    // Straight over the socket, as a careless or hostile peer would: a
    // WM_SETTEXT whose lParam points nowhere in the receiver.
    std::string why;
    auto raw = platform::x11::PeerChannel::open(why, "raw", server_.display());
    ASSERT_TRUE(raw) << why;
    platform::x11::PeerWindow to;
    ASSERT_TRUE(raw->find("quilldex", nullptr, to));
    LRESULT result = -1;
    EXPECT_TRUE(raw->send(to, WM_SETTEXT, 0, 0x12345678, result));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(raw->post(to, WM_SETTEXT, 0, 0x12345678));
    // From this side the call is not even passed on.
    SendMessage(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("new title"));
    // The other program lives on and still answers.
    EXPECT_EQ(SendMessage(other, WM_USER + 1, 5, 0), 15);
    EXPECT_TRUE(PostMessage(other, WM_USER, 0, 1));
    EXPECT_EQ(server_.waitFor(pid_, 10000), 0);
    pid_ = -1;
    EXPECT_EQ(readFile(log_).find("settext"), std::string::npos);
}

TEST(PeerUserTime, APostCarriesTheHotKeyTimeToItsReceiverFirst) {
    char templ[] = "/tmp/quillery_glue_time_XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    ::setenv("XDG_RUNTIME_DIR", templ, 1);
    std::string why;
    auto receiver = platform::x11::PeerChannel::open(why, "receiver");
    auto poster = platform::x11::PeerChannel::open(why, "poster");
    ASSERT_TRUE(receiver && poster) << why;
    std::vector<std::string> order;
    receiver->setFinder([](const char*, const char*) { return std::uint32_t{5}; });
    receiver->setUserTimeTaker([&](unsigned long t) { order.push_back("time " + std::to_string(t)); });
    receiver->setReceiver([&](std::uint32_t, UINT message, WPARAM, LPARAM, bool) {
        order.push_back("message " + std::to_string(message));
        return LRESULT{0};
    });
    platform::x11::PeerWindow to;
    to.socket = receiver->path();
    to.window = 5;
    // The post waits for its reply, so the receiver answers from another thread.
    std::thread serving([&] {
        for (int i = 0; i < 200 && order.size() < 3; ++i) {
            receiver->serve();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_TRUE(poster->post(to, WM_USER, 0, 0, 777));
    EXPECT_TRUE(poster->post(to, WM_USER, 0, 0));  // no time: the receiver keeps what it had
    serving.join();
    EXPECT_EQ(order, (std::vector<std::string>{"time 777", "message 1024", "message 1024"}));
    receiver.reset();
    poster.reset();
    std::error_code ec;
    std::filesystem::remove_all(templ, ec);
}

}  // namespace
