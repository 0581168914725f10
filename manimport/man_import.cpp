#include "man_import.h"

#include "man_page_file.h"
#include "page_import.h"
#include "roff_document.h"

#include "core/entry_key.h"
#include "core/record_stream.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

extern char** environ;

namespace {

// The most of a file list read from the package manager.
constexpr std::size_t kMaxListBytes = 64u << 20;

// Runs `query -L package` with an argument vector, its output into `out`;
// its exit status, or -1 when it could not run.
int runQuery(const std::string& query, const std::string& package, std::string& out) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = query, option = "-L", name = package;
    char* argv[] = {program.data(), option.data(), name.data(), nullptr};
    pid_t child = -1;
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (error != 0) {
        ::close(ends[0]);
        return -1;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (out.size() < kMaxListBytes) out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool ManImport::KeyOrder::operator()(const std::string& a, const std::string& b) const {
    return compareKeys(a, b) < 0;
}

std::vector<std::string> ManImport::defaultFolders() {
    return {"/usr/share/man/man2", "/usr/share/man/man3"};
}

std::string ManImport::pageNameOf(const std::string& path) {
    std::string base = std::filesystem::path(path).filename().string();
    if (base.size() > 3 && base.compare(base.size() - 3, 3, ".gz") == 0) base.resize(base.size() - 3);
    std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == base.size()) return base;
    return base.substr(0, dot) + "(" + base.substr(dot + 1) + ")";
}

ManImport::PackagePages ManImport::packagePages(const std::string& package, const std::string& query) {
    PackagePages out;
    // Debian's package names: lower case letters, digits and "+-.".
    bool valid = package.size() >= 2 && std::isalnum(static_cast<unsigned char>(package[0]));
    for (char c : package)
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '+' ||
              c == '-' || c == '.'))
            valid = false;
    if (!valid) {
        out.problem = "\"" + package + "\" is not a Debian package name";
        return out;
    }
    // Asked of the package manager, never read from its database: dpkg
    // keeps that to itself.
    std::string listed;
    const int status = runQuery(query, package, listed);
    if (status < 0) {
        out.problem = "cannot run " + query + " to list the files of package " + package;
        return out;
    }
    if (status != 0) {
        out.problem = "package " + package + " is not installed (" + query + " -L knows no files of it)";
        return out;
    }
    std::istringstream list(listed);
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (const char* folder : {"/usr/share/man/man2/", "/usr/share/man/man3/"}) {
            std::string_view f = folder;
            if (line.size() > f.size() && line.compare(0, f.size(), f) == 0 &&
                line.find('/', f.size()) == std::string::npos)
                out.files.push_back(line);
        }
    }
    if (out.files.empty()) out.problem = "package " + package + " installs no pages in sections 2 and 3";
    return out;
}

void ManImport::addPath(const std::string& path) {
    struct stat info {};
    auto refuse = [&](const std::string& why) {
        ++counts_.pagesUnreadable;
        counts_.problems.push_back(path + ": " + why);
        counts_.failures.push_back(path + ": " + why);
    };
    if (::stat(path.c_str(), &info) != 0) {
        refuse(std::strerror(errno));
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        std::vector<std::string> files;
        std::error_code error;
        std::filesystem::directory_iterator it(path, error), end;
        for (; !error && it != end; it.increment(error)) {
            std::error_code typeError;
            if (it->is_regular_file(typeError)) files.push_back(it->path().string());
        }
        if (error) {
            refuse(error.message());
            return;
        }
        addListed(std::move(files));
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        refuse("not a regular file or a folder");
        return;
    }
    std::string problem;
    if (!addFile(path, &problem)) counts_.failures.push_back(path + ": " + problem);
}

void ManImport::addFiles(const std::vector<std::string>& files) { addListed(files); }

void ManImport::addListed(std::vector<std::string> files) {
    // Pages first, then the links to them, so that a page is read and
    // named as itself before any link to it comes up.
    std::vector<std::string> pages, links;
    for (auto& f : files) {
        std::error_code error;
        (std::filesystem::is_symlink(f, error) ? links : pages).push_back(std::move(f));
    }
    std::sort(pages.begin(), pages.end());
    std::sort(links.begin(), links.end());
    for (const auto& f : pages) addFile(f);
    for (const auto& f : links) addFile(f);
}

bool ManImport::addFile(const std::string& path, std::string* problem) {
    // Installed pages are often links to the page that describes a whole
    // family; each file is read once, under its own name.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (!readFiles_.insert({info.st_dev, info.st_ino}).second) {
            ++counts_.aliasPages;
            return true;
        }
    }
    std::string name = path;
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        std::filesystem::path real = std::filesystem::canonical(path, error);
        if (!error) name = real.string();
    }
    ManPageText page = readManPageFile(path);
    if (!page.ok) {
        ++counts_.pagesUnreadable;
        counts_.problems.push_back(path + ": " + page.problem);
        if (problem) *problem = page.problem;
        return false;
    }
    addPageText(page.text, pageNameOf(name));
    return true;
}

void ManImport::countFigures(const RecordFigures& f, int sign) {
    counts_.withParameters += sign * f.withParameters;
    counts_.withDescribedParameter += sign * f.describedParameter;
    counts_.withAllParametersDescribed += sign * f.allParametersDescribed;
    counts_.onPagesListingConstants += sign * f.onPageListingConstants;
    counts_.withAlternatives += sign * f.withAlternatives;
}

void ManImport::addPageText(std::string_view source, const std::string& pageName) {
    // A NUL would cut a record short for every reader of the export.
    if (source.find('\0') != std::string_view::npos) {
        ++counts_.pagesUnreadable;
        counts_.problems.push_back(pageName + ": holds NUL bytes: not a roff source");
        return;
    }
    ++counts_.pagesRead;
    RoffDocument document = RoffDocument::parse(source);
    ImportCounts pageCounts;
    std::vector<PageFunction> functions = importPage(document, pageName, pageCounts);
    for (auto& f : functions) {
        FunctionDescription& d = f.description;
        if (EntryKey::check(d.key()) != EntryKey::Check::Ok) {
            ++pageCounts.tooLong;
            continue;
        }
        // A function's own page wins over an overview that also declares
        // it; between equals the first page read keeps it: pages are read
        // in name order, so the result does not depend on the file system.
        auto found = records_.find(d.key());
        if (found != records_.end()) {
            // One function, whichever pages declare it.
            ++pageCounts.repeatedAcrossPages;
            --pageCounts.functionsDeclared;
            if (f.rank >= found->second.rank) continue;
        }
        std::string text = d.serialise();
        bool dropped = false;
        if (text.size() > RecordStream::kMaxRecordLength) {
            // The converter refuses records this long: keep the description
            // without its offered values rather than lose it.
            for (int i = 0; i < d.argumentCount(); ++i) d.argument(i)->clearAlternatives();
            text = d.serialise();
            dropped = true;
            f.figures.withAlternatives = false;
        }
        if (text.size() > RecordStream::kMaxRecordLength) {
            ++pageCounts.tooLong;
            continue;
        }
        if (dropped) ++pageCounts.alternativesDropped;
        if (found != records_.end()) {
            countFigures(found->second.figures, -1);
            found->second = {std::move(text), f.rank, f.figures};
        } else {
            records_.emplace(d.key(), Kept{std::move(text), f.rank, f.figures});
            ++pageCounts.functionsImported;
        }
        countFigures(f.figures, 1);
    }
    counts_.add(pageCounts);
}

std::string ManImport::exportText() const {
    std::string out;
    for (const auto& [key, kept] : records_) out += kept.text;
    out += "[@EOF]\n";
    return out;
}
