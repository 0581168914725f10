// A list box of 100 000 keys: filling it with LB_ADDSTRING (goal: at most
// 50 ms, printed with its ratio to filling a plain std::vector<std::string>
// with the same keys), each repaint while scrolling from top to bottom (goal:
// at most 2 ms) and a type-ahead keystroke (goal: under 1 ms), the last two
// against their goals alone: a page or a key is no vector fill. Each figure is
// the median of the rounds, with the best beside it.
#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kKeys = 100000;
constexpr int kRounds = 5;
constexpr double kFillGoalMs = 50.0;
constexpr double kScrollGoalMs = 2.0;
constexpr double kTypeAheadGoalMs = 1.0;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double best(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> makeKeys() {
    // Function names in key order, as the database gives them.
    std::vector<std::string> keys;
    keys.reserve(kKeys);
    char key[32];
    for (int i = 0; i < kKeys; ++i) {
        std::snprintf(key, sizeof key, "%cFunction%05dEx", 'A' + i * 26 / kKeys, i);
        keys.emplace_back(key);
    }
    return keys;
}

}  // namespace

int main() {
    std::vector<std::string> keys = makeKeys();
    std::vector<double> vectorMs, fillMs, pageMs, typeMs;  // one figure of each per round
    int scrolls = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        std::vector<std::string> plain;
        for (const std::string& k : keys) plain.push_back(k);
        vectorMs.push_back(msSince(start));

        platform::TestDriver driver(SIZE{640, 480});
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "benchhost";
        RegisterClass(&wc);
        HWND host = CreateWindow("benchhost", "Lookup", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 470, HWND(), HMENU(),
                                 HINSTANCE(), nullptr);
        HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY,
                                 4, 4, 280, 420, host, HMENU(1), HINSTANCE(), nullptr);
        driver.runUntilIdle();
        start = std::chrono::steady_clock::now();
        for (const std::string& k : keys) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k.c_str()));
        fillMs.push_back(msSince(start));
        driver.runUntilIdle();

        // Page by page from the top to the bottom, each page painted.
        SetFocus(list);
        SendMessage(list, LB_SETCURSEL, 0, 0);
        driver.runUntilIdle();
        start = std::chrono::steady_clock::now();
        int pages = 0;
        while (SendMessage(list, LB_GETTOPINDEX, 0, 0) + 30 < kKeys && pages < 20000) {
            SendMessage(list, WM_VSCROLL, SB_PAGEDOWN, 0);
            driver.runUntilIdle();
            ++pages;
        }
        if (pages) pageMs.push_back(msSince(start) / pages);
        scrolls = pages;

        start = std::chrono::steady_clock::now();
        const char letters[] = "qmzbk";
        for (char c : letters) {
            if (!c) break;
            SendMessage(list, WM_CHAR, static_cast<WPARAM>(c), 0);
        }
        typeMs.push_back(msSince(start) / 5);
        DestroyWindow(host);
    }
    const double vector = median(vectorMs), fill = median(fillMs), page = median(pageMs), type = median(typeMs);
    std::printf("std::vector<std::string> fill of %d keys: median %.2f ms, best %.2f ms (reference)\n", kKeys, vector,
                best(vectorMs));
    std::printf("LB_ADDSTRING fill:  median %8.2f ms, best %8.2f ms, LB_ADDSTRING / vector fill %6.2f; goal <= %.0f ms: "
                "%s\n",
                fill, best(fillMs), vector > 0 ? fill / vector : 0.0, kFillGoalMs, fill <= kFillGoalMs ? "met" : "MISSED");
    std::printf("page repaint:       median %8.3f ms, best %8.3f ms (%d pages); goal <= %.0f ms: %s\n", page,
                best(pageMs), scrolls, kScrollGoalMs, !pageMs.empty() && page <= kScrollGoalMs ? "met" : "MISSED");
    std::printf("type-ahead key:     median %8.3f ms, best %8.3f ms; goal < %.0f ms: %s\n", type, best(typeMs),
                kTypeAheadGoalMs, type < kTypeAheadGoalMs ? "met" : "MISSED");
    return 0;
}
