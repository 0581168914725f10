// A private X server for one test program: Xvfb on a free display number
// (it says which through -displayfd), a window manager when asked, and the
// other programs a test starts there, every one ended when the server goes.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace quilltest {

class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb (640 x 480, 24 bits unless a screen such as "3840x2160x24"
    // is given), with `extra` arguments (such as "-extension", "XTEST"); false
    // with the reason in why().
    bool start(const std::string& screen = "640x480x24", const std::vector<std::string>& extra = {});
    // Starts openbox and waits until it manages the screen and shows windows.
    bool startWindowManager();
    // Starts a program on this display with extra NAME=value settings.
    pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
    // Waits up to timeoutMs for a started program to end; its exit status or -1.
    int waitFor(pid_t pid, int timeoutMs);
    // Runs a program to its end with `input` on its standard input and its
    // output collected; exit status or -1 (time-out, no start).
    int run(const std::vector<std::string>& argv, const std::string& input, std::string& output,
            int timeoutMs = 15000);

    const std::string& display() const { return display_; }
    const std::string& why() const { return why_; }

private:
    void stop(pid_t pid);
    pid_t server_ = -1;
    std::vector<pid_t> started_;
    std::string display_;
    std::string why_;
};

}  // namespace quilltest
