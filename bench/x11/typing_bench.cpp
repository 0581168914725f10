// Typing 1 000 characters into an xterm by WM_CHAR (goal: at most 1 s, and
// no slower than `xdotool type --delay 0` of the same text), and the time
// from a key press on the X server to our window procedure (goal: below
// 16 ms). Each typing round counts only when the xterm received exactly the
// text; times are given as the median and the best of the rounds.
#include "x_server.h"

#include "platform/backends/x11/x11_backend.h"
#include "platform/user/foreign_window.h"
#include "platform/user/user_state.h"
#include "platform/win16.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kChars = 1000;
constexpr double kTypingGoalS = 1.0;
constexpr double kLatencyGoalMs = 16.0;
constexpr int kRounds = 5;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A file that cannot be opened gives an empty string. waitForLine compares against a text that
// ends in a newline, so this counts as a failed round.
std::string contents(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Takes its argument by value so that sorting leaves the caller's rounds alone. No rounds give -1,
// and an even count gives the upper of the two middle values: with 4 entries, index 2.
double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double best(const std::vector<double>& v) { return v.empty() ? -1 : *std::min_element(v.begin(), v.end()); }

// The text must not contain a newline, because head -n 1 in the xterm stops at the first one and
// the rest would be lost.
std::string sampleText() {
    const std::string words = "CreateWindow(lpClassName, \"Title\", WS_OVERLAPPED | WS_CAPTION, 0, 0, 100, 50); ";
    std::string text;
    while (text.size() < kChars) text += words;
    text.resize(kChars);
    return text;
}

// An xterm whose shell keeps the first line typed; its client window.
platform::ForeignId startTarget(quilltest::XServer& x, platform::x11::X11Backend& b, const std::string& file,
                                const std::string& title, pid_t& pid) {
    ::unlink(file.c_str());
    // The terminal stays in its normal line mode, so head gets the text when Enter arrives. Linux
    // holds at most 4095 characters of a line in that mode, which kChars has to stay below. The
    // "sh" after the script fills $0, making the file $1.
    pid = x.spawn({"xterm", "-T", title, "-geometry", "80x10+0+0", "-e", "sh", "-c", "head -n 1 > \"$1\"", "sh",
                   file});
    // Waits about 10 seconds at most (1000 passes of 10 ms) for a visible window with this title;
    // 0 tells the caller that none came.
    for (int i = 0; i < 1000; ++i) {
        for (platform::ForeignId id : b.x11Desktop().clients()) {
            platform::x11::ForeignInfo info;
            if (b.x11Desktop().describe(id, info) && info.title == title && info.visible) return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// The seconds until the xterm's shell wrote its line, or -1 when what it
// wrote is not exactly the text (a lost, doubled or wrong character).
double waitForLine(quilltest::XServer& x, pid_t pid, const std::string& file, const std::string& text,
                   Clock::time_point start) {
    // The xterm ends once its shell has the line, so its exit marks the end of typing. A timeout
    // and a nonzero status both reject the round.
    if (x.waitFor(pid, 30000) != 0) return -1;
    double s = seconds(start, Clock::now());
    return contents(file) == text + "\n" ? s : -1;
}

LRESULT keyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Meaningful only while keyArrived is true; the latency loop clears that flag before each press.
Clock::time_point keySeen;
bool keyArrived = false;

LRESULT keyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) {
        // The time is taken first, so nothing done in this procedure adds to the latency.
        keySeen = Clock::now();
        keyArrived = true;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main() {
    quilltest::XServer x;
    if (!x.start() || !x.startWindowManager()) {
        std::printf("x11_typing_bench: %s\n", x.why().c_str());
        return 2;
    }
    std::string why;
    auto owned = platform::x11::X11Backend::open(why, x.display().c_str());
    if (!owned) {
        std::printf("x11_typing_bench: %s\n", why.c_str());
        return 2;
    }
    // Taken before owned is moved away below; the rounds use this reference to reach the X11
    // desktop.
    platform::x11::X11Backend& b = *owned;
    platform::user::installDisplay(std::move(owned));
    const std::string text = sampleText();
    const std::string file = "/tmp/quillery_x11_bench_" + std::to_string(::getpid());

    // Rounds of ours and of xdotool, taken in turn so both see the same machine.
    std::vector<double> ours, theirs;
    int oursWrong = 0, theirsFailed = 0;
    for (int round = 0; round < kRounds; ++round) {
        pid_t pid = -1;
        // The round number keeps startTarget from picking up a window left over from an earlier
        // round, as it matches by title.
        std::string title = "bench ours " + std::to_string(round);
        platform::ForeignId id = startTarget(x, b, file, title, pid);
        if (!id) {
            std::printf("x11_typing_bench: the xterm did not come up\n");
            return 2;
        }
        // The xterm gets a window handle of its own so that SendMessage can name it as the target.
        // Unlike the xdotool half of the round, this half does not activate the window first.
        HWND target = platform::user::createForeignWindow(id, 1, "XTerm", title.c_str(), RECT{}, true);
        auto start = Clock::now();
        for (unsigned char c : text) SendMessage(target, WM_CHAR, c, 1);
        // Enter is sent as a carriage return, which the terminal's default input setting turns
        // into the newline that ends head's line.
        SendMessage(target, WM_CHAR, '\r', 1);
        // Xlib buffers requests, and waitForLine does nothing that would send them, so the tail of
        // the text could otherwise stay in the buffer while the xterm waits for it.
        b.x11Desktop().flush();
        double s = waitForLine(x, pid, file, text, start);
        if (s > 0) ours.push_back(s);
        else ++oursWrong;
        DestroyWindow(target);

        title = "bench xdotool " + std::to_string(round);
        platform::ForeignId other = startTarget(x, b, file, title, pid);
        if (!other) {
            // An xterm that fails to appear here costs one xdotool round, while the same failure
            // in our half ends the bench.
            ++theirsFailed;
            continue;
        }
        b.x11Desktop().activate(other);
        // xdotool types into whatever holds the focus, so the focus is awaited for up to about a
        // second, before the clock starts.
        for (int i = 0; i < 100 && b.x11Desktop().focusedClient() != other; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string out;
        start = Clock::now();
        int status = x.run({"xdotool", "type", "--delay", "0", text + "\n"}, "", out, 60000);
        s = waitForLine(x, pid, file, text, start);
        // Both xdotool's own status and the text received must be right. A machine without xdotool
        // therefore fails these rounds and with them the typing verdict.
        if (status == 0 && s > 0) theirs.push_back(s);
        else ++theirsFailed;
    }
    ::unlink(file.c_str());

    // Latency: a key press made on the server by another client, to our window procedure.
    WNDCLASS wc{};
    wc.lpfnWndProc = keyProc;
    wc.lpszClassName = "benchkeys";
    RegisterClass(&wc);
    HWND own = CreateWindow("benchkeys", "keys", WS_POPUP, 300, 300, 100, 100, HWND(), HMENU(), HINSTANCE(), nullptr);
    ShowWindow(own, SW_SHOWNORMAL);
    SetFocus(own);
    // A second connection acts as a separate client, so the key travels through the server as a
    // real press would.
    Display* other = XOpenDisplay(x.display().c_str());
    platform::user::WindowRecord* w = platform::user::find(own);
    // Goes from our handle to its record, from there to the surface and then to the X window. If
    // no X window comes out, the latency loop is skipped and no key is reported.
    Window xw = static_cast<Window>(b.windowOf(w ? w->surfaceId : 0));
    MSG m;
    // Pumps for at least a quarter of a second (50 passes of 5 ms) so the window can be mapped. X
    // rejects setting the focus to a window that is not viewable.
    for (int i = 0; i < 50; ++i) {
        while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<double> latencies;
    KeyCode code = XKeysymToKeycode(other, XK_a);
    for (int i = 0; i < 100 && other && xw; ++i) {
        XSetInputFocus(other, xw, RevertToParent, CurrentTime);
        // XSync returns once the server has handled the focus change. The messages it caused are
        // then drained, so they are not counted as part of the key's latency.
        XSync(other, False);
        while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
        keyArrived = false;
        // Taken before the request is made, so the figure includes the way to the server as well
        // as the way back.
        auto pressed = Clock::now();
        XTestFakeKeyEvent(other, code, True, CurrentTime);
        XFlush(other);
        auto until = pressed + std::chrono::seconds(1);
        while (!keyArrived && Clock::now() < until) {
            if (GetMessage(&m, HWND(), 0, 0)) DispatchMessage(&m);
        }
        // The release lets the next pass make a fresh press; without it the key would stay down.
        XTestFakeKeyEvent(other, code, False, CurrentTime);
        XSync(other, False);
        if (keyArrived) latencies.push_back(seconds(pressed, keySeen) * 1000);
    }
    if (other) XCloseDisplay(other);
    // Sorted so that the front, the middle and the back can be printed as best, median and worst.
    std::sort(latencies.begin(), latencies.end());

    // Counts the Enter too: 1001 keys in 0.5 s give 2002 characters per second.
    auto cps = [](double s) { return s > 0 ? (kChars + 1) / s : 0.0; };
    const double oursMedian = median(ours), theirsMedian = median(theirs);
    std::printf("typing %d characters into an xterm by WM_CHAR: median %.3f s (%.0f characters/s), best %.3f s, "
                "%zu of %d rounds exact (goal <= %.1f s)\n",
                kChars, oursMedian, cps(oursMedian), best(ours), ours.size(), kRounds, kTypingGoalS);
    std::printf("xdotool type --delay 0: median %.3f s (%.0f characters/s), best %.3f s, %zu of %d rounds exact\n",
                theirsMedian, cps(theirsMedian), best(theirs), theirs.size(), kRounds);
    if (oursMedian > 0 && theirsMedian > 0)
        std::printf("ours / xdotool type --delay 0 (time, median): %.2f\n", oursMedian / theirsMedian);
    else
        std::printf("ours / xdotool type --delay 0 (time, median): not measured\n");
    if (!latencies.empty())
        std::printf("key press on the server to our window procedure: median %.2f ms, best %.2f ms, worst %.2f ms of "
                    "%zu (goal < %.0f ms)\n",
                    latencies[latencies.size() / 2], latencies.front(), latencies.back(), latencies.size(),
                    kLatencyGoalMs);
    else
        std::printf("key press on the server to our window procedure: no key arrived\n");
    // Every round must have typed the text exactly, and the reference must have run.
    std::string typingWhy;
    // The first reason that applies is the one printed. The two speed tests are reached only when
    // no round of either side failed, so neither median can be the -1 of an empty list.
    if (oursWrong) typingWhy = std::to_string(oursWrong) + " of our rounds typed the text wrong";
    else if (theirsFailed) typingWhy = "xdotool failed in " + std::to_string(theirsFailed) + " rounds";
    else if (oursMedian > kTypingGoalS) typingWhy = "slower than the goal";
    else if (oursMedian > theirsMedian) typingWhy = "slower than xdotool";
    bool typingMet = typingWhy.empty();
    bool latencyMet = !latencies.empty() && latencies[latencies.size() / 2] < kLatencyGoalMs;
    std::printf("verdict: typing %s%s%s, latency %s\n", typingMet ? "met" : "NOT met", typingMet ? "" : ": ",
                typingWhy.c_str(), latencyMet ? "met" : "NOT met");
    DestroyWindow(own);
    platform::resetContext();
    return typingMet && latencyMet ? 0 : 1;
}
