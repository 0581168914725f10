// Figures of the manual page importer over the C library's own pages (or
// the folders given, or a package's pages with --package NAME): functions
// imported of those declared, the shares with a described parameter and with
// every parameter described, the share offering values where the page lists
// constants, the time of the import (in this process, and of the manimport
// program as a whole process) against zcat of the same files, and how
// the time of one page grows with its number of prototypes.
#include "man_import.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// Turns the arguments into folders and package page lists, then times two readers over them:
// ManImport, which gets the folders and lists directly, and child zcat processes, which get the
// flat file list that pageFiles resolves. Both keep their fastest round, and the importer's counts
// come from its last one. A separate synthetic page, built at two sizes, then shows how the cost
// of one page grows. Setup problems and an unusable zcat time end the run with status 1, while the
// goals only print MET or MISSED.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Multiplying by 100.0 first makes the division floating point, so percent(1, 8) is 12.5 rather
// than 0. A whole of zero yields 0.0 instead of dividing by zero.
double percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

// The distinct page files of the folders or listed files, as the importer reads them.
std::vector<std::string> pageFiles(const std::vector<std::string>& folders, const std::vector<std::string>& listed) {
    // Shared by the folders and the listed files, so a page reachable through both, or through
    // several symbolic links, is taken once, at its first place.
    std::set<std::string> seen;
    std::vector<std::string> files;
    auto take = [&](const std::filesystem::path& path, std::vector<std::string>& into) {
        std::error_code e;
        if (!std::filesystem::is_regular_file(path, e)) return;
        // The canonical path is what makes links to one page compare equal. The error code
        // overloads keep a dangling link or a vanished file from throwing; such a path is just
        // left out.
        std::filesystem::path real = std::filesystem::canonical(path, e);
        if (!e && seen.insert(real.string()).second) into.push_back(real.string());
    };
    for (const auto& folder : folders) {
        std::error_code error;
        std::vector<std::string> here;
        // A folder that cannot be opened sets error and adds nothing. Using increment(error)
        // instead of ++ keeps a failure midway from throwing and ends the loop.
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            take(it->path(), here);
        // Directory iteration has no defined order, so each folder's files are sorted to make the
        // list repeatable, while the folders stay in the order given.
        std::sort(here.begin(), here.end());
        files.insert(files.end(), here.begin(), here.end());
    }
    std::vector<std::string> here;
    for (const auto& f : listed) take(f, here);
    std::sort(here.begin(), here.end());
    files.insert(files.end(), here.begin(), here.end());
    return files;
}

// A page declaring `n` functions, each parameter described and each page
// listing constants, as the importer's worst case of one page.
std::string pageOfPrototypes(int n) {
    std::string page = ".TH many 3\n.SH NAME\nmany \\- many functions\n.SH SYNOPSIS\n.nf\n.B #include <many.h>\n";
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        // For k = 0 this gives .BI "int many0(int " p0 ", long " q0 ); where .BI alternates bold
        // and italic, so the parameter names come out italic. The quotes keep the spaces inside
        // each argument.
        page += ".BI \"int many" + k + "(int \" p" + k + " \", long \" q" + k + " );\n";
    }
    page += ".fi\n.SH DESCRIPTION\n";
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        // The first parameter is described in prose that names its function, the second through a
        // tagged constant. Every function adds the same few lines here and in the later sections,
        // so the page's length grows nearly in step with n.
        page += ".PP\nThe\n.I p" + k + "\nargument of\n.BR many" + k + " ()\nis a number.\n.TP\n.B MANY_" + k +
                "\nA value for\n.IR q" + k + " .\n";
    }
    // Each function told apart in RETURN VALUE and STANDARDS.
    page += ".SH RETURN VALUE\nThey return 0 on success and \\-1 on error.\n";
    for (int i = 0; i < n; ++i) page += ".TP\n.BR many" + std::to_string(i) + " ()\nreturns " + std::to_string(i) + ".\n";
    page += ".SH STANDARDS\n";
    for (int i = 0; i < n; ++i) page += ".TP\n.BR many" + std::to_string(i) + " ()\nPOSIX.1-2008.\n";
    return page;
}

// Takes the fastest of three rounds. Each round starts a fresh ManImport, so nothing parsed
// earlier carries over, and the time covers both the parse and the export. The page text is built
// by the caller, outside the clock.
double pageSeconds(const std::string& page) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto start = Clock::now();
        ManImport run;
        run.addPageText(page, "many(3)");
        std::string text = run.exportText();
        best = std::min(best, seconds(Clock::now() - start));
    }
    return best;
}

// Runs `args` (args[0] the program) with its output to /dev/null and
// waits; false when it could not be started or did not end with 0.
bool runQuietly(std::vector<std::string> args, bool errorsToo) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errorsToo) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// zcat of the files into /dev/null, in batches that fit a command line.
double zcatSeconds(const std::vector<std::string>& files) {
    auto start = Clock::now();
    const std::size_t batch = 500;
    for (std::size_t i = 0; i < files.size(); i += batch) {
        std::vector<std::string> args = {"zcat", "-f"};
        for (std::size_t j = i; j < std::min(files.size(), i + batch); ++j) args.push_back(files[j]);
        if (!runQuietly(args, false)) return -1;
    }
    return seconds(Clock::now() - start);
}

