// The lookup window on databases of 100 000 and 1 000 000 keys, on the
// headless display inside one process: start to a shown list with its first
// page drawn (goal: at most 150 ms), one type-ahead keystroke (goal: at most
// 1 ms), and a keystroke that nothing begins with, matched fuzzily: what the
// keystroke itself takes (goal: at most 5 ms), the longest any later message
// waits for a slice of the match (goal: at most 5 ms), and the time to its
// answer. Each is the median of its rounds with the spread (lowest..highest);
// the reference is reading the same keys with IndexFile::next into a
// std::vector<std::string>, what the list did before it read rows in place.
#include "lookup_window.h"
#include "quilldex_app.h"

#include "made_up_database.h"
#include "core/index_file.h"
#include "platform/user/test_driver.h"
#include "ui/ui_context.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kStartGoalMs = 150.0;
constexpr double kTypeGoalMs = 1.0;
constexpr double kFuzzyGoalMs = 5.0;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    std::vector<double> rounds;
    double median() const {
        std::vector<double> sorted = rounds;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double low() const { return rounds.empty() ? 0 : *std::min_element(rounds.begin(), rounds.end()); }
    double high() const { return rounds.empty() ? 0 : *std::max_element(rounds.begin(), rounds.end()); }
};

void print(const std::string& what, const Figures& f, double goal) {
    std::printf("%-52s median %8.3f ms  spread %.3f..%.3f ms  goal <= %.0f ms: %s\n", what.c_str(), f.median(),
                f.low(), f.high(), goal, f.median() <= goal ? "met" : "MISSED");
}

void typeInto(HWND edit, char c) {
    SendMessage(edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
}

int measure(const std::filesystem::path& folder, int keys, int rounds) {
    const std::string database = (folder / ("bench" + std::to_string(keys) + ".adb")).string();
    const std::string ini = (folder / "quilldex.ini").string();
    if (!makeMadeUpDatabase(database, keys)) return 1;
    std::ofstream(ini) << "[main]\nadb=" << database << "\n[tutor]\nntopics=12\nlearned=YYYYYYYYYYYY\n";

    Figures reference, start, typeAhead, fuzzyKey, fuzzySlice, fuzzyAnswer;
    for (int round = 0; round < rounds; ++round) {
        auto t = Clock::now();
        {
            IndexFile file;
            file.open(database, IndexFile::Mode::ReadOnly);
            std::vector<std::string> read;
            std::string key;
            file.rewind();
            while (file.next(key)) read.push_back(key);
        }
        reference.rounds.push_back(msSince(t));

        platform::TestDriver driver(SIZE{1024, 768});
        resetUiContext();
        QuilldexApp app("", ini);
        app.selectionReader = [] { return std::string(); };
        t = Clock::now();
        if (app.start() != QuilldexApp::Start::Running) return 1;
        driver.runUntilIdle();
        start.rounds.push_back(msSince(t));
        if (!IsWindowVisible(app.mainWindow()) || SendMessage(app.lookupCombo(), CB_GETCOUNT, 0, 0) != keys) return 1;

        // Type-ahead: each keystroke of a name the list holds further down.
        SetFocus(app.lookupEdit());
        const std::string typed = "SetWindowMessage";
        t = Clock::now();
        for (char c : typed) {
            typeInto(app.lookupEdit(), c);
            driver.runUntilIdle();
        }
        typeAhead.rounds.push_back(msSince(t) / static_cast<double>(typed.size()));

        // Nothing begins with these letters: each keystroke starts a fuzzy
        // match, which goes on a slice at a time on the window's timer.
        SetWindowText(app.lookupEdit(), "");
        driver.runUntilIdle();
        LookupWindow* lookup = app.lookupWindow();
        const std::string scattered = "xwmtxt";
        double keystrokes = 0, longestSlice = 0, answers = 0;
        for (char c : scattered) {
            t = Clock::now();
            typeInto(app.lookupEdit(), c);
            driver.runUntilIdle();
            keystrokes += msSince(t);
            while (lookup && lookup->fuzzyRunning()) {
                auto slice = Clock::now();
                driver.advanceTime(1);
                longestSlice = std::max(longestSlice, msSince(slice));
            }
            answers += msSince(t);
        }
        fuzzyKey.rounds.push_back(keystrokes / static_cast<double>(scattered.size()));
        fuzzySlice.rounds.push_back(longestSlice);
        fuzzyAnswer.rounds.push_back(answers / static_cast<double>(scattered.size()));
        app.finish();
        resetUiContext();
    }
    std::filesystem::remove(database);

    const std::string at = ", " + std::to_string(keys) + " keys";
    std::printf("reading %d keys into a std::vector: median %.3f ms (reference)\n", keys, reference.median());
    print("start to a shown list, first page drawn" + at, start, kStartGoalMs);
    std::printf("%-52s ratio %.2fx of the reference read\n", ("  start" + at).c_str(), start.median() / reference.median());
    print("type-ahead keystroke" + at, typeAhead, kTypeGoalMs);
    print("fuzzy-match keystroke, typing side" + at, fuzzyKey, kFuzzyGoalMs);
    print("fuzzy-match slice, longest wait of a message" + at, fuzzySlice, kFuzzyGoalMs);
    std::printf("%-52s median %8.3f ms  spread %.3f..%.3f ms (not blocking: no goal)\n",
                ("fuzzy-match keystroke to its answer" + at).c_str(), fuzzyAnswer.median(), fuzzyAnswer.low(),
                fuzzyAnswer.high());
    return 0;
}

}  // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilldex-bench-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return 1;
    const std::filesystem::path folder = name.data();
    int status = measure(folder, 100000, 7);
    if (status == 0) status = measure(folder, 1000000, 5);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
