// The call transmission into a real xterm: SEND's characters per second
// beside `xdotool type --delay 0` of the same 1 000 characters (goal: at
// least 4 times xdotool), and POST's time over its ideal pace of four
// characters a tick (goal: at most 1.2). Every byte that arrives is checked.
#include "x_server.h"

#include "call_transmission.h"
#include "paste_key_table.h"

#include "core/config.h"
#include "core/path_helpers.h"
#include "platform/backends/x11/x11_backend.h"
#include "platform/user/user_state.h"
#include "platform/win16.h"
#include "ui/window_helpers.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kChars = 1000;
constexpr double kSendGoal = 4.0;
constexpr double kPostGoal = 1.2;
// Used twice: as the paceInterval handed to the transmission and as the tick length in the ideal
// time for POST.
constexpr int kPaceMs = 10;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Repeats the 79-character sentence until there are at least kChars characters, then cuts.
// Thirteen copies make 1027, trimmed to exactly 1000, which is the count head waits for in the
// xterm.
std::string sampleText() {
    const std::string words = "CreateWindow(lpClassName, \"Title\", WS_OVERLAPPED | WS_CAPTION, 0, 0, 100, 50); ";
    std::string text;
    while (text.size() < kChars) text += words;
    text.resize(kChars);
    return text;
}

