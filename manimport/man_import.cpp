#include "man_import.h"

#include "man_page_file.h"
#include "page_import.h"
#include "roff_document.h"

#include "core/entry_key.h"
#include "core/record_stream.h"

#include <sched.h>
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
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>
#include <atomic>
#include <exception>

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

// Sets the order of the export and also decides identity: two keys that compare equal share one
// record.
bool ManImport::KeyOrder::operator()(const std::string& a, const std::string& b) const {
    return compareKeys(a, b) < 0;
}

std::vector<std::string> ManImport::defaultFolders() {
    return {"/usr/share/man/man2", "/usr/share/man/man3"};
}

std::string ManImport::pageNameOf(const std::string& path) {
    std::string base = std::filesystem::path(path).filename().string();
    // "open.2.gz" is cut to "open.2" and becomes "open(2)" below. A file called just ".gz" is not
    // cut.
    if (base.size() > 3 && base.compare(base.size() - 3, 3, ".gz") == 0) base.resize(base.size() - 3);
    std::size_t dot = base.rfind('.');
    // Without a usable suffix (no dot, only a leading one, or a dot at the end) the base name is
    // returned as it is.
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
    readInOrder({path}, true);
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
    pages.insert(pages.end(), links.begin(), links.end());
    readInOrder(pages, false);
}

bool ManImport::firstRead(const std::string& path) {
    // Installed pages are often links to the page that describes a whole
    // family; each file is read once.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (!readFiles_.insert({info.st_dev, info.st_ino}).second) {
            ++counts_.aliasPages;
            return false;
        }
    }
    return true;
}

std::string ManImport::nameToRead(const std::string& path) {
    // A link is read under the name of the page it leads to.
    std::string name = path;
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        std::filesystem::path real = std::filesystem::canonical(path, error);
        if (!error) name = real.string();
    }
    return pageNameOf(name);
}

ManImport::ReadPage ManImport::readFile(const std::string& path, const std::string& pageName) {
    ManPageText text = readManPageFile(path);
    if (!text.ok) {
        ReadPage page;
        page.name = pageName;
        page.problem = path + ": " + text.problem;
        return page;
    }
    return readPage(text.text, pageName);
}

void ManImport::readInOrder(const std::vector<std::string>& paths, bool named) {
    struct Job {
        std::string path;
        std::string name;
        ReadPage page;
    };
    std::vector<Job> jobs;
    for (const auto& path : paths) {
        if (firstRead(path)) jobs.push_back({path, "", {}});
    }
    // Reading, expanding and parsing a page touch nothing shared: they run
    // on a few threads while this one merges the records in the pages'
    // order (reading pages itself while the next one is not ready), so the
    // result is the same as one thread's.
    std::atomic<std::size_t> next{0};
    std::vector<std::atomic<bool>> done(jobs.size());
    auto readOne = [&](std::size_t k) {
        try {
            jobs[k].name = nameToRead(jobs[k].path);
            jobs[k].page = readFile(jobs[k].path, jobs[k].name);
        } catch (const std::exception& e) {  // out of memory: that page fails, the run goes on
            jobs[k].page = ReadPage{};
            jobs[k].page.problem = jobs[k].path + ": " + e.what();
        }
        done[k].store(true, std::memory_order_release);
    };
    auto work = [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < jobs.size();) readOne(k);
    };
    // As many as the processors this process may run on, so the merging
    // one is not crowded out.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    unsigned processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                              ? static_cast<unsigned>(CPU_COUNT(&allowed))
                              : std::thread::hardware_concurrency();
    unsigned threads = std::min(std::max(1u, processors), 8u);
    if (jobs.size() < 16) threads = 1;
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        while (!done[k].load(std::memory_order_acquire)) {
            std::size_t mine = next.fetch_add(1);
            if (mine < jobs.size()) readOne(mine);
            else std::this_thread::yield();
        }
        jobs[k].page.failure = named;
        addRead(std::move(jobs[k].page));
    }
    for (auto& h : helpers) h.join();
}

// Called with 1 when a record is stored and with -1 when it is replaced, so these counters
// describe just the records held.
void ManImport::countFigures(const RecordFigures& f, int sign) {
    counts_.withParameters += sign * f.withParameters;
    counts_.withDescribedParameter += sign * f.describedParameter;
    counts_.withAllParametersDescribed += sign * f.allParametersDescribed;
    counts_.onPagesListingConstants += sign * f.onPageListingConstants;
    counts_.withAlternatives += sign * f.withAlternatives;
}

std::string ManImport::buildProblem(const std::string& includes, const std::string& name) {
    return buildCheck_->problem(includes, name);
}

bool ManImport::preferWrapper(FunctionDescription& d) {
    // The C library may have gained a wrapper since the page was written
    // (pidfd_open in <sys/pidfd.h>, mount_setattr in <sys/mount.h>): where
    // the header named after the call's first word declares it, the call
    // is the wrapper's, with that header instead of <sys/syscall.h>.
    std::string header = "<sys/" + d.name().substr(0, d.name().find('_')) + ".h>";
    if (!buildProblem(header, d.name()).empty()) return false;
    std::string includes = header;
    std::istringstream words(d.includes());
    for (std::string w; words >> w;)
        if (w != "<sys/syscall.h>" && w != header) includes += " " + w;
    d.deleteArgument(1);
    d.setIncludes(includes);
    return true;
}

