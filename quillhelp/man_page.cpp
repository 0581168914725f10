/*
 * Runs the system's man program for one keyword and turns its output into a topic of verbatim
 * lines. Control enters at show, which reduces and checks the name, finds the executable, spawns
 * it with a rebuilt environment and reads its output through a pipe until end of file, the
 * deadline or the size cap. Once the spawn has succeeded, the child is waited for whatever ends
 * the reading. The caller's topic is replaced only when the page is accepted, and no state is kept
 * between calls.
 */
#include "man_page.h"

#include "platform/kernel/spawn_attributes.h"
#include "platform/kernel/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

bool identifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool identifierChar(char c) { return identifierStart(c) || (c >= '0' && c <= '9'); }

// Monotonic, so setting the system clock cannot shorten or stretch a deadline; only the difference
// of two values means anything.
long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

}  // namespace

std::string ManPage::nameOf(std::string_view keyword) {
    // The last separator counts: "a::b::c" gives "c". A keyword ending in "::" gives an empty
    // name, which validName refuses.
    std::size_t colons = keyword.rfind("::");
    if (colons != std::string_view::npos) keyword.remove_prefix(colons + 2);
    return std::string(keyword);
}

bool ManPage::validName(std::string_view name) {
    if (name.empty() || name.size() > 255 || !identifierStart(name[0])) return false;
    for (char c : name)
        if (!identifierChar(c)) return false;
    return true;
}

bool ManPage::validSection(std::string_view section) {
    if (section.size() > 8) return false;
    // identifierChar lets the underscore through, so it is excluded here. An empty section skips
    // the loop and passes; show then leaves out -s.
    for (char c : section)
        if (!identifierChar(c) || c == '_') return false;
    return true;
}

