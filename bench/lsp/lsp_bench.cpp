// What quill-lsp's answers cost an editor: warm completion, signature help
// and hover on the C library's database (made here from its manual pages
// with manimport and encanter), 200 of each, the median and the slowest;
// then the time from starting the server on a database of 1 000 000 keys to
// its first answer. Each figure is one request's round trip over the pipes,
// as a client sees it.
//
// Usage: lsp_bench [folder-for-scratch-files]
// Goals: median <= 5 ms and slowest <= 50 ms for each request; the first
// answer <= 100 ms after the start. The last line printed is the verdict.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Runs quill-lsp as a child process and drives it with hand-built JSON-RPC messages, one request
// at a time in the timed rounds. Server owns the child and both pipes: send() frames a body, and
// receive() cuts the next body out of a buffer that persists between calls. main() first builds a
// small database and times three request kinds on a single server, then builds a large one and
// times a fresh server per round. Both parts reduce their times through figuresOf() and fold the
// result into one flag, which becomes the verdict and the exit code.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kMedianGoalMs = 5;
constexpr double kSlowestGoalMs = 50;
constexpr double kStartGoalMs = 100;
// Caps the names kept, and so the timed requests per method; with fewer names in the database,
// fewer are timed.
constexpr int kRounds = 200;

// Runs a helper program to its end with no input or output. posix_spawn does no PATH search, so
// argv[0] has to be a path. A failed spawn, a death by signal and a non-zero exit all give false.
bool run(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The argument array needs writable char pointers, so they point into these copies, which must
    // stay alive and unresized until the spawn.
    std::vector<std::string> copies = argv;
    std::vector<char*> args;
    for (std::string& a : copies) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// quill-lsp as a child over two pipes.
class Server {
public:
    // The pipes are named from the child's side: in feeds its stdin, out carries its stdout. If a
    // pipe or the spawn fails, pid_ stays or becomes -1 and started() reports false.
    Server(const std::string& program, const std::string& database) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The child must not keep the parent's ends. With its own copy of in[1] open, it would
        // never see end of file on stdin after the parent closes to_.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string p = program, flag = "--db", db = database;
        char* args[] = {p.data(), flag.data(), db.data(), nullptr};
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args, environ) != 0) pid_ = -1;
        // The parent then drops the child's ends as well; while it held out[1], a read from a dead
        // server would block rather than report end of file.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    // Closes the pipes before stopping the child, then waits for it, so no zombie is left and one
    // round's server is gone before the next starts.
    ~Server() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }

    void send(const std::string& body) {
        const std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        std::size_t at = 0;
        // A write to a pipe may take only part of the frame, so it goes on from where the last one
        // stopped.
        while (at < framed.size()) {
            const ssize_t n = ::write(to_, framed.data() + at, framed.size() - at);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }
    // The next message's body; empty after 10 s without one.
    std::string receive() {
        for (;;) {
            const std::size_t head = buffer_.find("\r\n\r\n");
            if (head != std::string::npos) {
                // Takes the number after the first colon, so Content-Length has to be the first
                // header; stoul skips the space and stops at the carriage return. For
                // "Content-Length: 52" head is 18, the body starts at 22, and 74 bytes must be
                // buffered before it is cut out.
                const std::size_t length = std::stoul(buffer_.substr(buffer_.find(':') + 1, head));
                if (buffer_.size() >= head + 4 + length) {
                    std::string body = buffer_.substr(head + 4, length);
                    // Erases just this message; bytes of a following one stay for the next call.
                    buffer_.erase(0, head + 4 + length);
                    return body;
                }
            }
            pollfd p{from_, POLLIN, 0};
            // The limit applies to each wait for more bytes, not to the whole message. End of file
            // or a read error also gives an empty body.
            if (::poll(&p, 1, 10000) <= 0) return {};
            char chunk[65536];
            const ssize_t n = ::read(from_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    // Bytes read but not yet returned; may hold part of a message or several.
    std::string buffer_;
};

// Escapes text for a JSON string: quote and backslash get a backslash in front, a newline becomes
// the two characters \n. Other control characters pass through unchanged.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// Line and character count from zero, as the protocol defines positions.
std::string request(int id, const char* method, int line, int character) {
    return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":\"" + method +
           "\",\"params\":{\"textDocument\":{\"uri\":\"file:///bench.c\"},\"position\":{\"line\":" + std::to_string(line) +
           ",\"character\":" + std::to_string(character) + "}}}";
}

const char* kInitialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{"textDocument":{"completion":{"completionItem":{"snippetSupport":true}},"hover":{"contentFormat":["markdown"]}}}}})";

std::string openDocument(const std::string& text) {
    return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///bench.c","languageId":"c","version":1,"text":")" +
           escaped(text) + "\"}}}";
}

struct Figures {
    double median = 0, slowest = 0;
};

// Needs at least one time. An even count averages the middle two, so 200 times use ms[99] and
// ms[100]; seven use ms[3].
Figures figuresOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    return {n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2, ms.back()};
}

