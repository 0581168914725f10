// How fast the converters are, against tools that do the same job on the
// same records: cdb -c / cdb -d (a constant database build and dump), one
// sqlite3 import in a single transaction, and cat of the same bytes.
//
// Usage: convert_bench [folder-for-scratch-files]
// The scratch files go to /dev/shm when there is one, so the figures measure
// the programs rather than the disk; name a folder to measure on a disk.
// The last line printed is the verdict.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Builds synthetic records, writes the same set as converter text, cdb input and SQL, times each
// program on its form, and turns ratios of the best times into a verdict and an exit status. For
// each size, main calls measure, which takes its data from makeRecords and its figures from best,
// which in turn calls timeRun once per run. A program that fails gives an empty optional, which
// travels up to main and ends the benchmark. The runs share files by path, so their order matters:
// a dump comes after the build that is given the same path. POSIX leaves it to the program to
// declare environ, which timeRun hands to the programs it starts.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The key also stands inside body as its [@Key] line; it is kept apart because the cdb and SQL
// forms need it as a field of its own.
struct Record {
    std::string key;
    std::string body;
};

const char* const kVerbs[] = {"Get", "Set", "Create", "Destroy", "Find", "Load", "Enum", "Is", "Show", "Draw",
                              "Open", "Close", "Read", "Write", "Post", "Send", "Query", "Register", "Free", "Copy"};
const char* const kNouns[] = {"Window", "Dialog", "Menu", "Cursor", "Icon", "Bitmap", "Brush", "Pen", "Font",
                              "Region", "Palette", "Clipboard", "Caret", "Timer", "Hook", "Module", "Profile",
                              "Atom", "Resource", "Message", "Class", "Rect", "Text", "Item", "Prop", "Scroll"};
const char* const kTails[] = {"", "Ex", "Data", "Info", "Pos", "Text", "Long", "Word", "Handle", "Count",
                              "Indirect", "Param", "Attributes", "State", "Extent", "Name"};
const char* const kTypes[] = {"HWND", "HDC", "int", "UINT", "WORD", "DWORD", "LPCSTR", "LPSTR", "BOOL", "LPARAM",
                              "WPARAM", "HINSTANCE", "HMENU", "LPRECT", "HGDIOBJ"};
const char* const kWords[] = {"the", "window", "handle", "of", "a", "to", "which", "is", "given", "buffer",
                              "size", "in", "bytes", "that", "receives", "new", "old", "value", "flags",
                              "position", "or", "zero", "if", "none", "for", "each", "child", "parent"};

// The array is taken by reference so that N is deduced, and a list can grow without a count to
// keep in step. Each call draws one number, so an added or removed call changes all the data that
// follows.
template <std::size_t N>
const char* pick(std::mt19937& random, const char* const (&list)[N]) {
    return list[random() % N];
}

std::string sentence(std::mt19937& random, int words) {
    std::string s;
    for (int i = 0; i < words; ++i) {
        if (i) s += ' ';
        s += pick(random, kWords);
    }
    return s;
}