std::string ManPage::findMan() {
    const char* path = std::getenv("PATH");
    std::string list = path && *path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    // After the last entry at is one past the size, which ends the loop: for "/a:/b" it goes 0, 3,
    // 6.
    while (at <= list.size()) {
        std::size_t end = list.find(':', at);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(at, end - at);
        at = end + 1;
        // A relative entry would name whatever folder happens to be current.
        if (folder.empty() || folder[0] != '/') continue;
        std::string candidate = folder + "/man";
        struct stat st{};
        // stat follows symbolic links, so a link to a regular file counts. The S_ISREG test keeps
        // out a folder called man, which X_OK alone would accept.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string ManPage::plainText(std::string_view output) {
    std::string out;
    out.reserve(output.size());
    for (std::size_t i = 0; i < output.size(); ++i) {
        char c = output[i];
        // At the start of a line a backspace removes nothing, so it cannot join two lines.
        if (c == '\b') {
            // "x\bx" is bold and "_\bx" underlined: keep the last character.
            if (!out.empty() && out.back() != '\n') out.pop_back();
            continue;
        }
        if (c == '\x1b') {
            // Skips to the final byte of the sequence, one from '@' to '~': of "\x1b[1mA" only "A"
            // is left. An unfinished sequence swallows the rest of the output; an escape without
            // '[' drops only itself.
            if (i + 1 < output.size() && output[i + 1] == '[') {
                i += 2;
                while (i < output.size() && !(output[i] >= '@' && output[i] <= '~')) ++i;
            }
            continue;
        }
        if (c == '\t') {
            // The column is counted in the cleaned text, after overstrikes are gone. With "ab" on
            // the line it is 2 and six blanks follow; at column 8 a full eight are added.
            std::size_t column = out.size() - (out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
            out.append(8 - column % 8, ' ');
            continue;
        }
        unsigned char u = static_cast<unsigned char>(c);
        // Compared as unsigned, because bytes from 0x80 up may be negative as plain char and would
        // be dropped as control characters.
        if ((u < 0x20 && c != '\n') || u == 0x7F) continue;
        out += c;
    }
    return out;
}

ManPage::Status ManPage::show(std::string_view section, std::string_view keyword, int width, HelpTopic& topic) {
    std::string name = nameOf(keyword);
    if (!validName(name)) return Status::BadName;
    if (!validSection(section)) return Status::BadSection;
    std::string man = findMan();
    if (man.empty()) return Status::NoMan;

    int pipeFds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the new program; the duplicate made on
    // descriptor 1 does not carry the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return Status::NoPage;
    platform::UniqueFd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);

    std::string sectionArg(section);
    std::vector<std::string> args{man};
    if (!sectionArg.empty()) args.insert(args.end(), {"-s", sectionArg});
    args.insert(args.end(), {"--", name});
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must be complete by now: a later
    // insert could move them.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    if (width < 20) width = 20;
    if (width > 250) width = 250;
    std::string widthVariable = "MANWIDTH=" + std::to_string(width);
    std::vector<std::string> fixed{widthVariable, "MANPAGER=cat", "PAGER=cat", "LC_ALL=C", "LANG=C"};
    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e) {
        // Inherited entries are dropped rather than followed by a second one of the same name. The
        // '=' in each prefix keeps LANGUAGE apart from LANG. The last four names get no new value,
        // so the user's settings for them do not reach man.
        bool replaced = false;
        for (const char* n : {"MANWIDTH=", "MANPAGER=", "PAGER=", "LC_ALL=", "LANG=", "MAN_KEEP_FORMATTING=",
                              "MANOPT=", "MANROFFOPT=", "GROFF_SGR="})
            if (std::strncmp(*e, n, std::strlen(n)) == 0) replaced = true;
        if (!replaced) envp.push_back(*e);
    }
    for (std::string& f : fixed) envp.push_back(f.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return Status::NoPage;
    // With no terminal input man cannot wait for a key, and with descriptor 2 discarded its error
    // messages are not taken for page text.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    platform::SpawnAttributes attributes;
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, man.c_str(), &actions, attributes.get(), argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy has to go before reading: while a write end is open, read never reports
    // end of file.
    writeEnd.close();
    if (spawned != 0) return Status::NoMan;

    std::string output;
    bool tooSlow = false;
    // One deadline for the whole run, so a child that trickles output cannot extend it.
    const long deadline = nowMs() + kTimeLimitMs;
    char buffer[16384];
    for (;;) {
        long left = deadline - nowMs();
        if (left <= 0) {
            tooSlow = true;
            break;
        }
        pollfd p{readEnd.get(), POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            tooSlow = ready == 0;
            break;
        }
        ssize_t got = read(readEnd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Too much output is reported as TooSlow as well, and none of it is shown.
        if (output.size() + static_cast<std::size_t>(got) > kMaxOutput) {
            tooSlow = true;
            break;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    // Killed before the wait, which would otherwise last as long as the child does.
    if (tooSlow) kill(pid, SIGKILL);
    readEnd.close();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (tooSlow) return Status::TooSlow;
    std::string text = plainText(output);
    // An exit code of 0 is not enough: output of nothing but blanks and newlines also counts as no
    // page.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.find_first_not_of(" \n") == std::string::npos)
        return Status::NoPage;

    topic = HelpTopic{};
    // "printf" with section "3" is titled "printf(3)".
    topic.title = name + (sectionArg.empty() ? std::string() : "(" + sectionArg + ")");
    std::size_t at = 0;
    // Empty lines inside the page become empty paragraphs and keep its spacing; those at the end
    // are removed below.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        HelpParagraph p{HelpParagraph::Kind::Verbatim, {}};
        p.spans.push_back(HelpSpan{text.substr(at, end - at), HelpSpan::Link::None, 0, {}});
        topic.paragraphs.push_back(std::move(p));
        at = end + 1;
    }
    while (!topic.paragraphs.empty() && topic.paragraphs.back().spans[0].text.empty()) topic.paragraphs.pop_back();
    return Status::Shown;
}
