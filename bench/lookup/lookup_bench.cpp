// What one look-up costs: `adbtool show DB KEY` against `cdb -q DB KEY` on
// the same records, each a whole process from start to exit, at 10 000 to
// 1 000 000 keys. A look-up should cost what one look-up needs: within 2x of
// cdb at 100 000 keys, and flat as the database grows.
//
// Usage: lookup_bench [folder-for-scratch-files] [largest-size]
// The scratch files go to /dev/shm when there is one, so the figures measure
// the programs rather than the disk. Each tool looks up the same keys, spread
// over the key range (the first, the last, and others at random); every run
// is timed and the best and the median are shown. The last line printed is
// the verdict.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Record {
    std::string key;
    std::string body;
};

const char* const kVerbs[] = {"Get", "Set", "Create", "Destroy", "Find", "Load", "Enum", "Is", "Show", "Draw"};
const char* const kNouns[] = {"Window", "Dialog", "Menu", "Cursor", "Icon", "Bitmap", "Brush", "Pen", "Font",
                              "Region", "Palette", "Clipboard", "Caret", "Timer", "Hook", "Module"};

// Records shaped like the shipped ones (one key in ten a class member), in
// shuffled order; bodies of about 200 bytes.
std::vector<Record> makeRecords(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Record> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = std::string(kVerbs[random() % 10]) + kNouns[random() % 16] + std::to_string(i);
        std::string key = random() % 10 == 0 ? "C" + std::string(kNouns[random() % 16]) + "::" + name : name;
        std::string body = "[@Key]" + key + "\n[@Function]does " + name +
                           "\n[@Arg]BOOL@@nonzero when it worked\n[@Arg]HWND@hwnd@the window\n"
                           "[@Arg]int@n@how many\n[@Includes]windows.h\n";
        records.push_back({std::move(key), std::move(body)});
    }
    std::shuffle(records.begin(), records.end(), random);
    return records;
}

// One run of a program, its output thrown away: the seconds it took, or
// none when it could not start or did not exit 0.
std::optional<double> timeRun(const std::vector<std::string>& argv, const std::string& in = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copies = argv;
    std::vector<char*> args;
    for (std::string& a : copies) args.push_back(a.data());
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return seconds;
}

struct Figures {
    double best = 0;
    double median = 0;
};

Figures figuresOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return {times.front(), n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2};
}

struct Size {
    std::size_t keys;
    Figures ours;
    Figures cdb;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string scratch = argc > 1 ? argv[1] : (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
    const std::size_t largest = argc > 2 ? std::stoul(argv[2]) : 1000000;
    const std::string folder = scratch + "/quill-lookup-bench-" + std::to_string(::getpid());
    fs::create_directories(folder);
    const std::string bin = fs::canonical("/proc/self/exe").parent_path();

    std::vector<Size> results;
    const char* failure = nullptr;
    for (std::size_t keys : {std::size_t{10000}, std::size_t{100000}, std::size_t{300000}, std::size_t{1000000}}) {
        if (keys > largest) break;
        const std::vector<Record> records = makeRecords(keys, 7);
        const std::string base = folder + "/api" + std::to_string(keys);
        {
            std::ofstream text(base + ".txt", std::ios::binary);
            std::ofstream cdbInput(base + ".cdbin", std::ios::binary);
            for (const Record& r : records) {
                text << r.body;
                cdbInput << '+' << r.key.size() << ',' << r.body.size() << ':' << r.key << "->" << r.body << '\n';
            }
            text << "[@EOF]\n";
            cdbInput << '\n';
        }
        if (!timeRun({bin + "/encanter", base + ".adb"})) {
            failure = "encanter could not build the database";
            break;
        }
        if (!timeRun({"cdb", "-c", base + ".cdb"}, base + ".cdbin")) {
            failure = "cdb could not be run; is tinycdb installed?";
            break;
        }
        // The same keys for both, spread over the whole key range.
        std::vector<std::string> sorted;
        for (const Record& r : records) sorted.push_back(r.key);
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::string> probes = {sorted.front(), sorted.back()};
        std::mt19937 random(11);
        while (probes.size() < 40) probes.push_back(records[random() % records.size()].key);

        std::vector<double> ours, cdb;
        // Interleaved, so a slow moment of the machine falls on both alike;
        // the first round warms the caches and is not counted.
        for (int round = 0; round < 4 && !failure; ++round) {
            for (const std::string& key : probes) {
                const std::optional<double> a = timeRun({bin + "/adbtool", "show", base + ".adb", key});
                const std::optional<double> b = timeRun({"cdb", "-q", base + ".cdb", key});
                if (!a || !b) {
                    failure = !a ? "adbtool show failed" : "cdb -q failed";
                    break;
                }
                if (round == 0) continue;
                ours.push_back(*a);
                cdb.push_back(*b);
            }
        }
        if (failure) break;
        results.push_back({keys, figuresOf(ours), figuresOf(cdb)});
        const Size& s = results.back();
        std::printf("%8zu keys  adbtool show  best %6.2f ms  median %6.2f ms   cdb -q  best %6.2f ms  median %6.2f ms"
                    "   ratio of medians %5.2fx  of bests %5.2fx\n",
                    keys, s.ours.best * 1e3, s.ours.median * 1e3, s.cdb.best * 1e3, s.cdb.median * 1e3,
                    s.ours.median / s.cdb.median, s.ours.best / s.cdb.best);
        std::fflush(stdout);
        fs::remove(base + ".txt");
        fs::remove(base + ".cdbin");
        fs::remove(base + ".adb");
        fs::remove(base + ".cdb");
    }
    fs::remove_all(folder);
    if (failure) {
        std::printf("verdict: FAIL (%s)\n", failure);
        return 1;
    }

    std::vector<std::string> problems;
    for (const Size& s : results) {
        if (s.keys == 100000 && s.ours.median > 2 * s.cdb.median)
            problems.push_back("adbtool show slower than 2x cdb -q at 100000 keys");
    }
    if (results.size() >= 2) {
        const double growth = results.back().ours.median / results.front().ours.median;
        std::printf("adbtool show, median at %zu keys / median at %zu keys: %5.2fx (goal: flat, <= 1.5)\n",
                    results.back().keys, results.front().keys, growth);
        if (growth > 1.5) problems.push_back("adbtool show grows with the database");
    }
    if (problems.empty()) {
        std::printf("verdict: PASS\n");
        return 0;
    }
    std::string all;
    for (const std::string& p : problems) all += (all.empty() ? "" : "; ") + p;
    std::printf("verdict: FAIL (%s)\n", all.c_str());
    return 1;
}
