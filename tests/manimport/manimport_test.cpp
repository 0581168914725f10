// The manual page importer: hand-written pages in the style of the system's
// own, each with the records it must give; prototypes read or refused; the
// roff escapes; unreadable pages; the program; and the installed pages.
#include "../data/win31/include_list_rule.h"

#include "man_import.h"
#include "page_import.h"
#include "prototype.h"
#include "roff_document.h"

#include "core/entry_key.h"
#include "core/function_description.h"
#include "core/index_file.h"
#include "core/record_stream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(QUILL_SOURCE_DIR) / "tests" / "manimport" / "fixtures";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void writeGzip(const fs::path& path, const std::string& bytes) {
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    gzclose(file);
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "manimport-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct PageCase {
    const char* fixture;
    const char* pageName;
    const char* expected;  // file with the records, without the end line
    // counts that must hold after importing the page alone
    std::map<std::string, int> counts;
};

int countNamed(const ImportCounts& c, const std::string& name) {
    const std::map<std::string, int> all = {
        {"aliasPages", c.aliasPages},
        {"pagesWithoutPrototypes", c.pagesWithoutPrototypes},
        {"functionsDeclared", c.functionsDeclared},
        {"functionsImported", c.functionsImported},
        {"notFunctions", c.notFunctions},
        {"untypedMacros", c.untypedMacros},
        {"functionLikeDefines", c.functionLikeDefines},
        {"complexDeclarators", c.complexDeclarators},
        {"variadic", c.variadic},
        {"functionPointerParameters", c.functionPointerParameters},
        {"restrictDropped", c.restrictDropped},
        {"arraysAdjusted", c.arraysAdjusted},
        {"unnamedParameters", c.unnamedParameters},
        {"withDescribedParameter", c.withDescribedParameter},
        {"onPagesListingConstants", c.onPagesListingConstants},
        {"withAlternatives", c.withAlternatives},
    };
    return all.at(name);
}

