// The lookup window on a database of 100 000 keys: start to a shown, filled
// list (goal: at most 150 ms), one type-ahead keystroke (goal: at most 1 ms)
// and one keystroke matched fuzzily over every key (goal: at most 5 ms).
// Each prints its best and median round and the ratio of the best against
// the reference: reading the same keys with IndexFile::next into a
// std::vector<std::string>.
#include "key_list.h"
#include "quilldex_app.h"

#include "core/index_builder.h"
#include "core/index_file.h"
#include "platform/user/test_driver.h"
#include "ui/ui_context.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kKeys = 100000;
constexpr int kRounds = 7;
constexpr double kStartGoalMs = 150.0;
constexpr double kTypeGoalMs = 1.0;
constexpr double kFuzzyGoalMs = 5.0;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    // One entry per round. best() and median() both dereference into it, so at least one round
    // must have been recorded before they are called.
    std::vector<double> rounds;
    double best() const { return *std::min_element(rounds.begin(), rounds.end()); }
    // Works on a sorted copy, so rounds keeps its order. With the odd kRounds of 7 the index is 3,
    // the true middle value.
    double median() const {
        std::vector<double> sorted = rounds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// Writes kKeys records to a new database at path. The generator has a fixed seed, so one run after
// another measures the same keys.
bool makeDatabase(const std::string& path) {
    IndexBuilder builder;
    if (!builder.create(path)) return false;
    std::mt19937 random(11);
    const char* parts[] = {"Create", "Window", "Get", "Set", "Text", "Draw", "Menu", "Item", "Rect", "Brush",
                           "Pen", "Font", "Dialog", "Box", "Message", "Send", "Post", "Key", "State", "Focus"};
    for (int i = 0; i < kKeys; ++i) {
        std::string key;
        // One key in ten gets a class-like prefix, for i = 3, 13, 23 and so on, which gives keys
        // of the shape "CMenu::GetTextBox13".
        if (i % 10 == 3) key = "C" + std::string(parts[random() % 20]) + "::";
        for (int p = 0; p < 3; ++p) key += parts[random() % 20];
        // The parts hold no digits, so ending with i makes the keys distinct however the random
        // parts fall. The later check that the list holds exactly kKeys entries rests on this.
        key += std::to_string(i);
        builder.add(key, "[@Key]" + key + "\n[@Arg]int@@\n");
    }
    return builder.finish();
}

void print(const char* what, const Figures& f, double reference, double goal) {
    // The goal is judged on the best round, not the median, and the ratio divides that best by the
    // reference passed in.
    std::printf("%-34s best %8.3f ms  median %8.3f ms  ratio %7.2f  goal <= %.0f ms: %s\n", what, f.best(),
                f.median(), f.best() / reference, goal, f.best() <= goal ? "met" : "MISSED");
}

}  // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilldex-bench-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place and needs a writable, null-terminated buffer, hence the
    // copy into a vector.
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return 1;
    std::filesystem::path folder = name.data();
    std::string database = (folder / "bench.adb").string(), ini = (folder / "quilldex.ini").string();
    if (!makeDatabase(database)) return 1;
    std::ofstream(ini) << "[main]\nadb=" << database << "\n[tutor]\nntopics=12\nlearned=YYYYYYYYYYYY\n";

    Figures reference, start, typeAhead, fuzzy;
    for (int round = 0; round < kRounds; ++round) {
        auto t = Clock::now();
        {
            // The inner block ends before the time is taken, so the reference includes destroying
            // the file object and the vector as well as reading.
            IndexFile file;
            file.open(database, IndexFile::Mode::ReadOnly);
            std::vector<std::string> keys;
            std::string key;
            file.rewind();
            while (file.next(key)) keys.push_back(key);
        }
        reference.rounds.push_back(msSince(t));

        // The driver and the app object are built anew in each round and before the clock starts,
        // so the start figure covers start() and the work it leaves for the message loop.
        platform::TestDriver driver(SIZE{1024, 768});
        resetUiContext();
        QuilldexApp app("", ini);
        app.selectionReader = [] { return std::string(); };
        t = Clock::now();
        if (app.start() != QuilldexApp::Start::Running) return 1;
        driver.runUntilIdle();
        start.rounds.push_back(msSince(t));
        // A hidden window or a partly filled list ends the run with status 1, so a start that
        // skipped work cannot pass as a fast one.
        if (!IsWindowVisible(app.mainWindow()) || SendMessage(app.lookupCombo(), CB_GETCOUNT, 0, 0) != kKeys) return 1;

        // Type-ahead: each keystroke of a name the list holds further down.
        SetFocus(app.lookupEdit());
        const std::string typed = "SetWindowMessage";
        t = Clock::now();
        for (char c : typed) {
            // Going through unsigned char keeps a negative char from being sign-extended into a
            // huge wParam.
            SendMessage(app.lookupEdit(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
            driver.runUntilIdle();
        }
        // The figure is the average per keystroke: the total is divided by the 16 letters typed.
        typeAhead.rounds.push_back(msSince(t) / static_cast<double>(typed.size()));

        // Nothing begins with these letters: each keystroke is matched fuzzily.
        SetWindowText(app.lookupEdit(), "");
        // The work caused by emptying the field is finished here, before the clock starts, so it
        // is not charged to the first letter.
        driver.runUntilIdle();
        const std::string scattered = "xwmtxt";
        t = Clock::now();
        for (char c : scattered) {
            SendMessage(app.lookupEdit(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
            driver.runUntilIdle();
        }
        fuzzy.rounds.push_back(msSince(t) / static_cast<double>(scattered.size()));
        app.finish();
        resetUiContext();
    }
    // With an error_code, remove_all reports failure without throwing, so a leftover folder cannot
    // cost the measured figures.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    std::printf("reading %d keys into a std::vector: best %.3f ms  median %.3f ms (reference)\n", kKeys,
                reference.best(), reference.median());
    print("start to a shown, filled list", start, reference.best(), kStartGoalMs);
    print("type-ahead keystroke", typeAhead, reference.best(), kTypeGoalMs);
    print("fuzzy-match keystroke", fuzzy, reference.best(), kFuzzyGoalMs);
    // A missed goal shows in the printed lines but leaves the exit status at 0.
    return 0;
}