// The manimport program beside this one, a whole process as a user runs
// it (the build check included), its export to /dev/null; best of five.
double programSeconds(const std::vector<std::string>& arguments) {
    std::string program = std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/manimport";
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        auto start = Clock::now();
        if (!runQuietly(args, true)) return -1;
        best = std::min(best, seconds(Clock::now() - start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> folders;
    std::vector<std::string> packages;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--package" && i + 1 < argc) packages.push_back(argv[++i]);
        else folders.push_back(argv[i]);
    }
    if (folders.empty() && packages.empty()) packages.push_back(ManImport::kCLibraryPackage);
    std::vector<std::string> listed;
    for (const auto& name : packages) {
        ManImport::PackagePages pages = ManImport::packagePages(name);
        if (!pages.problem.empty()) {
            std::fprintf(stderr, "manimport_bench: %s\n", pages.problem.c_str());
            return 1;
        }
        listed.insert(listed.end(), pages.files.begin(), pages.files.end());
    }
    std::vector<std::string> files = pageFiles(folders, listed);
    if (files.empty()) {
        std::fprintf(stderr, "manimport_bench: no manual pages in the folders given\n");
        return 1;
    }
    // One warm-up pass of each, so both read from the page cache.
    zcatSeconds(files);
    double best = 1e9;
    ImportCounts counts;
    std::size_t records = 0;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        ManImport run;
        run.addFiles(listed);
        for (const auto& folder : folders) run.addPath(folder);
        std::string text = run.exportText();
        best = std::min(best, seconds(Clock::now() - start));
        counts = run.counts();
        records = run.recordCount();
    }
    double zcat = 1e9;
    for (int round = 0; round < 5; ++round) zcat = std::min(zcat, zcatSeconds(files));

    std::printf("pages read                     %d (%d unreadable, %d alias, %d without prototypes)\n",
                counts.pagesRead, counts.pagesUnreadable, counts.aliasPages, counts.pagesWithoutPrototypes);
    std::printf("functions imported / declared  %d / %d = %.1f%%\n", counts.functionsImported,
                counts.functionsDeclared, percent(counts.functionsImported, counts.functionsDeclared));
    std::printf("  skipped: %d macros with untyped arguments, %d forms with a constant argument, %d #define "
                "macros, %d complex declarators, %d unbalanced, %d repeated names; %d Perl module pages\n",
                counts.untypedMacros, counts.fixedArgumentForms, counts.functionLikeDefines,
                counts.complexDeclarators, counts.unbalanced, counts.repeatedInPage + counts.repeatedAcrossPages,
                counts.notCPages);
    std::printf("with a described parameter     %d / %d with parameters = %.1f%%\n", counts.withDescribedParameter,
                counts.withParameters, percent(counts.withDescribedParameter, counts.withParameters));
    std::printf("with every parameter described %d / %d with parameters = %.1f%%\n",
                counts.withAllParametersDescribed, counts.withParameters,
                percent(counts.withAllParametersDescribed, counts.withParameters));
    std::printf("offering values where listed   %d / %d on pages listing constants = %.1f%%\n",
                counts.withAlternatives, counts.onPagesListingConstants,
                percent(counts.withAlternatives, counts.onPagesListingConstants));
    std::printf("records written                %zu\n", records);
    if (zcat <= 0) {
        std::printf("import %.3f s; zcat could not be run\n", best);
        return 1;
    }
    // Twice the prototypes in one page should take about twice the time.
    const int n = 4000;
    double once = pageSeconds(pageOfPrototypes(n));
    double twice = pageSeconds(pageOfPrototypes(2 * n));
    double growth = once > 0 ? twice / once : 0;
    std::printf("one page of %d prototypes %.3f s, of %d %.3f s: %.2fx for twice as many (goal <= 2.5x) %s\n", n, once,
                2 * n, twice, growth, growth <= 2.5 ? "MET" : "MISSED");
    double imported = percent(counts.functionsImported, counts.functionsDeclared);
    std::printf("functions imported %.1f%% (goal >= 93%%) %s\n", imported, imported >= 93.0 ? "MET" : "MISSED");
    double ratio = best / zcat;
    std::printf("import in this process %.3f s, zcat of the same %zu files %.3f s: %.2fx\n", best, files.size(), zcat,
                ratio);
    std::vector<std::string> arguments;
    for (const auto& name : packages) arguments.insert(arguments.end(), {"--package", name});
    arguments.insert(arguments.end(), folders.begin(), folders.end());
    double whole = programSeconds(arguments);
    if (whole < 0) {
        std::printf("manimport could not be run beside the bench\n");
        return 1;
    }
    double wholeRatio = whole / zcat;
    std::printf("manimport, whole process, %.3f s, zcat %.3f s: %.2fx (goal <= 3x) %s\n", whole, zcat, wholeRatio,
                wholeRatio <= 3.0 ? "MET" : "MISSED");
    return 0;
}
