// quill-lsp: the function databases in any editor with a language client,
// over standard input and output.
#include "database_set.h"
#include "default_databases.h"
#include "language_server.h"

#include "core/program_options.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Kept apart from 0 and 1, which exitStatus() gives for an ended session, so a caller can tell a
// bad command line.
constexpr int kFailed = 2;

constexpr ProgramHelp kHelp = {
    "quill-lsp",
    "answers an editor's language client from function databases: completion, signature help, hover, includes",
    "usage: quill-lsp [--db FILE]... [--stdio]\n"
    "  --db FILE  a database to answer from (repeatable, the first that holds a name wins);\n"
    "             without one: the default database of quilldex.ini, every .adb beside the\n"
    "             programs and every .adb in $XDG_DATA_HOME/quillery/\n"
    "  --stdio    accepted and ignored: the server always speaks over standard input and output\n",
};

// write() may take only part of the bytes, so the rest is offered again until none is left. An
// interrupted call is repeated; any other failure, or a write of nothing, gives false.
bool writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    if (answerStandardOption(argc, argv, kHelp, status)) return status;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A "--db" that comes last has no value to take, so it falls through to the unknown
        // argument error.
        if (argument == "--db" && i + 1 < argc) {
            paths.emplace_back(argv[++i]);
        } else if (argument.starts_with("--db=")) {
            paths.emplace_back(argument.substr(5));
        } else if (argument == "--stdio") {
        } else {
            std::fprintf(stderr, "quill-lsp: unknown argument %s (quill-lsp --help for usage)\n", argv[i]);
            return kFailed;
        }
    }
    if (paths.empty()) paths = defaultDatabases();
    if (paths.empty()) std::fprintf(stderr, "quill-lsp: no database found; every answer will be empty\n");

    // A client that goes away is seen as a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Declared before the server, which keeps a reference to it, so that it is destroyed after the
    // server.
    DatabaseSet databases;
    for (std::string& path : paths) databases.add(std::move(path));
    bool writeFailed = false;
    // Once one write has failed, writeAll is not called again, since the || stops first; the rest
    // of the batch is worked through silently and then the loop ends.
    LanguageServer server(
        databases, [&writeFailed](std::string_view framed) { writeFailed = writeFailed || !writeAll(framed); },
        [](std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); });
    // A begin and end with no request between them, just so that unreadable databases are reported
    // at the start. The end() matters: without it writers could be kept waiting until the first
    // request.
    databases.begin();
    for (std::size_t i = 0; i < databases.size(); ++i)
        if (databases.at(i).openStatus() != IndexFile::OpenStatus::Ok)
            std::fprintf(stderr, "quill-lsp: %s cannot be read now; it is tried again at each request\n",
                         databases.at(i).path().c_str());
    databases.end();

    std::vector<char> buffer(1 << 16);
    std::string batch;
    while (!server.exited() && !writeFailed) {
        const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the client is gone: as an exit
        batch.assign(buffer.data(), static_cast<std::size_t>(n));
        // Whatever else has come already is read too, so a cancellation
        // sent right after its request is seen before the request is worked on.
        pollfd more{STDIN_FILENO, POLLIN, 0};
        // A poll timeout of 0 never waits, so a lone request is answered at once. The size is
        // tested before each read, so a batch can pass 1 MiB by at most one buffer, less a byte.
        while (batch.size() < (1u << 20) && ::poll(&more, 1, 0) > 0 && (more.revents & POLLIN)) {
            const ssize_t m = ::read(STDIN_FILENO, buffer.data(), buffer.size());
            // What was gathered is still answered; at the end of input the outer read meets it
            // again and leaves the loop.
            if (m <= 0) break;
            batch.append(buffer.data(), static_cast<std::size_t>(m));
        }
        server.receive(batch);
    }
    return server.exitStatus();
}
