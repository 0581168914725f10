// A list box of 100 000 keys: filling it with LB_ADDSTRING (goal: at most
// 50 ms), each repaint while scrolling from top to bottom (goal: at most
// 2 ms), and a type-ahead keystroke (goal: under 1 ms), each printed as a
// ratio against filling a plain std::vector<std::string> with the same keys.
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
    double vectorMs = 1e9, fillMs = 1e9, scrollMs = 0, typeMs = 1e9;  // the best round of each
    int scrolls = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        std::vector<std::string> plain;
        for (const std::string& k : keys) plain.push_back(k);
        vectorMs = std::min(vectorMs, msSince(start));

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
        fillMs = std::min(fillMs, msSince(start));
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
        double pageMs = pages ? msSince(start) / pages : 0;
        if (round == 0 || pageMs < scrollMs) scrollMs = pageMs;
        scrolls = pages;

        start = std::chrono::steady_clock::now();
        const char letters[] = "qmzbk";
        for (char c : letters) {
            if (!c) break;
            SendMessage(list, WM_CHAR, static_cast<WPARAM>(c), 0);
        }
        typeMs = std::min(typeMs, msSince(start) / 5);
        DestroyWindow(host);
    }
    double perScroll = scrollMs;
    std::printf("std::vector<std::string> fill of %d keys: %.2f ms (reference)\n", kKeys, vectorMs);
    std::printf("LB_ADDSTRING fill:  %8.2f ms  ratio %6.2f  goal <= %.0f ms: %s\n", fillMs, fillMs / vectorMs,
                kFillGoalMs, fillMs <= kFillGoalMs ? "met" : "MISSED");
    std::printf("scroll repaint:     %8.3f ms  ratio %6.2f  (%d pages) goal <= %.0f ms: %s\n", perScroll,
                perScroll / vectorMs, scrolls, kScrollGoalMs, perScroll <= kScrollGoalMs ? "met" : "MISSED");
    std::printf("type-ahead key:     %8.3f ms  ratio %6.2f  goal < %.0f ms: %s\n", typeMs, typeMs / vectorMs,
                kTypeAheadGoalMs, typeMs < kTypeAheadGoalMs ? "met" : "MISSED");
    return 0;
}