double since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
    const std::string scratch = argc > 1 ? argv[1] : (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
    // The process id keeps simultaneous runs out of each other's folder.
    const std::string folder = scratch + "/quill-lsp-bench-" + std::to_string(::getpid());
    fs::create_directories(folder);
    const std::string bin = fs::canonical("/proc/self/exe").parent_path();
    const std::string server = bin + "/quill-lsp";
    bool met = true;

    // The C library's database, from its manual pages.
    const std::string libc = folder + "/libc.adb";
    // encanter is given only the .adb path while the text goes to a .txt of the same base name, so
    // the two names must stay paired. It runs only if manimport succeeded.
    if (!run({bin + "/manimport", "-o", folder + "/libc.txt"}) || !run({bin + "/encanter", libc})) {
        std::printf("the C library's database could not be made (manimport, encanter)\nverdict: FAIL\n");
        fs::remove_all(folder);
        return 1;
    }
    std::vector<std::string> names;
    {
        std::ifstream text(folder + "/libc.txt");
        std::string line;
        // Collects keys without a colon; 6 is the length of "[@Key]".
        while (std::getline(text, line))
            if (line.rfind("[@Key]", 0) == 0 && line.find(':') == std::string::npos) names.push_back(line.substr(6));
    }
    std::printf("the C library's database: %zu functions\n", names.size());
    // The fixed seed makes repeated runs on the same database pick the same names.
    std::mt19937 random(7);
    std::shuffle(names.begin(), names.end(), random);
    if (names.size() > kRounds) names.resize(kRounds);

    {
        Server lsp(server, libc);
        if (!lsp.started()) {
            std::printf("quill-lsp did not start\nverdict: FAIL\n");
            return 1;
        }
        lsp.send(kInitialize);
        lsp.receive();
        // One line per name: "    NAME(" with the cursor after the bracket,
        // so each request has its own name to answer.
        std::string document = "#include <stdio.h>\n\nint main(void) {\n";
        for (const std::string& name : names) document += "    " + name + "(a, \n";
        document += "}\n";
        lsp.send(openDocument(document));
        const char* methods[] = {"textDocument/completion", "textDocument/signatureHelp", "textDocument/hover"};
        const char* labels[] = {"warm completion", "warm signature help", "warm hover"};
        int id = 1;
        for (int m = 0; m < 3; ++m) {
            // Warm: once over every name before the timed rounds.
            for (int pass = 0; pass < 2; ++pass) {
                std::vector<double> times;
                for (std::size_t i = 0; i < names.size(); ++i) {
                    const int line = 3 + static_cast<int>(i);
                    // Completion of the name's first three letters; the others inside the call.
                    const int character = m == 0 ? 4 + static_cast<int>(std::min<std::size_t>(3, names[i].size()))
                                        : m == 1 ? 4 + static_cast<int>(names[i].size()) + 4
                                                 : 5;
                    const auto start = Clock::now();
                    lsp.send(request(id++, methods[m], line, character));
                    // The next message is taken as the answer without checking its id, so this
                    // relies on one message per request.
                    if (lsp.receive().empty()) {
                        std::printf("%s: no answer\nverdict: FAIL\n", labels[m]);
                        return 1;
                    }
                    times.push_back(since(start));
                }
                if (pass == 0) continue;
                const Figures f = figuresOf(times);
                std::printf("%s, median of %zu: %.3f ms (goal <= %.0f ms)\n", labels[m], times.size(), f.median,
                            kMedianGoalMs);
                std::printf("%s, slowest of %zu: %.3f ms (goal <= %.0f ms)\n", labels[m], times.size(), f.slowest,
                            kSlowestGoalMs);
                met = met && f.median <= kMedianGoalMs && f.slowest <= kSlowestGoalMs;
            }
        }
    }

    // Start to the first answer on 1 000 000 keys.
    const std::string big = folder + "/big.adb";
    {
        std::ofstream text(folder + "/big.txt", std::ios::binary);
        for (int i = 0; i < 1000000; ++i) {
            // 7919 shares no factor with 1000000, so each key from fn0 to fn999999 occurs exactly
            // once, out of order: i = 1 gives fn7919, i = 127 gives fn5713. The product reaches
            // about 7.9 billion, too much for a 32-bit int, hence the long.
            const std::string key = "fn" + std::to_string((i * 7919L) % 1000000);
            text << "[@Key]" << key << "\n[@Function]does " << key << "\n[@Includes]<x.h>\n[@Arg]int@@n\n[@Arg]int@a@first\n";
        }
        text << "[@EOF]\n";
    }
    if (!run({bin + "/encanter", big})) {
        std::printf("the database of 1 000 000 keys could not be made\nverdict: FAIL\n");
        return 1;
    }
    std::vector<double> starts;
    for (int round = 0; round < 7; ++round) {
        // The clock starts before the constructor, so process creation counts; the server's
        // shutdown comes after the time is stored and does not.
        const auto start = Clock::now();
        Server lsp(server, big);
        lsp.send(kInitialize);
        lsp.send(openDocument("int x = fn12345"));
        // Character 15 is the end of "int x = fn12345". All three messages go out without waiting
        // for the initialize answer.
        lsp.send(request(1, "textDocument/completion", 0, 15));
        std::string body;
        // Skips the answer with id 0 and anything else until id 1 arrives; an empty body ends the
        // loop and fails the check below.
        do body = lsp.receive();
        while (!body.empty() && body.find("\"id\":1") == std::string::npos);
        if (body.find("fn12345") == std::string::npos) {
            std::printf("start on 1 000 000 keys: no completion answer\nverdict: FAIL\n");
            return 1;
        }
        starts.push_back(since(start));
    }
    const Figures s = figuresOf(starts);
    std::printf("start to the first answer, 1000000 keys, median of %zu: %.2f ms (goal <= %.0f ms)\n", starts.size(),
                s.median, kStartGoalMs);
    met = met && s.median <= kStartGoalMs;
    fs::remove_all(folder);
    std::printf("verdict: %s\n", met ? "PASS" : "FAIL");
    return met ? 0 : 1;
}