// Descriptions shaped like the shipped ones, about 400 bytes each, with
// unique keys (one in ten a class member), in shuffled order.
std::vector<Record> makeRecords(std::size_t count, std::uint32_t seed) {
    // A seed repeats its records within one build. Another compiler or library may give others,
    // since the order of the draws inside one expression and the steps of std::shuffle are not
    // fixed by the standard.
    std::mt19937 random(seed);
    std::vector<Record> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The index makes the names unique: no word in the lists holds a digit, so the digits at
        // the end are exactly i. Record 42 may be GetMenuEx42 or, as a class member,
        // CPen::GetMenuEx42, and no other record can end in the same number.
        std::string name = std::string(pick(random, kVerbs)) + pick(random, kNouns) + pick(random, kTails) +
                           std::to_string(i);
        std::string key = (random() % 10 == 0) ? "C" + std::string(pick(random, kNouns)) + "::" + name : name;
        std::string body = "[@Key]" + key + "\n[@Version]3.1\n[@Function]" + sentence(random, 9) +
                           "\n[@See Also]" + pick(random, kVerbs) + pick(random, kNouns) + " " +
                           pick(random, kVerbs) + pick(random, kNouns) + "\n[@Includes]windows.h\n";
        // This line leaves the name between its two @ signs empty; the two to four lines from the
        // loop below carry arg0, arg1 and so on there.
        body += "[@Arg]" + std::string(pick(random, kTypes)) + "@@" + sentence(random, 5) + "\n";
        int arguments = 2 + static_cast<int>(random() % 3);
        for (int a = 0; a < arguments; ++a) {
            body += "[@Arg]" + std::string(pick(random, kTypes)) + "@arg" + std::to_string(a) + "@" +
                    sentence(random, 6) + "\n";
        }
        if (random() % 3 == 0) body += "[@Xor]NULL " + sentence(random, 4) + "\n";
        records.push_back({std::move(key), std::move(body)});
    }
    std::shuffle(records.begin(), records.end(), random);
    return records;
}

// The temporary stream closes at the end of the statement, so the bytes have left its buffer
// before a later step opens the file. Binary mode keeps the byte count equal to the string's.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs a program (found on PATH when the name has no '/') with its standard
// input and output redirected, and gives the seconds it took, or none when
// it failed.
std::optional<double> timeRun(const std::vector<std::string>& argv, const std::string& in, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The new process carries out these opens before its program begins, so this process keeps its
    // own standard streams. Output is truncated on each run and does not pile up over the repeats.
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp wants pointers to writable characters, which the const argv cannot give. args
    // points into these strings, so copies must stay unchanged until the spawn is done.
    std::vector<std::string> copies = argv;
    std::vector<char*> args;
    for (std::string& a : copies) args.push_back(a.data());
    args.push_back(nullptr);
    // The clock covers process start, the run and the wait for its exit, but not the preparation
    // above.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, and on failure there is no child to wait for.
    if (spawned != 0) return std::nullopt;
    int status = 0;
    ::waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Death by a signal counts as a failure just like a non-zero exit status, so a crash cannot
    // pass for a fast run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return seconds;
}

// The best and the median of a few runs: the verdict goes by the best, so
// one slow start on a busy machine does not decide; the median shows how
// much the runs spread.
struct Figures {
    // Both figures are in seconds; main multiplies by 1000 when it prints.
    double best = 0;
    double median = 0;
};

// Runs the program five times and gives up at the first failure, so a figure never rests on fewer
// runs. The before step is called ahead of each run and outside the timed span. With five sorted
// times the median is index 5 / 2 = 2, the third smallest.
std::optional<Figures> best(const std::vector<std::string>& argv, const std::string& in, const std::string& out,
                            const std::function<void()>& before = {}) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        if (before) before();
        std::optional<double> t = timeRun(argv, in, out);
        if (!t) return std::nullopt;
        times.push_back(*t);
    }
    std::sort(times.begin(), times.end());
    return Figures{times.front(), times[times.size() / 2]};
}

// Doubles each single quote, as SQL string literals need: it's becomes 'it''s'. Line feeds pass
// through unchanged, since a literal may span lines.
std::string sqlQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c;
        if (c == '\'') q += '\'';
    }
    return q + "'";
}

// The results for one record count; bytes is the size of the converter text, with its closing
// [@EOF] line.
struct Timings {
    std::size_t records = 0;
    std::size_t bytes = 0;
    Figures encanter, decanter, cdbCreate, cdbDump, sqlite, cat;
};