TEST(ManImportPages, EachPageGivesItsRecords) {
    const PageCase cases[] = {
        {"frob.3", "frob(3)", "frob.expected",
         {{"functionsDeclared", 2}, {"functionsImported", 2}, {"variadic", 1}, {"functionPointerParameters", 1},
          {"restrictDropped", 1}, {"arraysAdjusted", 1}, {"withDescribedParameter", 2},
          {"onPagesListingConstants", 2}, {"withAlternatives", 1}}},
        {"oddities.3", "oddities(3)", "oddities.expected",
         {{"functionsDeclared", 5}, {"functionsImported", 2}, {"functionLikeDefines", 1}, {"untypedMacros", 1},
          {"complexDeclarators", 1}, {"notFunctions", 3}}},
        {"table.2", "table(2)", "table.expected",
         {{"functionsImported", 1}, {"unnamedParameters", 1}, {"onPagesListingConstants", 1},
          {"withAlternatives", 1}}},
        {"alias.3", "alias(3)", "empty.expected", {{"aliasPages", 1}, {"functionsImported", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        ManImport run;
        run.addPageText(readFile(kFixtures / c.fixture), c.pageName);
        std::string text = run.exportText();
        EXPECT_EQ(text, readFile(kFixtures / c.expected) + "[@EOF]\n");
        for (const auto& [name, value] : c.counts) EXPECT_EQ(countNamed(run.counts(), name), value) << name;
        // What the importer writes reads back cleanly as descriptions.
        RecordStream stream;
        ASSERT_EQ(stream.openBytes(text), RecordStream::OpenStatus::Ok);
        RecordStream::Record r;
        while (stream.next(r) == RecordStream::Next::Record) {
            FunctionDescription d(r.body);
            EXPECT_TRUE(d.parseStatus().ok()) << r.key;
            EXPECT_EQ(d.serialise(), r.body);
        }
    }
}

// Text a page may hold that would break the record grammar: tags, '@',
// CR, NUL, include items the function window would refuse.
TEST(ManImportPages, HostileTextNeverBreaksTheRecordGrammar) {
    const std::string page =
        ".TH hostile 3\n.SH NAME\nhostile \\- a page with [@Key] in it\n.SH SYNOPSIS\n.nf\n"
        ".B #include <good.h>\n.B #include <bad name.h>\n.B #include <readme.txt>\n#include \"local.hpp\"\n"
        ".BI \"int at(int \" a@b );\n.BI \"int ok(int \" value );\n.fi\n.SH DESCRIPTION\nThe\n.I value\n"
        "is a [@Arg]x@y@z and a\rcarriage return.\n";
    ManImport run;
    run.addPageText(page, "hostile(3)");
    EXPECT_EQ(run.exportText(),
              "[@Key]ok\n"
              "[@Function]a page with [ @Key] in it\n"
              "[@Notes]hostile(3)\n"
              "[@Includes]<good.h> \"local.hpp\"\n"
              "[@Arg]int@@\n"
              "[@Arg]int@value@The value is a [ @Arg]x@y@z and a carriage return.\n"
              "[@EOF]\n");
    EXPECT_EQ(run.counts().notFunctions, 1);

    ManImport withNul;
    const char nulPage[] = ".TH nul 3\n.SH SYNOPSIS\nint f(void);\0";
    withNul.addPageText(std::string(nulPage, sizeof nulPage), "nul(3)");
    EXPECT_EQ(withNul.counts().pagesUnreadable, 1);
    EXPECT_EQ(withNul.exportText(), "[@EOF]\n");
}

TEST(ManImportPrototypes, AreReadOrRefusedNeverMisread) {
    struct Case {
        const char* text;
        PrototypeStatus status;
        const char* returnType;
        const char* name;
        std::vector<PrototypeParameter> parameters;
    };
    const Case cases[] = {
        {"int open(const char *pathname, int flags);", PrototypeStatus::Ok, "int", "open",
         {{"const char *", "pathname"}, {"int", "flags"}}},
        {"void *mmap(void addr[.length], size_t length, int prot,\n int flags, int fd, off_t offset);",
         PrototypeStatus::Ok, "void *", "mmap",
         {{"void *", "addr"}, {"size_t", "length"}, {"int", "prot"}, {"int", "flags"}, {"int", "fd"},
          {"off_t", "offset"}}},
        {"int printf(const char *restrict format, ...);", PrototypeStatus::Ok, "int", "printf",
         {{"const char *", "format"}, {"...", "..."}}},
        {"int snprintf(char str[restrict .size], size_t size, const char *restrict format, ...);",
         PrototypeStatus::Ok, "int", "snprintf",
         {{"char *", "str"}, {"size_t", "size"}, {"const char *", "format"}, {"...", "..."}}},
        {"int atexit(void (*function)(void));", PrototypeStatus::Ok, "int", "atexit",
         {{"void (*)(void)", "function"}}},
        {"int pipe(int pipefd[2]);", PrototypeStatus::Ok, "int", "pipe", {{"int *", "pipefd"}}},
        {"void f(int grid[][3]);", PrototypeStatus::Ok, "void", "f", {{"int (*)[3]", "grid"}}},
        {"struct tm *gmtime(const time_t *timep);", PrototypeStatus::Ok, "struct tm *", "gmtime",
         {{"const time_t *", "timep"}}},
        {"int getchar(void);", PrototypeStatus::Ok, "int", "getchar", {}},
        {"int fstat(int, struct stat *);", PrototypeStatus::Ok, "int", "fstat",
         {{"int", ""}, {"struct stat *", ""}}},
        {"[[noreturn]] void abort(void);", PrototypeStatus::Ok, "void", "abort", {}},
        {"extern _Noreturn void exit(int status); /* ends the process */", PrototypeStatus::Ok, "void", "exit",
         {{"int", "status"}}},
        {"void (*signal(int sig, void (*func)(int)))(int);", PrototypeStatus::ComplexDeclarator, "", "", {}},
        {"int f(int (*rows)[3]);", PrototypeStatus::ComplexDeclarator, "", "", {}},
        {"size_t offsetof(type, member);", PrototypeStatus::UntypedArguments, "", "", {}},
        {"long syscall(SYS_frob, int x);", PrototypeStatus::FixedArgument, "", "", {}},
        {"int ioctl(int fd, FROB_GET, int *out);", PrototypeStatus::FixedArgument, "", "", {}},
        {"long mbind(const unsigned long mask[(.max + 7) / 8], unsigned long max);", PrototypeStatus::Ok, "long",
         "mbind", {{"const unsigned long *", "mask"}, {"unsigned long", "max"}}},
        {"extern char *optarg;", PrototypeStatus::NotAFunction, "", "", {}},
        {"typedef void (*sighandler_t)(int);", PrototypeStatus::NotAFunction, "", "", {}},
        {"struct pair { int a; int b; };", PrototypeStatus::NotAFunction, "", "", {}},
        {"FD_SET(fd, set);", PrototypeStatus::NotAFunction, "", "", {}},
        {"int broken(int a;", PrototypeStatus::Unbalanced, "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Prototype p;
        PrototypeStatus status = parsePrototype(c.text, p);
        EXPECT_EQ(status, c.status) << prototypeStatusName(status);
        if (c.status != PrototypeStatus::Ok) continue;
        EXPECT_EQ(p.returnType, c.returnType);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.parameters, c.parameters);
    }
}

TEST(ManImportRoff, EscapesBecomeTextAndItalicsAreNoted) {
    struct Case {
        const char* roff;
        const char* text;
        std::vector<std::string> italics;
    };
    const Case cases[] = {
        {"\\fIfd\\fP is \\-1", "fd is -1", {"fd"}},
        {"\\f[I]name\\f[R], more", "name, more", {"name"}},
        {"\\fI(buf),\\fR", "(buf),", {"buf"}},
        {"\\(em\\[em]\\(aq\\e\\&x", "--'\\x", {}},
        {"a\\ b\\~c\\0d", "a b c d", {}},
        {"text \\\" a comment", "text ", {}},
        {"\\s-1SMALL\\s0 and \\s[+2]big\\s[0]", "SMALL and big", {}},
        {"\\*(lqquoted\\*(rq", "\"quoted\"", {}},
        {"\\fBbold\\fP \\fIone two\\fP", "bold one two", {"one", "two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.roff);
        std::vector<std::string> italics;
        EXPECT_EQ(RoffDocument::renderInline(c.roff, &italics), c.text);
        EXPECT_EQ(italics, c.italics);
    }
}

TEST(ManImportRoff, LinesJoinAndMacrosAlternateFonts) {
    RoffDocument doc = RoffDocument::parse(
        ".TH demo 3\n.SH NAME\ndemo \\- show\n.SH SYNOPSIS\n.nf\n"
        ".BI \"int demo(int \" a \\\n\", int \" b );\n.fi\n.SH DESCRIPTION\nThe\n.I a\nvalue.\n");
    EXPECT_EQ(doc.title(), "demo");
    EXPECT_EQ(doc.sectionNumber(), "3");
    ASSERT_NE(doc.section("synopsis"), nullptr);
    ASSERT_EQ(doc.section("SYNOPSIS")->paragraphs.size(), 1u);
    EXPECT_EQ(doc.section("SYNOPSIS")->paragraphs[0].lines, std::vector<std::string>{"int demo(int a, int b);"});
    ASSERT_NE(doc.section("DESCRIPTION"), nullptr);
    EXPECT_EQ(doc.section("DESCRIPTION")->text(), "The a value.");
    EXPECT_EQ(doc.section("DESCRIPTION")->paragraphs[0].italicWords, std::vector<std::string>{"a"});
}

TEST(ManImportFields, VersionKeepsOnlyWhatAVersionMayHold) {
    const std::pair<const char*, const char*> cases[] = {
        {"POSIX.1-2008.", "POSIX.1.2008"},
        {"open(), creat() SVr4, 4.3BSD, POSIX.1-2001.", "SVr4"},
        {"C11, POSIX.1-2008.", "C11"},
        {"Linux.", "Linux"},
        {"glibc 2.3 and later", "2.3"},
        {"", ""},
    };
    for (const auto& [text, version] : cases) {
        EXPECT_EQ(versionFromStandards(text), version) << text;
        FunctionDescription d("[@Key]x\n");
        if (*version) {
            EXPECT_TRUE(d.setVersion(version)) << version;
        }
    }
}

TEST(ManImportFiles, UnreadablePagesAreReportedAndSkipped) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string page = readFile(kFixtures / "frob.3");
    writeGzip(folder.path() / "frob.3.gz", page);
    // A compressed page cut short, a page holding NUL bytes, a link to a page.
    writeGzip(folder.path() / "whole.3.gz", page);
    std::string whole = readFile(folder.path() / "whole.3.gz");
    writeFile(folder.path() / "broken.3.gz", whole.substr(0, whole.size() / 2));
    fs::remove(folder.path() / "whole.3.gz");
    writeFile(folder.path() / "nul.3", std::string(".TH nul 3\n\0\0\0", 13));
    fs::create_symlink("frob.3.gz", folder.path() / "frobv.3.gz");

    ManImport run;
    run.addPath(folder.path().string());
    run.addPath((folder.path() / "missing.3.gz").string());
    const ImportCounts& c = run.counts();
    EXPECT_EQ(c.pagesUnreadable, 3);
    ASSERT_EQ(c.problems.size(), 3u);
    EXPECT_NE(c.problems[0].find("broken.3.gz: damaged"), std::string::npos) << c.problems[0];
    EXPECT_NE(c.problems[1].find("nul.3: holds NUL bytes"), std::string::npos) << c.problems[1];
    EXPECT_NE(c.problems[2].find("missing.3.gz: "), std::string::npos) << c.problems[2];
    EXPECT_EQ(c.aliasPages, 1);
    EXPECT_EQ(c.pagesRead, 1);
    // The good page is still read, once, under its own name.
    EXPECT_EQ(run.exportText(), readFile(kFixtures / "frob.expected") + "[@EOF]\n");
}

TEST(ManImportFiles, PageNamesComeFromFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/share/man/man2/open.2.gz", "open(2)"},
        {"/x/pthread_create.3", "pthread_create(3)"},
        {"/x/sd-bus.3.gz", "sd-bus(3)"},
        {"/x/README", "README"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(ManImport::pageNameOf(path), name);
}

struct ProgramRun {
    int status = -1;
};

ProgramRun runProgram(std::vector<std::string> args, const fs::path& errorFile, const char* name = "manimport") {
    ProgramRun result;
    std::string program = std::string(QUILL_BIN_DIR) + "/" + name;
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

TEST(ManImportProgram, WritesTheExportOrSaysWhyNot) {
    TempFolder folder;
    fs::path out = folder.path() / "libc.txt";
    fs::path errors = folder.path() / "stderr.txt";
    ProgramRun ok = runProgram({"-o", out.string(), (kFixtures / "frob.3").string(), (kFixtures / "table.2").string()},
                               errors);
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(readFile(out), readFile(kFixtures / "frob.expected") + readFile(kFixtures / "table.expected") +
                                 "[@EOF]\n");
    EXPECT_NE(readFile(errors).find("3 functions imported of 3 declared"), std::string::npos) << readFile(errors);

    fs::path nowhere = folder.path() / "no" / "such" / "folder" / "libc.txt";
    ProgramRun refused = runProgram({"-o", nowhere.string(), (kFixtures / "frob.3").string()}, errors);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(readFile(errors).find("cannot write"), std::string::npos) << readFile(errors);
    EXPECT_FALSE(fs::exists(nowhere.string() + ".part"));

    ProgramRun unknown = runProgram({"--frobnicate"}, errors);
    EXPECT_EQ(unknown.status, 2);
}

// The README's two steps: the export, then encanter beside it.
TEST(ManImportProgram, ItsExportBecomesADatabase) {
    if (!fs::exists(std::string(QUILL_BIN_DIR) + "/encanter")) GTEST_SKIP() << "encanter is not built";
    TempFolder folder;
    fs::path errors = folder.path() / "stderr.txt";
    ASSERT_EQ(runProgram({"-o", (folder.path() / "libc.txt").string(), kFixtures.string()}, errors).status, 0);
    ASSERT_EQ(runProgram({(folder.path() / "libc.adb").string()}, errors, "encanter").status, 0) << readFile(errors);
    IndexFile db;
    ASSERT_TRUE(db.open((folder.path() / "libc.adb").string(), IndexFile::Mode::ReadOnly));
    std::vector<std::string> keys;
    std::string key;
    db.rewind();
    while (db.next(key)) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"frob", "frobv", "odd_none", "odd_pairs", "tabulate"}));
    auto body = db.read("tabulate");
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, readFile(kFixtures / "table.expected"));
}

// The system's own pages, when installed: a large share is imported, every
// record is one the program can open and store unchanged, and the functions
// everybody knows come out right.
TEST(ManImportInstalled, TheSystemPagesMakeAGoodDatabase) {
    if (!fs::exists("/usr/share/man/man2/open.2.gz") || !fs::exists("/usr/share/man/man3/printf.3.gz"))
        GTEST_SKIP() << "the section 2 and 3 manual pages are not installed";
    ManImport run;
    for (const auto& folder : ManImport::defaultFolders()) run.addPath(folder);
    const ImportCounts& c = run.counts();
    ASSERT_GT(c.functionsDeclared, 0);
    EXPECT_GE(c.functionsImported * 100, c.functionsDeclared * 85)
        << c.functionsImported << " of " << c.functionsDeclared;
    EXPECT_GE(c.withDescribedParameter * 100, c.withParameters * 80);

    std::string text = run.exportText();
    RecordStream stream;
    ASSERT_EQ(stream.openBytes(text), RecordStream::OpenStatus::Ok);
    RecordStream::Record r;
    std::string previous;
    std::map<std::string, FunctionDescription> known;
    std::vector<std::string> faults;
    RecordStream::Next next;
    while ((next = stream.next(r)) == RecordStream::Next::Record) {
        FunctionDescription d(r.body);
        if (!d.parseStatus().ok()) faults.push_back(r.key + ": unknown tag");
        if (d.serialise() != r.body) faults.push_back(r.key + ": not canonical");
        std::string includes = includeListProblem(d.includes());
        if (!includes.empty()) faults.push_back(r.key + ": includes " + includes);
        FunctionDescription copy = d;
        if (!d.version().empty() && !copy.setVersion(d.version())) faults.push_back(r.key + ": version " + d.version());
        if (!previous.empty() && compareKeys(previous, r.key) >= 0) faults.push_back(r.key + ": out of order");
        previous = r.key;
        if (r.key == "open" || r.key == "read" || r.key == "mmap" || r.key == "printf" || r.key == "socket")
            known.emplace(r.key, d);
    }
    EXPECT_EQ(next, RecordStream::Next::End);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();

    struct Known {
        const char* key;
        std::vector<const char*> parameters;
        const char* failTest;
        std::vector<std::pair<int, const char*>> offered;
    };
    const Known expected[] = {
        {"open", {"pathname", "flags", "mode"}, "-1 == ", {{2, "O_CREAT"}, {2, "O_APPEND"}, {3, "S_IRUSR"}}},
        {"read", {"fd", "buf", "count"}, "-1 == ", {}},
        {"mmap", {"addr", "length", "prot", "flags", "fd", "offset"}, "MAP_FAILED == ",
         {{3, "PROT_READ"}, {4, "MAP_SHARED"}, {4, "MAP_ANONYMOUS"}}},
        {"printf", {"format", "..."}, "0 > ", {}},
        {"socket", {"domain", "type", "protocol"}, "-1 == ", {{1, "AF_INET"}, {2, "SOCK_STREAM"}}},
    };
    for (const auto& k : expected) {
        SCOPED_TRACE(k.key);
        auto it = known.find(k.key);
        ASSERT_NE(it, known.end());
        const FunctionDescription& d = it->second;
        ASSERT_EQ(d.argumentCount(), static_cast<int>(k.parameters.size()) + 1);
        for (std::size_t i = 0; i < k.parameters.size(); ++i) {
            EXPECT_EQ(d.argument(static_cast<int>(i) + 1)->name(), k.parameters[i]);
            if (k.parameters[i] != std::string("...")) {
                EXPECT_FALSE(d.argument(static_cast<int>(i) + 1)->description().empty()) << k.parameters[i];
            }
        }
        EXPECT_EQ(d.failTest(), k.failTest);
        EXPECT_FALSE(d.function().empty());
        EXPECT_NE(d.notes().find(std::string(k.key) + "("), std::string::npos) << d.notes();
        for (const auto& [index, value] : k.offered) {
            bool found = false;
            for (const auto& alt : d.argument(index)->alternatives()) found = found || alt.value == value;
            EXPECT_TRUE(found) << value;
        }
    }
}

}  // namespace
