// road_walk: the road of one call on a private X server, for the run
// command when there is no display, and for a developer who wants to watch
// the steps as screenshots.
//
//   road_walk PROGRAMS SHOTS [SEND|POST|CLIP]
//
// PROGRAMS is an installed system (the folder holding hook and quilldex);
// SHOTS receives one PNG a step. It starts Xvfb with openbox and an xterm,
// the hook, walks the road and prints each step, where its screenshot is and
// exactly what the xterm received. Exit status 0 when the call arrived.
#include "road_walk.h"
#include "x_server.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The text as C would write it, so every byte the xterm got can be seen.
std::string visible(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: road_walk PROGRAMS SHOTS [SEND|POST|CLIP]\n");
        return 2;
    }
    const std::string programs = std::filesystem::absolute(argv[1]).string();
    const std::string shots = std::filesystem::absolute(argv[2]).string();
    const std::string method = argc == 4 ? argv[3] : "SEND";
    const std::string scratch = shots + "/scratch";
    std::filesystem::create_directories(scratch);

    quilltest::XServer server;
    if (!server.start() || !server.startWindowManager()) {
        std::fprintf(stderr, "road_walk: %s\n", server.why().c_str());
        return 1;
    }
    std::printf("private X server %s with openbox\n", server.display().c_str());
    int status = 1;
    {
        quilltest::RoadWalk walk(server, programs, scratch);
        walk.useScratchEnvironment();
        const quilltest::RoadCall call;
        bool ready = walk.setSetting("xmit", method) && walk.setSetting("fkey", call.hotKey) &&
                     walk.setSetting("title", "") &&
                     walk.setSetting("learned", "YYYYYYYYYYYY", "tutor") && walk.startXterm("editor") && walk.startHook();
        if (!ready) {
            std::fprintf(stderr, "road_walk: %s\n", walk.why().c_str());
        } else {
            const bool arrived = walk.walkCall(call, shots);
            for (std::size_t i = 0; i < walk.steps().size(); ++i) {
                const quilltest::RoadStep& s = walk.steps()[i];
                std::printf("%2zu. %s\n", i + 1, s.what.c_str());
                if (!s.screenshot.empty()) std::printf("    screenshot %s\n", s.screenshot.c_str());
            }
            const std::string got = walk.received();
            std::printf("the xterm received (%s, %zu bytes): \"%s\"\n", method.c_str(), got.size(),
                        visible(got).c_str());
            if (!arrived) std::fprintf(stderr, "road_walk: %s\n", walk.why().c_str());
            status = arrived && !got.empty() ? 0 : 1;
        }
    }
    return status;
}