bool mainClosed = false;
LRESULT CALLBACK mainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        mainClosed = true;
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Handles what is queued and returns as soon as the queue is empty. It must not block, because
// transmit alternates it with looking whether the xterm has ended.
void pump() {
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// An xterm whose shell keeps the first kChars bytes it reads, raw.
pid_t startXterm(quilltest::XServer& x, const std::string& file, const std::string& title) {
    ::unlink(file.c_str());
    // Raw mode hands bytes over as they arrive, without line editing or newline translation. After
    // the script, "sh" becomes $0, the file $1 and the count $2. Once head has its bytes the shell
    // ends and the xterm with it, and that exit is what the timings wait for.
    return x.spawn({"xterm", "-T", title, "-geometry", "80x10+0+0", "-e", "sh", "-c",
                    "stty raw -echo; head -c \"$2\" > \"$1\"", "sh", file, std::to_string(kChars)},
                   {"LC_ALL=C.UTF-8"});
}

// The xterm as a handle once it holds the keyboard.
HWND focusedXterm(platform::x11::X11Backend& b, const std::string& title) {
    auto& desktop = b.x11Desktop();
    // Polls for about 20 seconds (2000 passes of 10 ms). Activation is asked for again on every
    // hundredth pass, about once a second, so a request the window manager did not honour is
    // repeated without flooding it.
    for (int i = 0; i < 2000; ++i) {
        for (platform::ForeignId id : desktop.clients()) {
            platform::x11::ForeignInfo info;
            if (!desktop.describe(id, info) || info.title != title || !info.visible) continue;
            if (i % 100 == 0) desktop.activate(id);
            if (desktop.focusedClient() == id) return GetFocus();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return HWND();
}

// Seconds from the start of the transmission until the xterm has every byte; -1 when it did not.
double transmit(quilltest::XServer& x, platform::x11::X11Backend& b, std::uint16_t method, const std::string& text,
                const std::string& file, bool& exact) {
    // The two methods use different titles because focusedXterm finds its window by title alone.
    const std::string title = method == kTransmitSend ? "bench send" : "bench post";
    pid_t pid = startXterm(x, file, title);
    HWND target = focusedXterm(b, title);
    if (!target) return -1;
    mainClosed = false;
    HWND main = CreateWindow("transmitbench", "main", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(),
                             GetModuleHandle(nullptr), nullptr);
    CallTransmission::Start what;
    what.mainWindow = main;
    what.target = target;
    what.call = text;
    what.options.method = method;
    what.options.paceInterval = kPaceMs;
    what.pasteKey = PasteKeyTable("", programPath("pastekeys.ini")).forClass("XTerm");
    auto start = Clock::now();
    // The clock runs from just before the start until the xterm process ends. Messages are pumped
    // meanwhile, and after 60 seconds the wait is given up.
    CallTransmission::start(std::move(what));
    while (x.waitFor(pid, 1) < 0 && seconds(start, Clock::now()) < 60) pump();
    double took = seconds(start, Clock::now());
    const std::string got = readFile(file);
    // Content and length are reported apart: 1000 bytes with one wrong still give a time but leave
    // exact false, while a short file gives -1.
    exact = got == text;
    ::unlink(file.c_str());
    return got.size() == text.size() ? took : -1;
}

}  // namespace

int main() {
    quilltest::XServer x;
    if (!x.start() || !x.startWindowManager()) {
        std::printf("transmit_bench: %s\n", x.why().c_str());
        return 2;
    }
    std::string why;
    auto owned = platform::x11::X11Backend::open(why, x.display().c_str());
    if (!owned) {
        std::printf("transmit_bench: %s\n", why.c_str());
        return 2;
    }
    // The reference has to be taken before owned is moved into the installed display, since owned
    // can no longer be dereferenced afterwards.
    platform::x11::X11Backend& b = *owned;
    platform::user::installDisplay(std::move(owned));
    RegisterAppClass("transmitbench", mainProcedure);
    const std::string text = sampleText();
    // The process id keeps two benches running at once from writing the same file.
    const std::string file = "/tmp/quillery_transmit_bench_" + std::to_string(::getpid());

    bool sendExact = false, postExact = false;
    const double send = transmit(x, b, kTransmitSend, text, file, sendExact);

    // xdotool in the same run, into the same kind of xterm.
    double theirs = -1;
    bool theirsExact = false;
    std::string out;
    // Asking for the version serves as the test for xdotool. When it fails, the comparison is left
    // out and SEND is judged by its bytes alone.
    const bool haveXdotool = x.run({"xdotool", "version"}, "", out, 5000) == 0;
    if (haveXdotool) {
        pid_t pid = startXterm(x, file, "bench xdotool");
        if (focusedXterm(b, "bench xdotool")) {
            auto start = Clock::now();
            x.run({"xdotool", "type", "--delay", "0", text}, "", out, 60000);
            // The time ends with the xterm, not with xdotool, so both sides are measured up to the
            // same event: the last byte received.
            if (x.waitFor(pid, 30000) == 0) theirs = seconds(start, Clock::now());
            std::string got = readFile(file);
            theirsExact = got == text;
            if (got.size() != text.size()) theirs = -1;
        }
        ::unlink(file.c_str());
    }

    const double post = transmit(x, b, kTransmitPost, text, file, postExact);
    // Rounded up to whole ticks: (1000 + 3) / 4 = 250 ticks of 10 ms make 2.5 s, so the goal of
    // 1.2 allows POST 3.0 s.
    const double ideal = static_cast<double>((kChars + 3) / 4) * kPaceMs / 1000.0;

    // A failed run is passed in as -1 and shows as 0 characters per second.
    auto cps = [](double s) { return s > 0 ? kChars / s : 0.0; };
    std::printf("SEND of %zu characters into an xterm: %.3f s, %.0f characters/s, %s\n", kChars, send, cps(send),
                sendExact ? "every byte right" : "BYTES WRONG OR MISSING");
    if (haveXdotool)
        std::printf("xdotool type --delay 0: %.3f s, %.0f characters/s, %s; ratio SEND/xdotool %.1f (goal >= %.0f)\n",
                    theirs, cps(theirs), theirsExact ? "every byte right" : "bytes wrong or missing",
                    theirs > 0 && send > 0 ? theirs / send : 0.0, kSendGoal);
    else
        std::printf("xdotool: skipped, xdotool is not installed (apt-get install xdotool)\n");
    std::printf("POST at four characters every %d ms: %.3f s against an ideal %.3f s, ratio %.2f (goal <= %.1f), %s\n",
                kPaceMs, post, ideal, post > 0 ? post / ideal : 0.0, kPostGoal,
                postExact ? "every byte right" : "BYTES WRONG OR MISSING");
    // The ratio is their time over ours: 2.0 s against 0.5 s gives 4.0 and just meets the goal.
    // With xdotool installed, a failed run of it also fails SEND, since no ratio exists.
    const bool sendMet = sendExact && (!haveXdotool || (theirs > 0 && send > 0 && theirs / send >= kSendGoal));
    const bool postMet = postExact && post > 0 && post / ideal <= kPostGoal;
    std::printf("verdict: SEND %s, POST %s\n", sendMet ? "met" : "NOT met", postMet ? "met" : "NOT met");
    platform::resetContext();
    // Status 1 means a goal was missed; status 2, returned earlier, means the X server or the
    // backend could not be set up.
    return sendMet && postMet ? 0 : 1;
}
