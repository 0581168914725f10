// A private headless sway desktop for tests: sway itself (run as an
// unprivileged user when the test runs as root, since sway refuses root),
// a keyboard that lasts the whole test, and a foot terminal whose shell
// writes, raw and unechoed, every byte it is typed into a file. Programs
// started on it run as the same user with the desktop's environment.
#pragma once

#include "platform/backends/wayland/json_value.h"

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quilltest {

class SwayDesktop {
public:
    // `scratch` is made and given to the user; it holds the per-user folders and the logs.
    explicit SwayDesktop(std::string scratch);
    ~SwayDesktop();
    SwayDesktop(const SwayDesktop&) = delete;
    SwayDesktop& operator=(const SwayDesktop&) = delete;

    // Sway, the keyboard (the program `keyboardTool`) and foot; false with why().
    bool start(const std::string& keyboardTool);
    const std::string& why() const { return why_; }
    uid_t uid() const { return uid_; }

    // Starts a program as the user with the desktop's environment (and `extra`), its output to `log`.
    pid_t spawn(const std::vector<std::string>& argv, const std::string& log,
                const std::vector<std::string>& extra = {});
    // Runs a program to its end; its exit status, its output in `out`.
    int run(const std::vector<std::string>& argv, std::string& out, int timeoutMs = 10000);

    // Through the lasting keyboard: characters, and one key ("F12", "Return", "Tab", "Escape",
    // an arrow, a letter; "Alt+" before it holds Alt).
    bool type(const std::string& text);
    bool key(const std::string& name);

    // The focused window's node of sway's tree (null kind when none).
    platform::wayland::JsonValue focusedWindow();
    // Waits until the focused window's app_id (native) or name (X) is `name`.
    bool waitFocused(const std::string& name, int timeoutMs);
    // An xterm under Xwayland, titled "xterm editor", whose shell writes what
    // it is typed as foot's does; it holds the keyboard once started.
    bool startXterm();
    // What foot (or the xterm) received so far, once nothing more has come for `quietMs`.
    std::string received(int quietMs = 500, int timeoutMs = 5000) { return receivedBy("foot", quietMs, timeoutMs); }
    std::string receivedBy(const std::string& terminal, int quietMs = 500, int timeoutMs = 5000);
    const std::string& environmentValue(const std::string& name) const;

private:
    bool fail(const std::string& why);
    // The shell command a terminal runs: raw, unechoed, every byte to home/NAME.txt.
    std::string recorder(const std::string& name);
    // spawn() with the standard input and output given (-1: none, and the log).
    pid_t spawnWith(const std::vector<std::string>& argv, const std::string& log,
                    const std::vector<std::string>& extra, int input, int output);
    bool sayToKeyboard(const std::string& line);
    std::vector<std::string> environment(const std::vector<std::string>& extra) const;

    std::string scratch_;
    uid_t uid_ = 0;
    bool dropPrivileges_ = false;
    std::vector<pid_t> started_;
    pid_t sway_ = -1;
    pid_t keyboard_ = -1;
    std::FILE* toKeyboard_ = nullptr;
    std::FILE* fromKeyboard_ = nullptr;
    std::vector<std::pair<std::string, std::string>> desktopEnv_;  // WAYLAND_DISPLAY, SWAYSOCK, DISPLAY
    std::string why_;
};

}  // namespace quilltest
