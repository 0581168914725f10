#include "alert_handlers.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

void FatalAppExit(UINT action, LPCSTR message) {
    if (platform::FatalExitObserver observer = platform::alertHandlers().fatalExit) observer(action, message);
    std::string line = "Fatal Exit";
    if (message && *message && std::strcmp(message, "Fatal Exit") != 0) line += std::string(": ") + message;
    line += '\n';
    // Whatever the program wrote so far still reaches its reader; nothing
    // else of the program runs, since its state is not to be trusted.
    std::fflush(nullptr);
    writeAll(STDERR_FILENO, line);
    std::_Exit(platform::kFatalExitStatus);
}

namespace platform {

void setFatalExitObserver(FatalExitObserver observer) { alertHandlers().fatalExit = std::move(observer); }

}  // namespace platform
