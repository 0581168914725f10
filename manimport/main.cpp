// manimport: makes a text export of the C library's functions from the
// system's manual pages, for encanter to turn into a database.
//
//   manimport [-o FILE] [PAGE-OR-FOLDER ...]
//
// Without pages or folders it reads the installed sections 2 and 3. The
// export goes to FILE (or standard output); a summary of what was read and
// left out goes to standard error.
#include "man_import.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

void usage() {
    std::cerr << "usage: manimport [-o FILE] [PAGE-OR-FOLDER ...]\n"
                 "Writes a text export of the functions the manual pages declare.\n"
                 "Without pages it reads /usr/share/man/man2 and /usr/share/man/man3.\n";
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
              << c.alternativesDropped << " without their values to fit\n";
    for (const auto& problem : c.problems) std::cerr << "manimport: skipped " << problem << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        }
        if (arg == "-o" || arg == "--output") {
            if (i + 1 >= argc) {
                usage();
                return 2;
            }
            output = argv[++i];
            continue;
        }
        if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::cerr << "manimport: unknown option " << arg << "\n";
            usage();
            return 2;
        }
        paths.push_back(arg);
    }
    if (paths.empty()) paths = ManImport::defaultFolders();
    ManImport run;
    for (const auto& p : paths) run.addPath(p);
    summary(run);
    std::string text = run.exportText();
    if (output.empty() || output == "-") {
        std::cout << text;
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    // Written beside the target and renamed, so a failed run leaves no half file.
    std::string partial = output + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::cerr << "manimport: cannot write " << partial << "\n";
            std::remove(partial.c_str());
            return 1;
        }
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) {
        std::cerr << "manimport: cannot rename " << partial << " to " << output << "\n";
        std::remove(partial.c_str());
        return 1;
    }
    std::cerr << "manimport: " << run.recordCount() << " records written to " << output << "\n";
    return run.recordCount() > 0 || run.counts().pagesRead > 0 ? 0 : 1;
}
