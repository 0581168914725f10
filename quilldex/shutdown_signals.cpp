#include "shutdown_signals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler takes no argument, so the one live object's pipe is
// reached from here; it is set and cleared by that object.
int writeEnd = -1;
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

void onSignal(int) {
    if (writeEnd >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(writeEnd, &byte, 1);
    }
}

}  // namespace

ShutdownSignals::ShutdownSignals(HWND window, std::function<void()> emergency)
    : window_(window), emergency_(std::move(emergency)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
    writeEnd = pipe_[1];
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) sigaction(s, &action, nullptr);
    // Nothing of the display may be used then: a message about a failed
    // save goes to the terminal, and the program ends as a close would.
    platform::setDisplayLostHandler([this] {
        if (emergency_) emergency_();
        ::_exit(0);
    });
    platform::watchDescriptor(pipe_[0], [this] { takeSignal(); });
}

ShutdownSignals::~ShutdownSignals() {
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaction(s, &action, nullptr);
    platform::setDisplayLostHandler(nullptr);
    platform::watchDescriptor(-1, nullptr);
    writeEnd = -1;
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
