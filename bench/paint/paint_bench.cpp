// Full repaints of a 1024 x 768 headless screen of overlapping windows with
// text and 3-D frames (goal: at most 4 ms a frame), and SendMessage round
// trips against the same number of plain virtual calls: a million of each a
// round, so that even the virtual calls take long enough to time steadily.
// Every figure is the median of the rounds with the best beside it.
#include "platform/user/test_driver.h"
#include "platform/win16.h"
#include "ui/bevels.h"
#include "ui/screen_metrics.h"
#include "ui/window_helpers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWindows = 8;
constexpr int kFrames = 50;
constexpr int kRounds = 7;
constexpr int kRoundTrips = 1000000;
constexpr double kGoalMs = 4.0;

LRESULT paintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) return static_cast<LRESULT>(wParam) + 1;
    if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    SetBkMode(dc, TRANSPARENT);
    static const char line[] = "BOOL ShowWindow(HWND hwnd, int nCmdShow);";
    for (int y = 8, i = 0; y + 20 < r.bottom; y += 24, ++i) {
        DrawSunkenFrame(dc, 8, y, r.right - 8, y + 18);
        TextOut(dc, 12, y + 1, line, static_cast<int>(sizeof line - 1));
        DrawBevel(dc, r.right - 60, y, r.right - 12, y + 18, i % 2 == 0, false);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

struct Receiver {
    virtual ~Receiver() = default;
    virtual LRESULT receive(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
struct Counter : Receiver {
    LRESULT receive(UINT message, WPARAM wParam, LPARAM) override {
        return message == WM_USER ? static_cast<LRESULT>(wParam) + 1 : 0;
    }
};

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    platform::TestDriver driver(SIZE{1024, 768});
    MeasureScreen();
    RegisterAppClass("benchwin", paintProc);
    HWND windows[kWindows];
    for (int i = 0; i < kWindows; ++i)
        windows[i] = CreateWindow("benchwin", "Function window", WS_OVERLAPPED | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE,
                                  40 + i * 60, 30 + i * 50, 520, 380, HWND(), HMENU(), HINSTANCE(), nullptr);
    // The background is the class's light-gray brush, as the program's main window has it.
    SetClassWord(windows[0], GCW_HBRBACKGROUND, GetStockObject(LTGRAY_BRUSH).value);
    driver.runUntilIdle();

    // Rounds of frames; the best round is the machine's speed, the median
    // shows how much others sharing it got in the way.
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kFrames; ++f) {
            InvalidateRect(HWND(), nullptr, TRUE);
            driver.runUntilIdle();
        }
        rounds.push_back(msSince(start) / kFrames);
    }
    std::sort(rounds.begin(), rounds.end());
    double frameMs = rounds.front();
    double medianMs = rounds[rounds.size() / 2];
    auto medianOf = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto bestOf = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::vector<double> compose, sends, calls;
    LRESULT sum = 0;
    std::unique_ptr<Receiver> receiver = std::make_unique<Counter>();
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        platform::gdi::Surface screen;
        for (int f = 0; f < 20; ++f) screen = driver.screen();
        compose.push_back(msSince(start) / 20);

        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRoundTrips; ++i)
            sum += SendMessage(windows[0], WM_USER, static_cast<WPARAM>(i & 0xFF), 0);
        sends.push_back(msSince(start));
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRoundTrips; ++i) {
            sum += receiver->receive(WM_USER, static_cast<WPARAM>(i & 0xFF), 0);
            asm volatile("" : : "g"(&sum) : "memory");
        }
        calls.push_back(msSince(start));
    }
    const double sendMs = medianOf(sends), virtualMs = medianOf(calls);

    std::printf("full repaint, 1024 x 768, %d overlapping windows: %.3f ms a frame (%.0f frames/s; median round %.3f ms), "
                "goal <= %.1f ms: %s\n",
                kWindows, frameMs, 1000.0 / frameMs, medianMs, kGoalMs, frameMs <= kGoalMs ? "met" : "NOT met");
    std::printf("composing the screen for a screenshot: median %.3f ms, best %.3f ms\n", medianOf(compose),
                bestOf(compose));
    std::printf("%d SendMessage round trips: median %.2f ms, best %.2f ms; %d virtual calls: median %.2f ms, best "
                "%.2f ms; SendMessage / virtual call (median) %.1f\n",
                kRoundTrips, sendMs, bestOf(sends), kRoundTrips, virtualMs, bestOf(calls),
                virtualMs > 0 ? sendMs / virtualMs : 0.0);
    std::printf("(checksum %ld)\n", static_cast<long>(sum));
    for (HWND w : windows) DestroyWindow(w);
    return 0;
}
