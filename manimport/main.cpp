// manimport: makes a text export of a library's functions from its manual
// pages, for encanter to turn into a database of that library.
//
//   manimport [-o FILE] [--no-build-check] [--package NAME ...] [PAGE-OR-FOLDER ...]
//
// Without pages, folders or packages it reads the C library's own pages
// (sections 2 and 3 of manpages-dev). The export goes to FILE (or standard
// output); a summary of what was read and left out goes to standard error.
// A run that fails writes nothing and leaves an earlier FILE as it was.
#include "man_import.h"

#include "core/program_options.h"
#include "core/replacement_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: manimport [-o FILE] [--no-build-check] [--package NAME ...] [PAGE-OR-FOLDER ...]\n"
    "Writes a text export of the functions the manual pages declare.\n"
    "--package NAME reads the section 2 and 3 pages of that Debian package.\n"
    "--no-build-check leaves out the check of each record against the installed headers.\n"
    "Without pages or packages it reads the C library's own pages (package manpages-dev).\n";

const ProgramHelp kHelp{"manimport", "Makes the text export of a library's functions from its manual pages.", kUsage};

void usage() { std::cerr << kUsage; }

int fail(const std::string& why) {
    std::cerr << "manimport: " << why << "\n";
    return 1;
}

// The export replaces only a regular file (or the file a link leads to):
// renaming over a device, a FIFO, a socket or a folder would destroy it.
std::string outputProblem(const std::string& output) {
    struct stat info {};
    if (::lstat(output.c_str(), &info) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISLNK(info.st_mode) && ::stat(output.c_str(), &info) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISREG(info.st_mode)) return "";
    return S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file";
}

void summary(const ManImport& run) {
    const ImportCounts& c = run.counts();
    std::cerr << "manimport: " << c.pagesRead << " pages read, " << c.pagesUnreadable << " unreadable, "
              << c.aliasPages << " alias pages, " << c.pagesWithoutPrototypes << " without prototypes\n"
              << "manimport: " << c.functionsImported << " functions imported of " << c.functionsDeclared
              << " declared; " << c.repeatedInPage + c.repeatedAcrossPages << " repeated names\n"
              << "manimport: skipped " << c.notCPages << " Perl module pages, " << c.untypedMacros
              << " macros with untyped arguments, " << c.fixedArgumentForms << " forms with a constant argument, "
              << c.functionLikeDefines << " #define macros, " << c.complexDeclarators << " complex declarators, "
              << c.unbalanced << " with unbalanced brackets, " << c.tooLong << " too long\n"
              << "manimport: read " << c.variadic << " variadic, " << c.functionPointerParameters
              << " with function pointer parameters, " << c.arraysAdjusted << " with array parameters, "
              << c.restrictDropped << " without restrict, " << c.unnamedParameters << " with unnamed parameters, "
              << c.untypedArguments << " macros with untyped arguments, " << c.systemCalls
              << " system calls made through syscall() (" << c.wrappersPreferred
              << " more through the wrapper the headers declare), " << c.notBuilding << " told why they do not build here, "
              << c.alternativesDropped << " without their values to fit\n"
              << "manimport: " << c.withAllParametersDescribed << " of " << c.withParameters
              << " functions with parameters have every parameter described\n";
    for (const auto& problem : c.problems) std::cerr << "manimport: skipped " << problem << "\n";
}

int run(int argc, char** argv) {
    std::string output;
    std::vector<std::string> paths;
    std::vector<std::string> packages;
    bool checkBuilds = true;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--no-build-check") {
            checkBuilds = false;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            // Asked for, so it is the answer, not a complaint.
            std::cout << helpText(kHelp);
            std::cout.flush();
            return std::cout ? 0 : 1;
        }
        if (arg == "-o" || arg == "--output" || arg == "--package") {
            if (i + 1 >= argc) {
                usage();
                return 2;
            }
            (arg == "--package" ? packages.emplace_back() : output) = argv[++i];
            continue;
        }
        if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::cerr << "manimport: unknown option " << arg << "\n";
            usage();
            return 2;
        }
        paths.push_back(arg);
    }
    bool toStandardOutput = output.empty() || output == "-";
    if (!toStandardOutput) {
        std::string problem = outputProblem(output);
        if (!problem.empty()) return fail(output + " " + problem + ": not replaced");
    }
    if (paths.empty() && packages.empty()) packages.push_back(ManImport::kCLibraryPackage);
    ManImport import;
    if (checkBuilds) import.checkBuilds();
    for (const auto& name : packages) {
        ManImport::PackagePages pages = ManImport::packagePages(name);
        if (!pages.problem.empty()) {
            if (name == ManImport::kCLibraryPackage && paths.empty())
                return fail(pages.problem + "; name the pages or folders to read");
            return fail(pages.problem);
        }
        import.addFiles(pages.files);
    }
    for (const auto& p : paths) import.addPath(p);
    if (!import.failures().empty()) {
        std::size_t more = import.failures().size() - 1;
        return fail("cannot read " + import.failures().front() +
                    (more ? " (and " + std::to_string(more) + " more)" : std::string()) + "; nothing written");
    }
    if (import.recordCount() == 0) return fail("the pages read declare no function; nothing written");
    summary(import);
    std::string text = import.exportText();
    if (toStandardOutput) {
        std::cout << text;
        std::cout.flush();
        return std::cout ? 0 : fail("cannot write to standard output");
    }
    // Written beside the target and put in its place only when complete, so
    // a failed run leaves the earlier export as it was.
    std::string problem = outputProblem(output);
    if (!problem.empty()) return fail(output + " " + problem + ": not replaced");
    ReplacementFile file(output);
    if (!file.create() || !file.writeAll(text.data(), text.size()) || !file.commit())
        return fail("cannot write " + output + ": " + std::strerror(errno ? errno : EIO));
    std::cerr << "manimport: " << import.recordCount() << " records written to " << output << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int answered = 0;
    if (answerStandardOption(argc, argv, kHelp, answered)) return answered;
    // The library below may still throw (out of memory): one line, never an abort.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        return fail(std::string("failed: ") + e.what());
    } catch (...) {
        return fail("failed");
    }
}
