// A program for the start tests: writes what it was given to the file named
// by QUILL_PROBE_OUT (its startup id only when it has one, ending with how it finds SIGPIPE), then waits until the file named by QUILL_PROBE_RELEASE
// exists (at most ten seconds) and ends.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
    if (const char* out = std::getenv("QUILL_PROBE_OUT")) {
        std::ofstream file(out, std::ios::trunc);
        const char* show = std::getenv("QUILLERY_CMDSHOW");
        file << "argc=" << argc << "\n";
        for (int i = 1; i < argc; ++i) file << "arg=" << argv[i] << "\n";
        file << "show=" << (show ? show : "(none)") << "\n";
        if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) file << "startup=" << id << "\n";
        struct sigaction pipe {};
        sigaction(SIGPIPE, nullptr, &pipe);
        file << "sigpipe=" << (pipe.sa_handler == SIG_IGN ? "ignored" : "default") << "\n";
    }
    const char* release = std::getenv("QUILL_PROBE_RELEASE");
    for (int i = 0; release && i < 1000 && access(release, F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}
