#include "shutdown_signals.h"

#include "platform/user/message_box.h"
#include "platform/user/user_state.h"

#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler and Xlib's lost-display handler take no argument, so the
// one live object is reached from here; it is set and cleared by that object.
int writeEnd = -1;
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

void onSignal(int) {
    if (writeEnd >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(writeEnd, &byte, 1);
    }
}

std::function<void()>* emergencyAction = nullptr;
XIOErrorHandler previousHandler = nullptr;

int onLostDisplay(Display*) {
    // Nothing of the display may be used now: a message about a failed save
    // goes to the terminal, and a second loss while saving just ends.
    static bool saving = false;
    if (!saving) {
        saving = true;
        platform::setMessageBoxHandler(nullptr);
        if (emergencyAction && *emergencyAction) (*emergencyAction)();
    }
    ::_exit(0);
}

}  // namespace

ShutdownSignals::ShutdownSignals(HWND window, std::function<void()> emergency)
    : window_(window), emergency_(std::move(emergency)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
    writeEnd = pipe_[1];
    emergencyAction = &emergency_;
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) sigaction(s, &action, nullptr);
    previousHandler = XSetIOErrorHandler(onLostDisplay);
    auto& user = platform::user::state();
    int fd = pipe_[0];
    user.wakeSources = [fd] { return fd >= 0 ? std::vector<int>{fd} : std::vector<int>{}; };
    user.onWake = [this] { takeSignal(); };
}

ShutdownSignals::~ShutdownSignals() {
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaction(s, &action, nullptr);
    XSetIOErrorHandler(previousHandler);
    previousHandler = nullptr;
    auto& user = platform::user::state();
    user.wakeSources = nullptr;
    user.onWake = nullptr;
    writeEnd = -1;
    emergencyAction = nullptr;
    for (int fd : pipe_)
        if (fd >= 0) ::close(fd);
}

bool ShutdownSignals::takeSignal() {
    if (pipe_[0] < 0) return false;
    char buffer[16];
    bool came = false;
    while (::read(pipe_[0], buffer, sizeof buffer) > 0) came = true;
    if (came && IsWindow(window_)) PostMessage(window_, WM_CLOSE, 0, 0);
    return came;
}
