// Every record of the C library's database against the compiler: a file of
// "#define _GNU_SOURCE", the record's include lines and a reference to the
// name (its SYS_ number for a system call made through syscall(), a test
// that a macro is defined for a macro) must compile, or the record must
// say why not. Files are checked with gcc -fsyntax-only, many to a run,
// a few runs at once.
#include "build_check.h"
#include "man_import.h"

#include "core/function_description.h"
#include "core/record_stream.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kCompiler = "/usr/bin/gcc";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The source that must compile for one record.
std::string sourceOf(const FunctionDescription& d) {
    std::string out = "#define _GNU_SOURCE\n";
    std::istringstream words(d.includes());
    for (std::string w; words >> w;) out += "#include " + w + "\n";
    bool macro = d.argument(0)->type().empty();
    for (int i = 1; i < d.argumentCount(); ++i) macro = macro || d.argument(i)->type().empty();
    const std::string& name = d.name();
    if (d.callName() != name) {
        out += "long quill_reference(void) { return SYS_" + name + "; }\n";
    } else if (macro) {
        out += "#ifndef " + name + "\n#error " + name + " is no macro here\n#endif\n";
    } else {
        out += "#ifndef " + name + "\nvoid *quill_reference(void) { return (void *)&" + name + "; }\n#endif\n";
    }
    return out;
}

struct Batch {
    std::vector<std::string> files;
    std::vector<std::string> flags;
    fs::path errors;
    pid_t pid = -1;
};

void start(Batch& b) {
    std::vector<std::string> args = {kCompiler, "-fsyntax-only", "-w"};
    args.insert(args.end(), b.flags.begin(), b.flags.end());
    args.insert(args.end(), b.files.begin(), b.files.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, b.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&b.pid, kCompiler, &actions, nullptr, argv.data(), environ) != 0) b.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

// The files among `files` that do not compile with `flags`.
std::set<std::string> failing(const std::vector<std::string>& files, const std::vector<std::string>& flags,
                              const fs::path& folder, const std::string& tag) {
    constexpr std::size_t kPerRun = 100;
    constexpr std::size_t kAtOnce = 3;
    std::vector<Batch> batches;
    for (std::size_t i = 0; i < files.size(); i += kPerRun) {
        Batch b;
        b.files.assign(files.begin() + static_cast<long>(i),
                       files.begin() + static_cast<long>(std::min(files.size(), i + kPerRun)));
        b.flags = flags;
        b.errors = folder / (tag + std::to_string(batches.size()) + ".err");
        batches.push_back(std::move(b));
    }
    std::set<std::string> out;
    for (std::size_t first = 0; first < batches.size(); first += kAtOnce) {
        std::size_t last = std::min(batches.size(), first + kAtOnce);
        for (std::size_t i = first; i < last; ++i) start(batches[i]);
        for (std::size_t i = first; i < last; ++i) {
            int status = 0;
            if (batches[i].pid > 0) waitpid(batches[i].pid, &status, 0);
            std::istringstream lines(readFile(batches[i].errors));
            for (std::string line; std::getline(lines, line);) {
                std::size_t colon = line.find(".c:");
                if (colon == std::string::npos || line.find(" error: ") == std::string::npos) continue;
                out.insert(line.substr(0, colon + 2));
            }
        }
    }
    return out;
}

TEST(LibcBuild, RecordsCompileWithTheirOwnIncludesOrSayWhyNot) {
    ManImport::PackagePages pages = ManImport::packagePages(ManImport::kCLibraryPackage);
    if (!pages.problem.empty()) GTEST_SKIP() << pages.problem;
    if (::access(kCompiler, X_OK) != 0) GTEST_SKIP() << kCompiler << " is not installed";
    ManImport run;
    run.checkBuilds();
    run.addFiles(pages.files);
    std::string text = run.exportText();  // the stream reads it in place
    RecordStream stream;
    ASSERT_EQ(stream.openBytes(text), RecordStream::OpenStatus::Ok);

    TempFolder scratch;
    const fs::path folder = scratch.path();
    std::vector<std::string> files;
    std::map<std::string, FunctionDescription> recordOf;  // file -> record
    RecordStream::Record r;
    while (stream.next(r) == RecordStream::Next::Record) {
        FunctionDescription d(r.body);
        std::string file = (folder / ("r" + std::to_string(files.size()) + ".c")).string();
        std::ofstream(file) << sourceOf(d);
        files.push_back(file);
        recordOf.emplace(file, std::move(d));
    }
    ASSERT_GT(files.size(), 1000u);
    // A system call the page gives only through syscall() is called through
    // the C library's wrapper where the installed headers declare one.
    for (const auto& [file, d] : recordOf) {
        if (d.key() != "pidfd_open") continue;
        bool wrapper = false;
        for (const auto& root : BuildCheck::systemRoots()) wrapper = wrapper || fs::exists(root + "/sys/pidfd.h");
        EXPECT_EQ(d.callName(), wrapper ? "pidfd_open" : "syscall");
        if (wrapper) {
            EXPECT_EQ(d.includes().rfind("<sys/pidfd.h>", 0), 0u) << d.includes();
        }
    }
    // A call the C library now declares in a header of its own rather than
    // the kernel's one the page names gets that header too.
    for (const auto& [file, d] : recordOf)
        if (d.key() == "close_range" && BuildCheck().problem("<unistd.h>", "close_range").empty()) {
            EXPECT_NE(d.includes().find("<unistd.h>"), std::string::npos) << d.includes();
        }
    std::set<std::string> failed = failing(files, {}, folder, "plain");

    // A record that names the folder its header lies in is tried with it.
    std::map<std::string, std::vector<std::string>> byFolder;
    const std::string marker = "compile with -I";
    for (const auto& f : failed) {
        const std::string errors = recordOf.at(f).errors();
        std::size_t at = errors.find(marker);
        if (at == std::string::npos) continue;
        std::size_t end = errors.find_first_of(" ;,", at + marker.size());
        byFolder[errors.substr(at + marker.size() - 2, end == std::string::npos ? end : end - at - marker.size() + 2)]
            .push_back(f);
    }
    std::set<std::string> stillFailing = failed;
    for (const auto& [flag, group] : byFolder) {
        std::set<std::string> again = failing(group, {flag}, folder, "flag");
        for (const auto& f : group)
            if (!again.count(f)) stillFailing.erase(f);
    }

    std::string unexplained;
    int explainedCount = 0;
    for (const auto& f : failed) {
        const FunctionDescription& d = recordOf.at(f);
        if (d.errors().empty()) {
            unexplained += " " + d.key();
        } else {
            ++explainedCount;
        }
    }
    int total = static_cast<int>(files.size());
    int plain = total - static_cast<int>(failed.size());
    int withFlags = total - static_cast<int>(stillFailing.size());
    std::printf("%d of %d records compile with their own includes (%.1f%%), %d (%.1f%%) with the folder their "
                "line names; %d told why not\n",
                plain, total, 100.0 * plain / total, withFlags, 100.0 * withFlags / total, explainedCount);
    EXPECT_TRUE(unexplained.empty()) << "records that do not compile and do not say why:" << unexplained;
    EXPECT_GE(withFlags * 100, total * 94);
    // A line saying why is there only where the call does not compile.
    std::string needless;
    for (const auto& [f, d] : recordOf)
        if (!d.errors().empty() && !failed.count(f)) needless += " " + d.key();
    EXPECT_TRUE(needless.empty()) << "told why not, but they compile:" << needless;
}

}  // namespace