void ManImport::checkBuilds() {
    if (!buildCheck_) buildCheck_ = std::make_unique<BuildCheck>();
}

ManImport::ReadPage ManImport::readPage(std::string_view source, const std::string& pageName) {
    ReadPage page;
    page.name = pageName;
    // A NUL would cut a record short for every reader of the export.
    if (source.find('\0') != std::string_view::npos) {
        page.problem = pageName + ": holds NUL bytes: not a roff source";
        return page;
    }
    RoffDocument document = RoffDocument::parse(source);
    std::vector<PageFunction> functions = importPage(document, pageName, page.counts);
    // What the page says keeps its calls from building, read once when needed.
    std::optional<std::string> forced;
    std::optional<std::string> hints[2];  // buildHint without and with the library
    page.records.reserve(functions.size());
    for (auto& f : functions) page.records.push_back(makeRecord(f, document, forced, hints));
    return page;
}

ManImport::MadeRecord ManImport::makeRecord(PageFunction& f, const RoffDocument& document,
                                            std::optional<std::string>& forced, std::optional<std::string> (&hints)[2]) {
    MadeRecord made;
    FunctionDescription& d = f.description;
    made.key = d.key();
    made.rank = f.rank;
    made.keyOk = EntryKey::check(made.key) == EntryKey::Check::Ok;
    if (!made.keyOk) return made;
    if (buildCheck_ && d.callName() != d.name() && preferWrapper(d)) made.wrapperPreferred = true;
    if (buildCheck_) {
        // A system call without a wrapper needs its number, not its name.
        bool systemCall = d.callName() != d.name();
        std::string called = systemCall ? "SYS_" + d.name() : d.name();
        std::string problem = buildProblem(d.includes(), called);
        // The C library has since declared some calls in its own headers
        // rather than the kernel's the page names (close_range in
        // <unistd.h>, clock_adjtime in <time.h>): the record names the one
        // that does.
        if (!systemCall && problem.find(" is not declared") != std::string::npos)
            for (const char* header : {"<unistd.h>", "<time.h>"}) {
                std::string more = d.includes().empty() ? header : d.includes() + " " + header;
                if (d.includes().find(header) == std::string::npos && buildProblem(more, called).empty()) {
                    d.setIncludes(more);
                    problem.clear();
                    break;
                }
            }
        // A page that says its plain prototype has no wrapper, or that
        // the headers hide it, is believed over the headers' words.
        if (problem.empty() && !systemCall) {
            if (!forced) forced = forcedBuildHint(document);
            problem = *forced;
        }
        if (!problem.empty()) {
            bool libraryToo = problem.find(" is not declared") == std::string::npos;
            std::optional<std::string>& hint = hints[libraryToo];
            if (!hint) hint = buildHint(document, libraryToo);
            d.setErrors("does not build here: " + (hint->empty() ? problem : *hint + "; " + problem));
            made.notBuilding = true;
        }
    }
    made.text = d.serialise();
    if (made.text.size() > RecordStream::kMaxRecordLength) {
        // The converter refuses records this long: keep the description
        // without its offered values rather than lose it.
        for (int i = 0; i < d.argumentCount(); ++i) d.argument(i)->clearAlternatives();
        made.text = d.serialise();
        made.alternativesDropped = true;
        f.figures.withAlternatives = false;
    }
    if (made.text.size() > RecordStream::kMaxRecordLength) made.text.clear();
    made.figures = f.figures;
    return made;
}

void ManImport::addPageText(std::string_view source, const std::string& pageName) { addRead(readPage(source, pageName)); }

void ManImport::addRead(ReadPage page) {
    if (!page.problem.empty()) {
        ++counts_.pagesUnreadable;
        counts_.problems.push_back(page.problem);
        if (page.failure) counts_.failures.push_back(page.problem);
        return;
    }
    ++counts_.pagesRead;
    ImportCounts& pageCounts = page.counts;
    for (auto& made : page.records) {
        if (!made.keyOk) {
            ++pageCounts.tooLong;
            continue;
        }
        // A function's own page wins over an overview that also declares
        // it; between equals the first page read keeps it: pages are read
        // in name order, so the result does not depend on the file system.
        auto found = records_.find(made.key);
        if (found != records_.end()) {
            // One function, whichever pages declare it.
            ++pageCounts.repeatedAcrossPages;
            --pageCounts.functionsDeclared;
            if (made.rank >= found->second.rank) continue;
        }
        if (made.wrapperPreferred) {
            --pageCounts.systemCalls;
            ++pageCounts.wrappersPreferred;
        }
        if (made.notBuilding) ++pageCounts.notBuilding;
        if (made.text.empty()) {
            ++pageCounts.tooLong;
            continue;
        }
        if (made.alternativesDropped) ++pageCounts.alternativesDropped;
        if (found != records_.end()) {
            countFigures(found->second.figures, -1);
            found->second = {std::move(made.text), made.rank, made.figures};
        } else {
            records_.emplace(std::move(made.key), Kept{std::move(made.text), made.rank, made.figures});
            ++pageCounts.functionsImported;
        }
        countFigures(made.figures, 1);
    }
    counts_.add(pageCounts);
}

std::string ManImport::exportText() const {
    std::string out;
    // Nothing is put between records, so each text has to bring its own line ending. Without
    // records the result is the end mark alone.
    for (const auto& [key, kept] : records_) out += kept.text;
    out += "[@EOF]\n";
    return out;
}