std::optional<Timings> measure(const std::string& folder, const std::string& bin, std::size_t count) {
    // Adding the count to the seed gives each size its own data, the same again on each run of
    // this build.
    std::vector<Record> records = makeRecords(count, 0x5eed0000u + static_cast<std::uint32_t>(count));
    std::string text, cdbInput, sql = "BEGIN;\nCREATE TABLE api(key TEXT PRIMARY KEY, body TEXT);\n";
    for (const Record& r : records) {
        text += r.body;
        // A cdb input record is +key length,data length:key->data and a line feed. A 7-byte key
        // GetPen7 with a 300-byte body begins +7,300:GetPen7->. The lengths let the body hold line
        // feeds of its own.
        cdbInput += "+" + std::to_string(r.key.size()) + "," + std::to_string(r.body.size()) + ":" + r.key + "->" +
                    r.body + "\n";
        sql += "INSERT OR IGNORE INTO api VALUES(" + sqlQuote(r.key) + "," + sqlQuote(r.body) + ");\n";
    }
    text += "[@EOF]\n";
    // An empty line marks the end of cdb's input.
    cdbInput += "\n";
    sql += "COMMIT;\n";

    const std::string base = folder + "/bench" + std::to_string(count);
    const std::string original = base + ".source";
    writeFile(original, text);
    writeFile(base + ".cdbin", cdbInput);
    writeFile(base + ".sql", sql);
    const std::string devnull = "/dev/null";

    Timings t;
    t.records = count;
    t.bytes = text.size();
    // encanter is given only the .adb path, and the text is laid beside it under the same base
    // name. A fresh copy before each run gives every run the same input, whatever the last one did
    // to it.
    auto restoreText = [&] { fs::copy_file(original, base + ".txt", fs::copy_options::overwrite_existing); };
    // A database left by the previous run would already hold the table api, and CREATE TABLE would
    // fail. Removing a file that does not exist is no error, so the first run needs no special
    // case.
    auto dropSqlite = [&] { fs::remove(base + ".sqlite"); };
    std::optional<Figures> enc = best({bin + "/encanter", base + ".adb"}, devnull, devnull, restoreText);
    std::optional<Figures> dec = best({bin + "/decanter", base + ".adb"}, devnull, devnull);
    std::optional<Figures> cdbC = best({"cdb", "-c", base + ".cdb"}, base + ".cdbin", devnull);
    std::optional<Figures> cdbD = best({"cdb", "-d", base + ".cdb"}, devnull, base + ".cdbout");
    std::optional<Figures> sqlite = best({"sqlite3", base + ".sqlite"}, base + ".sql", devnull, dropSqlite);
    std::optional<Figures> cat = best({"cat", original}, devnull, base + ".catout");
    // Names the first failure in this order, with both cdb runs under one name. It is null only
    // when all six results hold a value, which the dereferences below rely on.
    const char* missing = !enc ? "encanter" : !dec ? "decanter" : !cdbC || !cdbD ? "cdb" : !sqlite ? "sqlite3"
                                                                                          : !cat ? "cat" : nullptr;
    if (missing) {
        std::printf("%s did not run\n", missing);
        return std::nullopt;
    }
    t.encanter = *enc;
    t.decanter = *dec;
    t.cdbCreate = *cdbC;
    t.cdbDump = *cdbD;
    t.sqlite = *sqlite;
    t.cat = *cat;
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    // encanter and decanter are looked for in the folder of this executable, whatever the working
    // directory; cdb, sqlite3 and cat come from PATH.
    std::string bin = fs::canonical("/proc/self/exe").parent_path();
    std::string scratch = argc > 1                        ? std::string(argv[1])
                          : fs::is_directory("/dev/shm") ? std::string("/dev/shm")
                                                         : fs::temp_directory_path().string();
    // The process id keeps two benchmarks running at once apart. Only this subfolder is deleted at
    // the end, so a folder named by the user stays.
    std::string folder = scratch + "/quill-convert-bench-" + std::to_string(::getpid());
    fs::create_directories(folder);

    std::printf("scratch files in %s\n", scratch.c_str());
    std::vector<Timings> results;
    // The growth figures take results[0] as the small size and results[1] as the one ten times
    // larger, so this order and step must stay.
    for (std::size_t count : {std::size_t{10000}, std::size_t{100000}}) {
        std::optional<Timings> t = measure(folder, bin, count);
        if (!t) {
            fs::remove_all(folder);
            std::printf("verdict: FAIL (a program could not be run; are tinycdb and sqlite3 installed?)\n");
            return 1;
        }
        results.push_back(*t);
    }
    fs::remove_all(folder);

    std::vector<std::string> failures;
    for (const Timings& t : results) {
        std::printf("%zu records, %.1f MB of text\n", t.records, static_cast<double>(t.bytes) / 1e6);
        std::printf("  best / median, ms:\n");
        std::printf("  encanter %7.1f / %7.1f   cdb -c %7.1f / %7.1f   sqlite3 %7.1f / %7.1f   cat %6.1f / %6.1f\n",
                    t.encanter.best * 1e3, t.encanter.median * 1e3, t.cdbCreate.best * 1e3, t.cdbCreate.median * 1e3,
                    t.sqlite.best * 1e3, t.sqlite.median * 1e3, t.cat.best * 1e3, t.cat.median * 1e3);
        std::printf("  decanter %7.1f / %7.1f   cdb -d %7.1f / %7.1f\n", t.decanter.best * 1e3,
                    t.decanter.median * 1e3, t.cdbDump.best * 1e3, t.cdbDump.median * 1e3);
        // A ratio below 1 means the converter was faster. At 30 ms against 20 ms for cdb -c,
        // encCdb is 1.5 and passes; against 30 ms for sqlite3, encSql is 1.0 and fails, because a
        // tie is not faster.
        double encCdb = t.encanter.best / t.cdbCreate.best, encSql = t.encanter.best / t.sqlite.best,
               decCdb = t.decanter.best / t.cdbDump.best;
        std::printf("  encanter / cdb -c  %5.2fx best, %5.2fx median (goal <= 2)\n", encCdb,
                    t.encanter.median / t.cdbCreate.median);
        std::printf("  encanter / sqlite3 %5.2fx best, %5.2fx median (goal < 1)\n", encSql,
                    t.encanter.median / t.sqlite.median);
        std::printf("  decanter / cdb -d  %5.2fx best, %5.2fx median (goal <= 2)\n", decCdb,
                    t.decanter.median / t.cdbDump.median);
        // The cat ratios are printed for scale and take no part in the verdict.
        std::printf("  encanter / cat     %5.2fx   decanter / cat %5.2fx (best)\n", t.encanter.best / t.cat.best,
                    t.decanter.best / t.cat.best);
        std::string at = " at " + std::to_string(t.records);
        if (encCdb > 2) failures.push_back("encanter slower than 2x cdb -c" + at);
        if (encSql >= 1) failures.push_back("encanter not faster than sqlite3" + at);
        if (decCdb > 2) failures.push_back("decanter slower than 2x cdb -d" + at);
    }
    // Ten times the records would give 10x if the time were strictly linear, so the goal of 12
    // leaves some room: 20 ms growing to 230 ms is 11.5x and passes.
    double encGrowth = results[1].encanter.best / results[0].encanter.best;
    double decGrowth = results[1].decanter.best / results[0].decanter.best;
    std::printf("10k -> 100k growth: encanter %.1fx, decanter %.1fx (goal <= 12)\n", encGrowth, decGrowth);
    if (encGrowth > 12) failures.push_back("encanter grows more than 12x");
    if (decGrowth > 12) failures.push_back("decanter grows more than 12x");

    if (failures.empty()) {
        std::printf("verdict: PASS\n");
        return 0;
    }
    std::string why;
    for (const std::string& f : failures) why += (why.empty() ? "" : "; ") + f;
    std::printf("verdict: FAIL (%s)\n", why.c_str());
    return 1;
}
