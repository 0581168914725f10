// The file a database becomes when it is written one put at a time, as the
// function window and adbtool put write it, against a fresh encanter of the
// same records: 10 000 single puts of new keys, then 10 000 single puts that
// replace keys at random. Each put opens the database, stores one record
// under the lock and closes it, as one adbtool put does. The goal: after
// either run, no more than twice the fresh file.
//
//   database_bench [FOLDER]   scratch files in FOLDER (default /dev/shm)
#include "core/entry_store.h"
#include "core/index_file.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 10000;
constexpr double kGoal = 2.0;

std::string recordFor(int key, int version, std::mt19937& random) {
    // About 400 bytes, as a description with a few arguments runs.
    std::string text = "[@Key]Function" + std::to_string(100000 + key) + "\n[@Function]version " +
                       std::to_string(version) + "\n";
    const int arguments = 2 + static_cast<int>(random() % 5);
    for (int i = 0; i < arguments; ++i)
        text += "[@Arg]DWORD@argument" + std::to_string(i) + "@what argument " + std::to_string(i) +
                " means to the call, in a line of some length\n";
    return text;
}

std::string keyOf(int key) { return "Function" + std::to_string(100000 + key); }

bool runEncanter(const std::string& database) {
    // Beside this program, as every program of ours lies in bin/.
    const std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "encanter").string();
    std::vector<std::string> args = {program, database};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One put as a program makes it: open, store under the lock, close.
bool putOnce(const std::string& path, const std::string& key, const std::string& text) {
    IndexFile database;
    if (!database.open(path)) return false;
    return saveEntry(database, key, text).done();
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The fresh file for these records, made by encanter from their export.
std::uintmax_t freshSize(const fs::path& folder, const std::vector<std::string>& records) {
    const std::string text = (folder / "fresh.txt").string();
    {
        std::ofstream out(text, std::ios::binary);
        for (const std::string& r : records) out << r;
        out << "[@EOF]\n";
    }
    const std::string database = (folder / "fresh.adb").string();
    if (!runEncanter(database)) return 0;
    return fs::file_size(database);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        fs::path(argc > 1 ? argv[1] : "/dev/shm") / ("database-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "singles.adb").string();
    std::mt19937 random(27);
    std::vector<std::string> records(kKeys);
    std::vector<int> order(kKeys);
    for (int i = 0; i < kKeys; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);

    bool ok = true;
    double worst = 0;
    auto phase = [&](const char* what, auto&& nextKey) {
        std::uintmax_t largest = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kKeys && ok; ++i) {
            const int key = nextKey(i);
            records[static_cast<std::size_t>(key)] = recordFor(key, i, random);
            ok = putOnce(path, keyOf(key), records[static_cast<std::size_t>(key)]);
            largest = std::max(largest, fs::file_size(path));
        }
        const double took = seconds(start);
        const std::uintmax_t now = fs::file_size(path);
        const std::uintmax_t fresh = freshSize(folder, records);
        if (!ok || fresh == 0) {
            std::printf("%s: a put or encanter failed\n", what);
            ok = false;
            return;
        }
        const double ratio = static_cast<double>(now) / static_cast<double>(fresh);
        const double peak = static_cast<double>(largest) / static_cast<double>(fresh);
        worst = std::max(worst, ratio);
        std::printf("%-34s %9ju bytes, fresh encanter %9ju bytes: %5.2fx, largest on the way %5.2fx"
                    " (goal <= %.0f); %.1f ms a put\n",
                    what, now, fresh, ratio, peak, kGoal, 1000 * took / kKeys);
    };
    phase("10000 single puts of new keys", [&](int i) { return order[static_cast<std::size_t>(i)]; });
    phase("10000 single puts replacing keys", [&](int) { return static_cast<int>(random() % kKeys); });
    fs::remove_all(folder);
    if (!ok) {
        std::printf("verdict: FAIL (a write failed)\n");
        return 1;
    }
    std::printf("single puts / fresh encanter, largest: %.2fx (goal <= %.0f)\n", worst, kGoal);
    // On the way the file reaches twice its live records at most: past that, the rewrite.
    if (worst > kGoal) {
        std::printf("verdict: FAIL (the file passed twice the fresh one)\n");
        return 1;
    }
    std::printf("verdict: PASS\n");
    return 0;
}
