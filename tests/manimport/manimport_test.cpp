// The manual page importer: hand-written pages in the style of the system's
// own, each with the records it must give; prototypes read or refused; the
// roff escapes; unreadable pages; the program; and the installed pages.
#include "include_list_rule.h"
#include "program_run.h"

#include "build_check.h"
#include "preprocessor_condition.h"
#include "function_texts.h"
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
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// The path comes from the build's source folder, so the tests find their pages whatever the
// working directory is. One program test hands this whole folder to the importer and compares the
// full list of keys, so a new page with functions put here also changes that list.
const fs::path kFixtures = fs::path(QUILL_SOURCE_DIR) / "tests" / "manimport" / "fixtures";

// A file that cannot be opened gives an empty string, not an error. A misspelt fixture name
// therefore shows up as a text mismatch, and a missing file of expected records reads the same as
// an empty one.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode and the string's own length keep NUL, CR and half a gzip stream exactly as given.
// Earlier contents are cut off first, and a link as the path is followed to its target.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// An ASSERT in a helper leaves only the helper, so the test that called it goes on with the
// failure recorded. gzwrite answers with the number of uncompressed bytes taken, which is why it
// is compared with the input's size and not the file's.
void writeGzip(const fs::path& path, const std::string& bytes) {
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    // The close writes out what zlib still holds back, so the file is complete only from here on;
    // a test that reads the compressed bytes back depends on it.
    gzclose(file);
}

// Owns a fresh folder for the length of one test: made in the constructor, removed with all its
// contents in the destructor. The path is empty if the folder could not be made.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "manimport-XXXXXX").string();
        // mkdtemp fills in the X's inside the buffer of pattern itself, so pattern holds the real
        // name by the time it is copied into the path.
        path_ = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error code overload keeps a failed removal from throwing out of a destructor, and
        // the check keeps an empty path from ever reaching remove_all.
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// One fixture page and what importing it alone must give. Only the counters listed in counts are
// compared, so a counter left out of a case may hold any value without failing it.
struct PageCase {
    const char* fixture;
    const char* pageName;
    const char* expected;  // file with the records, without the end line
    // counts that must hold after importing the page alone
    std::map<std::string, int> counts;
};

// Lets the table of cases name a counter by text, so that a failure can print which one differed.
// A new counter has to be entered in this map before a case can use it.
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
        {"untypedArguments", c.untypedArguments},
        {"systemCalls", c.systemCalls},
        {"repeatedInPage", c.repeatedInPage},
        {"withDescribedParameter", c.withDescribedParameter},
        {"onPagesListingConstants", c.onPagesListingConstants},
        {"withAlternatives", c.withAlternatives},
    };
    // A name missing from the map throws here and fails the test; the index operator's silent zero
    // would let a misspelt counter pass wherever zero is expected.
    return all.at(name);
}

TEST(ManImportPages, EachPageGivesItsRecords) {
    const PageCase cases[] = {
        {"frob.3", "frob(3)", "frob.expected",
         {{"functionsDeclared", 2}, {"functionsImported", 2}, {"variadic", 1}, {"functionPointerParameters", 1},
          {"restrictDropped", 1}, {"arraysAdjusted", 1}, {"withDescribedParameter", 2},
          {"onPagesListingConstants", 2}, {"withAlternatives", 1}}},
        {"oddities.3", "oddities(3)", "oddities.expected",
         {{"functionsDeclared", 6}, {"functionsImported", 4}, {"functionLikeDefines", 1}, {"untypedArguments", 1},
          {"complexDeclarators", 1}, {"notFunctions", 4}}},
        // syscall(SYS_x, ...) forms under their own names, the wrapper
        // winning over its raw form, a macro without a result type, and a
        // function the NAME section gives declared further down the page;
        // an include line's comment that goes on over the next line.
        {"rawcall.2", "rawcall(2)", "rawcall.expected",
         {{"functionsImported", 4}, {"systemCalls", 1}, {"untypedArguments", 1}, {"repeatedInPage", 1}}},
        // A page that lists its functions in its body, each with its own text.
        {"lister.3", "lister(3)", "lister.expected", {{"functionsImported", 2}, {"withDescribedParameter", 2}}},
        {"table.2", "table(2)", "table.expected",
         {{"functionsImported", 1}, {"unnamedParameters", 1}, {"onPagesListingConstants", 1},
          {"withAlternatives", 1}}},
        {"alias.3", "alias(3)", "empty.expected", {{"aliasPages", 1}, {"functionsImported", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A new importer for each page keeps counters and records of one fixture out of the next.
        ManImport run;
        run.addPageText(readFile(kFixtures / c.fixture), c.pageName);
        std::string text = run.exportText();
        // The expected files leave out the end line so that several can be joined and closed once,
        // as the program test does with the records of two pages.
        EXPECT_EQ(text, readFile(kFixtures / c.expected) + "[@EOF]\n");
        for (const auto& [name, value] : c.counts) EXPECT_EQ(countNamed(run.counts(), name), value) << name;
        // What the importer writes reads back cleanly as descriptions.
        RecordStream stream;
        ASSERT_EQ(stream.openBytes(text), RecordStream::OpenStatus::Ok);
        RecordStream::Record r;
        while (stream.next(r) == RecordStream::Next::Record) {
            // Each record must survive a round trip: parsed without an unknown tag, then written
            // again byte for byte. This catches a form that the importer writes but the
            // description class would order or space differently.
            FunctionDescription d(r.body);
            EXPECT_TRUE(d.parseStatus().ok()) << r.key;
            EXPECT_EQ(d.serialise(), r.body);
        }
    }
}

// Text a page may hold that would break the record grammar: tags, '@',
// CR, NUL, include items the function window would refuse.
TEST(ManImportPages, HostileTextNeverBreaksTheRecordGrammar) {
    // The page mixes good and bad parts so that both can be seen in one record. The parameter a@b
    // makes its prototype no function, so "at" leaves no record, while "ok" after it is still
    // imported. The header name with a space and the one ending in .txt are dropped; the quoted
    // local.hpp stays.
    const std::string page =
        ".TH hostile 3\n.SH NAME\nhostile \\- a page with [@Key] in it\n.SH SYNOPSIS\n.nf\n"
        ".B #include <good.h>\n.B #include <bad name.h>\n.B #include <readme.txt>\n#include \"local.hpp\"\n"
        ".BI \"int at(int \" a@b );\n.BI \"int ok(int \" value );\n.fi\n.SH DESCRIPTION\nThe\n.I value\n"
        "is a [@Arg]x@y@z and a\rcarriage return.\n";
    ManImport run;
    run.addPageText(page, "hostile(3)");
    // A tag inside text is broken by a space, so "[@Arg]" becomes "[ @Arg]" and cannot start a new
    // field. The '@' signs in x@y@z may stay because the description is the last part of an
    // argument, after type and name. The carriage return turns into a space. The first argument
    // line, with no name, is the return value.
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
    // The size is passed because a string built from the pointer alone would stop at the first NUL
    // and lose the very thing under test. sizeof counts the written NUL and the literal's own
    // terminator, so the text ends in two of them.
    withNul.addPageText(std::string(nulPage, sizeof nulPage), "nul(3)");
    EXPECT_EQ(withNul.counts().pagesUnreadable, 1);
    EXPECT_EQ(withNul.exportText(), "[@EOF]\n");
}

TEST(ManImportPrototypes, AreReadOrRefusedNeverMisread) {
    // One declaration as a page might print it, and what must be read from it. For a status other
    // than Ok the remaining fields are placeholders that are not compared.
    struct Case {
        const char* text;
        PrototypeStatus status;
        const char* returnType;
        const char* name;
        std::vector<PrototypeParameter> parameters;
    };
    // An array parameter becomes the pointer it is in C: "void addr[.length]" gives "void *", and
    // "int grid[][3]" loses only its first dimension and gives "int (*)[3]". restrict disappears
    // from types. A first argument SYS_frob of syscall makes the function "frob" and stays as a
    // parameter of type long; the same constant in any other place is a FixedArgument. Names
    // without types, as in offsetof, are kept with an empty type. A function returning a function
    // pointer is read, one returning a pointer to an array is refused.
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
        {"void (*signal(int sig, void (*func)(int)))(int);", PrototypeStatus::Ok, "void (*)(int)", "signal",
         {{"int", "sig"}, {"void (*)(int)", "func"}}},
        {"int (*rows(void))[3];", PrototypeStatus::ComplexDeclarator, "", "", {}},
        {"void (*volatile __free_hook)(void *ptr, const void *caller);", PrototypeStatus::NotAFunction, "", "", {}},
        {"void qsort(void base[.size * .nmemb], size_t nmemb, size_t size,\n"
         " int (*compar)(const void [.size], const void [.size]));",
         PrototypeStatus::Ok, "void", "qsort",
         {{"void *", "base"}, {"size_t", "nmemb"}, {"size_t", "size"}, {"int (*)(const void *, const void *)", "compar"}}},
        {"void *lfind(const void key[.size], const void base[.size * *.nmemb], size_t *nmemb, size_t size,\n"
         " int(*compar)(const void [.size], const void [.size]));",
         PrototypeStatus::Ok, "void *", "lfind",
         {{"const void *", "key"}, {"const void *", "base"}, {"size_t *", "nmemb"}, {"size_t", "size"},
          {"int (*)(const void *, const void *)", "compar"}}},
        {"void qsort_r(void base[.size * .nmemb], size_t nmemb, size_t size,\n"
         " int (*compar)(const void [.size], const void [.size], void *), void *arg);",
         PrototypeStatus::Ok, "void", "qsort_r",
         {{"void *", "base"}, {"size_t", "nmemb"}, {"size_t", "size"},
          {"int (*)(const void *, const void *, void *)", "compar"}, {"void *", "arg"}}},
        {"int f(void (*cb)(int a[.n], int n));", PrototypeStatus::Ok, "int", "f", {{"void (*)(int *a, int n)", "cb"}}},
        {"int f(int (*rows)[3]);", PrototypeStatus::ComplexDeclarator, "", "", {}},
        {"size_t offsetof(type, member);", PrototypeStatus::Ok, "size_t", "offsetof", {{"", "type"}, {"", "member"}}},
        {"long syscall(SYS_frob, int x);", PrototypeStatus::Ok, "long", "frob", {{"long", "SYS_frob"}, {"int", "x"}}},
        {"long syscall(SYS_frob);", PrototypeStatus::Ok, "long", "frob", {{"long", "SYS_frob"}}},
        {"long syscall(int x, SYS_frob);", PrototypeStatus::FixedArgument, "", "", {}},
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
        // A refused declaration promises nothing about the contents of p, so only its status is
        // checked.
        if (c.status != PrototypeStatus::Ok) continue;
        EXPECT_EQ(p.returnType, c.returnType);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.parameters, c.parameters);
    }
}

// The check of a record's include lines against headers, on a hand-made
// tree: headers that are missing or kept in a folder of their own, names
// declared through nested includes, the math functions' other forms, and
// system call numbers only from this machine's table.
TEST(ManImportBuildCheck, TellsWhyACallCannotBuild) {
    // This folder plays the part of the system's include directory, so the results do not depend
    // on which headers the machine has.
    TempFolder root;
    auto header = [&](const std::string& name, const std::string& text) {
        fs::create_directories((root.path() / name).parent_path());
        writeFile(root.path() / name, text);
    };
    // A chain of three headers: top.h leads to inner/deep.h, which names near.h in quotes. That
    // file exists only in inner, so it is found only if a quoted include is looked up beside the
    // header that names it. The word inside the comment must not count as a declaration.
    header("top.h", "#include <inner/deep.h>\n/* hidden_in_comment */\nint top_call(void);\n");
    header("inner/deep.h", "#include \"near.h\"\nextern double sinh (double);\n");
    header("inner/near.h", "#define near_macro(x) (x)\n");
    header("apart/rpc/rpc.h", "int clnt_call(void);\n");
    // The name __NR_other_machine appears here only in an #ifdef, which is no definition. Its real
    // definition is in the 32-bit table below, which an x86_64 machine must not use.
    header("sys/syscall.h", "#include <asm/unistd.h>\n#ifdef __NR_other_machine\n#endif\n");
    header("asm/unistd.h", "#include <asm/unistd_64.h>\n#include <asm/unistd_32.h>\n");
    header("asm/unistd_64.h", "#define __NR_here_only 1\n");
    header("asm/unistd_32.h", "#define __NR_other_machine 2\n");
    // Declarations under conditions: those "#define _GNU_SOURCE" meets,
    // those it does not, and those on macros a header may have defined.
    header("cond.h",
           "#ifndef _COND_H\n#define _COND_H 1\n"
           "#if defined __USE_XOPEN_EXTENDED && !defined __USE_XOPEN2K8\nint old_call(void);\n#endif\n"
           "#ifdef __USE_GNU\nint gnu_call(void);\n#else\nint not_gnu_call(void);\n#endif\n"
           "#if defined SOME_HEADER_MACRO \\\n    || defined _REGEX_RE_COMP\nint maybe_call(void);\n#endif\n"
           "#if 0 /* never */\n#include <hidden_include.h>\n#elif _POSIX_C_SOURCE >= 200112L\nint posix_call(void);\n"
           "#endif\n#endif\n");
    // This header is named only under "#if 0", so its function has to be reported as not declared
    // at all, and not as declared under a condition.
    header("hidden_include.h", "int behind_if0(void);\n");
    // The check is made after the last header is written, so it sees the finished tree whenever it
    // chooses to read it.
    BuildCheck check({root.path().string()});
    struct utsname machine {};
    // The two system call tables are told apart by machine, so what they must give is known here
    // only for x86_64; elsewhere that part is left out.
    bool x86_64 = ::uname(&machine) == 0 && std::string(machine.machine) == "x86_64";
    struct Case {
        const char* includes;
        const char* name;
        std::string problem;
    };
    // An empty problem means the call can build. sinhf passes although only sinh is declared, and
    // a missing header is reported even when another one in the list declares the function. In
    // cond.h the guard around everything must not count as a failed condition. maybe_call passes
    // because an unknown macro might be defined, while old_call and not_gnu_call fail because the
    // feature macros settle their conditions as false.
    const Case cases[] = {
        {"<top.h>", "top_call", ""},
        {"<top.h>", "sinh", ""},
        {"<top.h>", "sinhf", ""},
        {"<top.h>", "near_macro", ""},
        {"<missing.h> <top.h>", "top_call", "<missing.h> is not installed"},
        {"<rpc/rpc.h>", "clnt_call",
         "<rpc/rpc.h> is in " + (root.path() / "apart").string() + ": compile with -I" + (root.path() / "apart").string()},
        {"<top.h>", "hidden_in_comment", "hidden_in_comment is not declared by <top.h> here"},
        {"", "anything", "the page names no header that declares anything"},
        {"<cond.h>", "gnu_call", ""},
        {"<cond.h>", "maybe_call", ""},
        {"<cond.h>", "posix_call", ""},
        {"<cond.h>", "old_call",
         "the headers declare old_call only under #if defined __USE_XOPEN_EXTENDED && !defined __USE_XOPEN2K8, which "
         "does not hold with _GNU_SOURCE here"},
        {"<cond.h>", "not_gnu_call",
         "the headers declare not_gnu_call only under #else of #ifdef __USE_GNU, which does not hold with _GNU_SOURCE "
         "here"},
        {"<cond.h>", "behind_if0", "behind_if0 is not declared by <cond.h> here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.includes) + " " + c.name);
        EXPECT_EQ(check.problem(c.includes, c.name), c.problem);
    }
    if (x86_64) {
        EXPECT_EQ(check.problem("<sys/syscall.h>", "SYS_here_only"), "");
        EXPECT_EQ(check.problem("<sys/syscall.h>", "SYS_other_machine"),
                  "SYS_other_machine is not declared by <sys/syscall.h> here");
    }
}

// Conditions of #if lines in a file that starts "#define _GNU_SOURCE":
// known where the feature macros, the machine or the arithmetic decide,
// unknown wherever a header's own macro could.
TEST(ManImportBuildCheck, ConditionsUnderGnuSource) {
    using V = PreprocessorCondition::Value;
    struct Case {
        const char* expression;
        V value;
    };
    // The logic has three values. An unknown part does not matter when the other side decides:
    // unknown || true is True, unknown && false is False. In "(1 << 3) == 8 && 7 / 0" the left
    // side is true, so the result rests on the division by zero and is Unknown. An unfamiliar
    // __USE_ name counts as not defined, with __USE_FORTIFY_LEVEL left open. Broken expressions
    // such as "(1" give Unknown and no error.
    const Case cases[] = {
        {"defined __USE_GNU", V::True},
        {"!defined(__USE_XOPEN2K8)", V::False},
        {"defined __USE_XOPEN_EXTENDED && !defined __USE_XOPEN2K8", V::False},
        {"defined _REGEX_RE_COMP || (defined _LIBC && defined __USE_MISC)", V::False},
        {"_POSIX_C_SOURCE >= 199309L", V::True},
        {"_XOPEN_SOURCE < 500", V::False},
        {"defined __cplusplus", V::False},
        {"defined _SIGNAL_H", V::Unknown},
        {"__WORDSIZE == 64", V::Unknown},
        {"__GNUC_PREREQ (4, 8)", V::Unknown},
        {"__GNUC_PREREQ (4, 8) || defined __USE_GNU", V::True},
        {"__GNUC_PREREQ (4, 8) && defined __cplusplus", V::False},
        {"defined __USE_FORTIFY_LEVEL", V::Unknown},
        {"defined __USE_SOMETHING_NEW", V::False},
        {"0", V::False},
        {"1 ? 2 : 0", V::True},
        {"(1 << 3) == 8 && 7 / 0", V::Unknown},
        {"'a' == 97", V::Unknown},
        {"defined", V::Unknown},
        {"(1", V::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(PreprocessorCondition::ofIf(c.expression), c.value);
    }
    // The plain #ifdef form follows the same rule: the macro the file itself defines is True,
    // while a name such as a header's guard stays Unknown.
    EXPECT_EQ(PreprocessorCondition::ofDefined("_GNU_SOURCE"), V::True);
    EXPECT_EQ(PreprocessorCondition::ofDefined("MY_GUARD_H"), V::Unknown);
}

// What a page says keeps its call from building, and what only tells of
// an old behaviour.
TEST(ManImportBuildCheck, HintsComeFromWhatThePageSays) {
    struct Case {
        const char* notes;
        const char* hint;
    };
    // The words "before Linux" alone are no hint. "Present only in kernels before Linux 2.6" means
    // the call is gone, while "Before Linux 2.0, the permitted range was" speaks of a changed
    // limit and must give nothing.
    const Case cases[] = {
        {"This system call was present only in kernels before Linux 2.6.", "removed in Linux 2.6"},
        {"It was removed in Linux 3.1.", "removed in Linux 3.1"},
        {"Before Linux 2.0, the permitted range was (\\-131072, +131072).", ""},
        {"Before Linux 4.15, all commands required the CAP_SYS_ADMIN capability.", ""},
        {"This call is specific to Linux on s390.", "s390 only"},
        {"This function is not in glibc.", "not in glibc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notes);
        // The note is set into a small but complete page, with name, synopsis and its own section,
        // because the hint is taken from a parsed document and not from loose text.
        std::string page = ".TH hint 2\n.SH NAME\nhint \\- a call\n.SH SYNOPSIS\n.nf\n.B int hint(void);\n.fi\n"
                           ".SH NOTES\n" + std::string(c.notes) + "\n";
        EXPECT_EQ(buildHint(RoffDocument::parse(page), false), c.hint);
    }
}

TEST(ManImportRoff, EscapesBecomeTextAndItalicsAreNoted) {
    struct Case {
        const char* roff;
        const char* text;
        std::vector<std::string> italics;
    };
    // The doubled backslashes are C++'s; roff sees one. Both spellings of em give a single '-', so
    // the two together give "--". Italic text is noted word by word and without its punctuation:
    // "(buf)," is kept in the text but noted as "buf", and "one two" becomes two words. A comment
    // is cut off, though the space before it remains.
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
        // A new list for each case, so that words noted for one input cannot appear among those of
        // the next.
        std::vector<std::string> italics;
        EXPECT_EQ(RoffDocument::renderInline(c.roff, &italics), c.text);
        EXPECT_EQ(italics, c.italics);
    }
}

TEST(ManImportRoff, LinesJoinAndMacrosAlternateFonts) {
    // .BI changes font from argument to argument and joins them without spaces, so the spaces have
    // to come from inside the quotes. The backslash at the end of the line joins it to the next,
    // which makes five arguments and the single line "int demo(int a, int b);".
    RoffDocument doc = RoffDocument::parse(
        ".TH demo 3\n.SH NAME\ndemo \\- show\n.SH SYNOPSIS\n.nf\n"
        ".BI \"int demo(int \" a \\\n\", int \" b );\n.fi\n.SH DESCRIPTION\nThe\n.I a\nvalue.\n");
    EXPECT_EQ(doc.title(), "demo");
    EXPECT_EQ(doc.sectionNumber(), "3");
    // Section names are found in either case. The ASSERT is needed because a section that is not
    // there is a null pointer, which the lines below would follow.
    ASSERT_NE(doc.section("synopsis"), nullptr);
    ASSERT_EQ(doc.section("SYNOPSIS")->paragraphs.size(), 1u);
    EXPECT_EQ(doc.section("SYNOPSIS")->paragraphs[0].lines, std::vector<std::string>{"int demo(int a, int b);"});
    ASSERT_NE(doc.section("DESCRIPTION"), nullptr);
    // Outside .nf the source lines flow into one text joined by single spaces, while the word set
    // by .I is still remembered as italic.
    EXPECT_EQ(doc.section("DESCRIPTION")->text(), "The a value.");
    EXPECT_EQ(doc.section("DESCRIPTION")->paragraphs[0].italicWords, std::vector<std::string>{"a"});
}

TEST(ManImportFields, VersionKeepsOnlyWhatAVersionMayHold) {
    // The first standard that the text claims wins: "SUSv2, XPG4.2, 4.4BSD." gives SUSv2. One that
    // is denied does not count, so "Not in POSIX.1" gives nothing, and "POSIX.1-1996 did not
    // accept clearenv(), but C99 did" gives C99. The hyphen of POSIX.1-2008 becomes a dot in the
    // version.
    const std::pair<const char*, const char*> cases[] = {
        {"POSIX.1-2008.", "POSIX.1.2008"},
        // Prose names a standard, or none: never a word of it.
        {"These functions are GNU extensions.", "GNU"},
        {"The readahead() system call is Linux-specific.", "Linux"},
        {"Not in POSIX.1. Present on the BSDs.", ""},
        {"POSIX.1-1996 did not accept clearenv(), but C99 did.", "C99"},
        {"Various UNIX variants (DG/UX, HP-UX, QNX, ...).", ""},
        {"These functions are nonstandard; similar ones are present on NetBSD.", ""},
        {"None.", ""},
        {"SUSv2, XPG4.2, 4.4BSD.", "SUSv2"},
        {"open(), creat() SVr4, 4.3BSD, POSIX.1-2001.", "SVr4"},
        {"C11, POSIX.1-2008.", "C11"},
        {"Linux.", "Linux"},
        // A library's version is no standard.
        {"glibc 2.3 and later", ""},
        {"", ""},
    };
    for (const auto& [text, version] : cases) {
        EXPECT_EQ(versionFromStandards(text), version) << text;
        // Whatever a version holds comes from the table of standards.
        if (*version) {
            bool known = false;
            // Each entry of the table goes through the same conversion before it is compared, so
            // the version is matched against the form a version holds and not against the spelling
            // in the table.
            for (const auto& standard : knownStandards()) known = known || versionFromStandards(standard) == version;
            EXPECT_TRUE(known) << version;
        }
        FunctionDescription d("[@Key]x\n");
        if (*version) {
            // The description has its own rule for what a version may contain and refuses the
            // rest; whatever the importer derives must get past it.
            EXPECT_TRUE(d.setVersion(version)) << version;
        }
    }
}

// What a user reads in the function window, for pages of the kinds that
// once gave it wrong: an overview page beside a function's own, two
// functions told apart in one page, an example of code, values listed in a
// sentence or joined with '|', a page's own strings and quotes.
TEST(ManImportPages, FieldsComeFromThePageThatDocumentsTheFunction) {
    // Names one record of an import and some of its fields. Each field is addressed by a short
    // text such as "type 1" or "value 2 O_RDONLY", where the number is the argument and 0 is the
    // return value.
    struct Case {
        std::vector<const char*> pages;  // imported in this order
        const char* key;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    // The first two cases import the same two pages in opposite orders and expect memcopy from
    // memcopy(3) both times, so the choice cannot rest on which page came first. memfill, which
    // only the overview documents, keeps bytes(3). For opener, access modes exclude each other and
    // are listed as Xor, while flags that can be combined are listed as Or.
    const Case cases[] = {
        {{"bytes.3", "memcopy.3"}, "memcopy",
         {{"notes", "memcopy(3)"}, {"function", "copy memory area"}, {"version", "C11"},
          {"type 1", "void *"}, {"desc 0", "The memcopy() function returns a pointer to dest."},
          {"desc 3", "The memcopy() function copies n bytes from memory area src to memory area dest."}}},
        {{"memcopy.3", "bytes.3"}, "memcopy", {{"notes", "memcopy(3)"}, {"function", "copy memory area"}}},
        // Without a page of its own a function keeps the overview's.
        {{"bytes.3", "memcopy.3"}, "memfill", {{"notes", "bytes(3)"}, {"type 1", "void *"}}},
        {{"padcopy.3"}, "padcopy",
         {{"desc 0", "padcopy() returns dst."}, {"version", "C99"}, {"type 1", "char *"},
          {"desc 1", "These functions copy the string pointed to by src into a null-padded character sequence at "
                     "the buffer pointed to by dst."},
          // Only the example names sz: no description rather than a line of code.
          {"desc 3", ""}}},
        {{"padcopy.3"}, "padcopy_end",
         {{"desc 0", "padcopy_end() returns a pointer to one after the last character copied."},
          {"version", "POSIX.1.2008"}}},
        {{"opener.2"}, "opener",
         {{"values 1", ""},
          {"values 2", "Xor O_RDONLY, Xor O_WRONLY, Xor O_RDWR, Or O_APPEND, Or O_CREAT"},
          {"value 2 O_RDONLY", "one of the following access modes"},
          {"values 3", "Or S_IRUSR, Or S_IWUSR"},
          {"version", "POSIX.1.2001"}, {"failtest", "-1 == "}}},
        {{"warp.3"}, "Warp",
         {{"function", "move a device's pointer."},
          {"desc 2", "The deviceid is the device's number, named \"warp\" by the server, \"quoted\"."},
          {"desc 1", "The display was opened by the nroff reader's program."},
          {"version", ""}}},
    };
    // Turns a field's address into its text. The address is split into a kind, an argument number
    // and, for "value", the constant looked for; the kinds that concern the whole record return
    // before the number matters.
    auto field = [](const FunctionDescription& d, const std::string& name) -> std::string {
        std::istringstream words(name);
        std::string what;
        int index = 0;
        words >> what >> index;
        if (what == "notes") return d.notes();
        if (what == "function") return d.function();
        if (what == "version") return d.version();
        if (what == "failtest") return d.failTest();
        const ArgumentEntry* a = d.argument(index);
        // The answer for a missing argument is a text that no case expects, so it cannot be
        // mistaken for a field that is there but empty.
        if (!a) return "(no argument " + std::to_string(index) + ")";
        if (what == "type") return a->type();
        if (what == "desc") return a->description();
        std::string value, out;
        words >> value;
        // For "value" the loop ends at the constant with its description; a constant that is not
        // offered falls through to the empty text. For "values" it builds a list in the record's
        // order, such as "Or S_IRUSR, Or S_IWUSR", so a changed order fails as well.
        for (const auto& alt : a->alternatives()) {
            if (what == "value" && alt.value == value) return alt.description;
            if (what == "values") out += (out.empty() ? "" : ", ") + std::string(alt.isXor ? "Xor " : "Or ") + alt.value;
        }
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pages.front()) + " " + c.key);
        // The pages of a case share one importer, since the choice between two pages for one
        // function arises only within a single import.
        ManImport run;
        for (const char* page : c.pages)
            run.addPageText(readFile(kFixtures / page), ManImport::pageNameOf((kFixtures / page).string()));
        std::string text = run.exportText();
        RecordStream stream;
        ASSERT_EQ(stream.openBytes(text), RecordStream::OpenStatus::Ok);
        RecordStream::Record r;
        std::optional<FunctionDescription> found;
        while (stream.next(r) == RecordStream::Next::Record) {
            FunctionDescription d(r.body);
            EXPECT_TRUE(d.parseStatus().ok()) << r.key;
            EXPECT_EQ(d.serialise(), r.body);
            // The comparison is exact, so "Warp" has to keep the capital letter its page gives it.
            if (r.key == c.key) found.emplace(d);
        }
        ASSERT_TRUE(found.has_value());
        for (const auto& [name, expected] : c.fields) EXPECT_EQ(field(*found, name), expected) << name;
    }
}

// A page of very many prototypes is read whole (its time is the bench's business).
TEST(ManImportPages, APageOfManyPrototypesIsReadWhole) {
    // Every function has a parameter name of its own, p0 to p2999, described in a paragraph of its
    // own. All parameters count as described only if each of the 3000 paragraphs is linked to its
    // prototype, so a limit on lines, functions or paragraphs would show in one of the two counts.
    const int n = 3000;
    std::string page = ".TH many 3\n.SH NAME\nmany \\- many functions\n.SH SYNOPSIS\n.nf\n.B #include <many.h>\n";
    for (int i = 0; i < n; ++i)
        page += ".BI \"int many" + std::to_string(i) + "(int \" p" + std::to_string(i) + " );\n";
    page += ".fi\n.SH DESCRIPTION\n";
    for (int i = 0; i < n; ++i) page += ".PP\nThe\n.I p" + std::to_string(i) + "\nargument is a number.\n";
    ManImport run;
    run.addPageText(page, "many(3)");
    EXPECT_EQ(run.counts().functionsImported, n);
    EXPECT_EQ(run.counts().withAllParametersDescribed, n);
}

// Pages that speak of their functions one by one give each its own standard.
TEST(ManImportFields, EachFunctionGetsTheStandardsNamedForIt) {
    // Text, function and expected version. In the first text creat shares the list "open(),
    // creat()" and gets SVr4, the first standard after it; openat has a part of its own further on
    // and gets POSIX.1.2008. In the third, strncpy must not take the 2008 that is said of stpncpy
    // just before it.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"open(), creat() SVr4, 4.3BSD, POSIX.1-2001. openat(): POSIX.1-2008.", "creat", "SVr4"},
        {"open(), creat() SVr4, 4.3BSD, POSIX.1-2001. openat(): POSIX.1-2008.", "openat", "POSIX.1.2008"},
        {"stpncpy() POSIX.1-2008. strncpy() POSIX.1-2001, C99, SVr4.", "strncpy", "POSIX.1.2001"},
        // Named for others only: not theirs.
        {"stpncpy() POSIX.1-2008.", "strncpy", ""},
        // Said of all of them.
        {"C11, POSIX.1-2008.", "memcpy", "C11"},
    };
    for (const auto& [text, function, version] : cases)
        EXPECT_EQ(versionFromStandards(text, function), version) << text << " / " << function;
}

// RETURN VALUE and STANDARDS texts cut where their sentences open with
// function names: each function gets what is said of it and of all.
TEST(ManImportFields, EachFunctionGetsTheTextAboutIt) {
    // The pieces are the paragraphs of a section, and text is what must remain of them for one
    // function.
    struct Case {
        std::vector<std::string> pieces;  // paragraphs, tags in front
        const char* function;
        const char* text;
    };
    // A heading made only of names is removed: strcat gets "These functions return dst." A name
    // that belongs to its sentence stays, as in "waitid(): returns 0 on success." One paragraph
    // may hold parts for several functions, so wait and waitid are separated within the same
    // piece. A function that no part names receives only what is said of all, which may be
    // nothing.
    const Case cases[] = {
        {{"stpncpy() returns a pointer to the end.", "strncpy() returns dst."}, "strncpy", "strncpy() returns dst."},
        // Names set as a heading over the sentence.
        {{"strcpy() strcat() These functions return dst.", "stpcpy() This returns the end."}, "strcat",
         "These functions return dst."},
        {{"wait(): on success, returns the PID. waitid(): returns 0 on success."}, "waitid",
         "waitid(): returns 0 on success."},
        // Names inside a sentence, or a list of them opening one, do not cut it.
        {{"On success, open(), openat(), and creat() return the new file descriptor."}, "creat",
         "On success, open(), openat(), and creat() return the new file descriptor."},
        {{"fopen(), fdopen(), and freopen() return a FILE pointer. Otherwise, NULL is returned with I/O errors."},
         "fdopen", "fopen(), fdopen(), and freopen() return a FILE pointer. Otherwise, NULL is returned with I/O errors."},
        // What is said of all, and nothing said of another function.
        {{"These return 0 on success.", "foo() returns 1."}, "bar", "These return 0 on success."},
        {{"foo() returns 1."}, "bar", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FunctionTexts(c.pieces).about(c.function), c.text) << c.function;
}

TEST(ManImportFiles, UnreadablePagesAreReportedAndSkipped) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string page = readFile(kFixtures / "frob.3");
    writeGzip(folder.path() / "frob.3.gz", page);
    // A compressed page cut short, a page holding NUL bytes, a link to a page.
    writeGzip(folder.path() / "whole.3.gz", page);
    std::string whole = readFile(folder.path() / "whole.3.gz");
    // Half the stream still starts with a proper gzip header, so the file opens and the fault
    // shows only while it is being unpacked.
    writeFile(folder.path() / "broken.3.gz", whole.substr(0, whole.size() / 2));
    // The uncut copy has served its purpose and must go, or it would be read as a second good page
    // and upset the counts below.
    fs::remove(folder.path() / "whole.3.gz");
    // The length 13 is the ten characters of the title line with its newline and three NUL bytes;
    // without it the string would end before the first NUL.
    writeFile(folder.path() / "nul.3", std::string(".TH nul 3\n\0\0\0", 13));
    fs::create_symlink("frob.3.gz", folder.path() / "frobv.3.gz");

    ManImport run;
    // The folder goes first and the missing page second, and the positions checked in the problem
    // list depend on that. Within the folder, broken.3.gz is expected before nul.3.
    run.addPath(folder.path().string());
    run.addPath((folder.path() / "missing.3.gz").string());
    const ImportCounts& c = run.counts();
    EXPECT_EQ(c.pagesUnreadable, 3);
    ASSERT_EQ(c.problems.size(), 3u);
    EXPECT_NE(c.problems[0].find("broken.3.gz: damaged"), std::string::npos) << c.problems[0];
    EXPECT_NE(c.problems[1].find("nul.3: holds NUL bytes"), std::string::npos) << c.problems[1];
    EXPECT_NE(c.problems[2].find("missing.3.gz: "), std::string::npos) << c.problems[2];
    // Four entries and one missing path are accounted for: three unreadable, one link counted as
    // an alias, one page read. Reading the link as a page too would make the last count 2.
    EXPECT_EQ(c.aliasPages, 1);
    EXPECT_EQ(c.pagesRead, 1);
    // The good page is still read, once, under its own name.
    EXPECT_EQ(run.exportText(), readFile(kFixtures / "frob.expected") + "[@EOF]\n");
}

// The package manager's file list of a package (dpkg-query -L) says which
// pages are its own; a stand-in answers as dpkg-query does.
TEST(ManImportFiles, APackagesPagesComeFromItsFileList) {
    TempFolder info;
    const fs::path query = info.path() / "dpkg-query";
    writeFile(query, "#!/bin/sh\n[ \"$1\" = -L ] && [ $# -eq 2 ] || exit 2\nf=\"$(dirname \"$0\")/$2.list\"\n"
                     "[ -f \"$f\" ] || { echo \"dpkg-query: package '$2' is not installed\" >&2; exit 1; }\n"
                     "cat \"$f\"\n");
    // The file is written without the execute bit and could not be run as a program without this.
    fs::permissions(query, fs::perms::owner_all);
    writeFile(info.path() / "libfrob-dev.list",
              "/.\n/usr/share/man/man3\n/usr/share/man/man3/frob.3.gz\n/usr/share/man/man3/sub/inner.3.gz\n"
              "/usr/share/man/man1/frobtool.1.gz\n/usr/share/man/de/man3/frob.3.gz\n/usr/share/man/man2/frob.2.gz\r\n"
              "/usr/include/frob.h\n");
    ManImport::PackagePages pages = ManImport::packagePages("libfrob-dev", query.string());
    EXPECT_EQ(pages.problem, "");
    // Only pages directly in man2 and man3 remain: the folder line, the page in a folder below,
    // section 1, the German translation and the header are all passed over. The CR at the end of
    // one line is removed, and the order is that of the list, with section 3 before section 2
    // here.
    EXPECT_EQ(pages.files, (std::vector<std::string>{"/usr/share/man/man3/frob.3.gz", "/usr/share/man/man2/frob.2.gz"}));

    writeFile(info.path() / "frob-doc.list", "/usr/share/doc/frob\n");
    const std::pair<const char*, const char*> refused[] = {
        {"frob-doc", "installs no pages in sections 2 and 3"},
        {"missing", "is not installed"},
        {"../../etc/passwd", "is not a Debian package name"},
        {"Frob", "is not a Debian package name"},
    };
    EXPECT_NE(ManImport::packagePages("libfrob-dev", (info.path() / "none").string()).problem.find("cannot run"),
              std::string::npos);
    for (const auto& [name, problem] : refused) {
        ManImport::PackagePages none = ManImport::packagePages(name, query.string());
        EXPECT_TRUE(none.files.empty()) << name;
        EXPECT_NE(none.problem.find(problem), std::string::npos) << name << ": " << none.problem;
    }
}

// The ending .gz is dropped first, then what follows the last dot is taken as the section, so
// "sd-bus.3.gz" gives "sd-bus(3)". A file name without a dot is returned as it is.
TEST(ManImportFiles, PageNamesComeFromFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/share/man/man2/open.2.gz", "open(2)"},
        {"/x/pthread_create.3", "pthread_create(3)"},
        {"/x/sd-bus.3.gz", "sd-bus(3)"},
        {"/x/README", "README"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(ManImport::pageNameOf(path), name);
}

// The exit status of one run, or -2 if the program had to be stopped for taking too long; no test
// expects a negative status, so both -2 and the initial -1 count as failures.
struct ProgramRun {
    int status = -1;
};

// Runs one of the built programs and leaves what it wrote to stderr in errorFile, replacing the
// text of the run before. The status must be compared, and the file read, before the next call
// with the same file.
ProgramRun runProgram(std::vector<std::string> args, const fs::path& errorFile, const char* name = "manimport") {
    // The fixtures' headers are nowhere: their records are compared as the pages give them.
    if (std::string(name) == "manimport" && (args.empty() || args[0][0] != '-' || args[0] == "-o"))
        args.insert(args.begin(), "--no-build-check");
    // A program that hangs (on a FIFO, say) fails the test instead of stopping the run.
    quilltest::ProgramRun how;
    how.args = std::move(args);
    how.outputFile = "/dev/null";
    how.timeoutMs = 60000;
    const quilltest::ProgramOutcome ran = quilltest::runProgram(quilltest::builtProgram(name), how);
    std::ofstream(errorFile, std::ios::binary) << ran.err;
    return {ran.timedOut ? -2 : ran.exitStatus};
}

TEST(ManImportProgram, WritesTheExportOrSaysWhyNot) {
    TempFolder folder;
    fs::path out = folder.path() / "libc.txt";
    fs::path errors = folder.path() / "stderr.txt";
    ProgramRun ok = runProgram({"-o", out.string(), (kFixtures / "frob.3").string(), (kFixtures / "table.2").string()},
                               errors);
    EXPECT_EQ(ok.status, 0);
    // The records of both pages come in key order and share one end line, which is why the
    // expected files can simply be put one after the other.
    EXPECT_EQ(readFile(out), readFile(kFixtures / "frob.expected") + readFile(kFixtures / "table.expected") +
                                 "[@EOF]\n");
    // The summary adds up the pages: frob.3 declares and imports two functions, table.2 one.
    EXPECT_NE(readFile(errors).find("3 functions imported of 3 declared"), std::string::npos) << readFile(errors);

    fs::path nowhere = folder.path() / "no" / "such" / "folder" / "libc.txt";
    ProgramRun refused = runProgram({"-o", nowhere.string(), (kFixtures / "frob.3").string()}, errors);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(readFile(errors).find("cannot write"), std::string::npos) << readFile(errors);
    // A run that cannot write its export must not leave an unfinished file behind either.
    EXPECT_FALSE(fs::exists(nowhere.string() + ".part"));

    ProgramRun unknown = runProgram({"--frobnicate"}, errors);
    // Status 2 stands for a wrong command line, as opposed to 1 for a run that was understood but
    // failed.
    EXPECT_EQ(unknown.status, 2);
}

// Counts newlines, so text whose last line is not ended gives one less. Where the tests ask for 1,
// they ask for a single line that is also properly ended.
int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The export replaces a regular file (or the file a link leads to) and
// nothing else; a run that fails says why in one line and leaves every
// earlier file as it was; a FIFO as a page is refused, never waited on.
TEST(ManImportProgram, ReplacesOnlyRegularFilesAndNothingOnFailure) {
    TempFolder folder;
    const fs::path errors = folder.path() / "stderr.txt";
    const std::string page = (kFixtures / "frob.3").string();
    // A directory is read in no particular order, so the names are sorted to make two snapshots
    // comparable.
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    // Targets that are no regular file: refused before anything is made.
    ASSERT_EQ(mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
    fs::create_directory(folder.path() / "folder");
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (folder.path() / "socket").string();
    // The path must be shorter than the field, not just fit it: the structure was filled with
    // zeros, and the byte left over ends the name.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // It is bind that creates the socket's entry in the folder; socket alone would leave nothing
    // there to use as a target.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink("fifo", folder.path() / "link-to-fifo");
    std::vector<std::string> targets = {"fifo", "folder", "socket", "link-to-fifo"};
    // As root, a device like /dev/null, made here so that a fault cannot harm the real one.
    if (mknod((folder.path() / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) targets.push_back("null");
    // The error file lies in the watched folder too. It has to exist before the snapshot, or the
    // first run would create it and look as if the program had left something behind.
    writeFile(errors, "");
    const std::vector<std::string> before = entries();
    for (const auto& target : targets) {
        SCOPED_TRACE(target);
        EXPECT_EQ(runProgram({"-o", (folder.path() / target).string(), page}, errors).status, 1);
        std::string said = readFile(errors);
        EXPECT_NE(said.find("not replaced"), std::string::npos) << said;
        EXPECT_EQ(lineCount(said), 1) << said;
        // Equal listings show that a refused run made no temporary file and removed none of the
        // targets. That the targets also kept their kind is checked after the loop.
        EXPECT_EQ(entries(), before);
    }
    EXPECT_TRUE(fs::is_fifo(folder.path() / "fifo"));
    EXPECT_TRUE(fs::is_directory(folder.path() / "folder"));
    EXPECT_TRUE(fs::is_socket(folder.path() / "socket"));
    // The device is last in the list only if it could be made, so this check is left out for an
    // ordinary user.
    if (targets.back() == "null") {
        EXPECT_TRUE(fs::is_character_file(folder.path() / "null"));
    }
    close(sock);

    // A link to a regular file: the file it names is replaced, the link stays.
    writeFile(folder.path() / "real.txt", "earlier export\n");
    fs::create_symlink("real.txt", folder.path() / "link.txt");
    ASSERT_EQ(runProgram({"-o", (folder.path() / "link.txt").string(), page}, errors).status, 0) << readFile(errors);
    // Had the new file been moved over the link's own name, the link would have become a regular
    // file and real.txt would still hold the earlier export.
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.txt"));
    EXPECT_EQ(readFile(folder.path() / "real.txt"), readFile(kFixtures / "frob.expected") + "[@EOF]\n");

    // A link planted where a fixed temporary name would be is not written through.
    writeFile(folder.path() / "victim", "victim\n");
    fs::path out = folder.path() / "out.txt";
    fs::create_symlink("victim", out.string() + ".part");
    ASSERT_EQ(runProgram({"-o", out.string(), page}, errors).status, 0) << readFile(errors);
    EXPECT_EQ(readFile(folder.path() / "victim"), "victim\n");
    EXPECT_EQ(readFile(out), readFile(kFixtures / "frob.expected") + "[@EOF]\n");

    // Failed runs: the earlier export stays, one line says why.
    writeFile(out, "earlier export\n");
    // Opening a FIFO to read waits until someone writes to it, and nobody does here. A program
    // that tried would be stopped by the time limit and give -2 where 1 is expected.
    ASSERT_EQ(mkfifo((folder.path() / "page.3").c_str(), 0600), 0);
    fs::create_directory(folder.path() / "empty");
    // The first run includes a page that is good, yet it must fail as a whole: where the importer
    // class only counts a missing page and goes on, the program refuses to write a partial export.
    const std::vector<std::vector<std::string>> failing = {
        {page, (folder.path() / "missing.3").string()},
        {(folder.path() / "page.3").string()},  // a FIFO: refused unopened, not waited on
        {(folder.path() / "empty").string()},
        {"--package", "no-such-package-here"},
        {"--package", "../etc"},
    };
    // Each list is taken as a copy because the output option is put in front of it. It must be in
    // front, since runProgram looks at the first argument to decide whether to turn off the build
    // check, and "--package" there would prevent that.
    for (auto args : failing) {
        SCOPED_TRACE(args.back());
        args.insert(args.begin(), {"-o", out.string()});
        EXPECT_EQ(runProgram(args, errors).status, 1);
        std::string said = readFile(errors);
        EXPECT_EQ(lineCount(said), 1) << said;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the line begins with the program's name.
        EXPECT_EQ(said.rfind("manimport: ", 0), 0u) << said;
        EXPECT_EQ(readFile(out), "earlier export\n");
    }
}

// The README's two steps: the export, then encanter beside it.
TEST(ManImportProgram, ItsExportBecomesADatabase) {
    if (!fs::exists(std::string(QUILL_BIN_DIR) + "/encanter")) GTEST_SKIP() << "encanter is not built";
    TempFolder folder;
    fs::path errors = folder.path() / "stderr.txt";
    ASSERT_EQ(runProgram({"-o", (folder.path() / "libc.txt").string(), kFixtures.string()}, errors).status, 0);
    // encanter is told only the database's name and finds the export beside it, so the two files
    // must share the name libc and differ only in their endings.
    ASSERT_EQ(runProgram({(folder.path() / "libc.adb").string()}, errors, "encanter").status, 0) << readFile(errors);
    IndexFile db;
    ASSERT_TRUE(db.open((folder.path() / "libc.adb").string(), IndexFile::Mode::ReadOnly));
    std::vector<std::string> keys;
    std::string key;
    // The walk over the keys is set to its start before the first key is asked for.
    db.rewind();
    while (db.next(key)) keys.push_back(key);
    // The order ignores case: "Warp" comes after "tabulate", where a comparison by bytes would put
    // the capital letter first.
    EXPECT_EQ(keys, (std::vector<std::string>{"bcmp", "frob", "frobv", "list_close", "list_open", "memcopy", "memfill",
                                              "odd_handler", "odd_none", "odd_offset", "odd_pairs", "opener", "padcopy",
                                              "padcopy_end", "rawcall", "rawlater", "rawmax", "rawwrap", "tabulate",
                                              "Warp"}));
    auto body = db.read("tabulate");
    ASSERT_TRUE(body.has_value());
    // What the database returns is the record exactly as the export held it, so nothing was lost
    // or rewritten on the way in.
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
    // The share is compared by multiplying, so no rounding hides a shortfall: 849 of 1000 gives
    // 84900 against 85000 and fails. The check above for at least one declared function keeps 0 of
    // 0 from passing.
    EXPECT_GE(c.functionsImported * 100, c.functionsDeclared * 85)
        << c.functionsImported << " of " << c.functionsDeclared;
    EXPECT_GE(c.withDescribedParameter * 100, c.withParameters * 80);

    std::string text = run.exportText();
    std::set<std::string> standards;  // as a version holds them
    // The names go through the conversion first, because the records hold a standard in the form a
    // version allows, with POSIX.1.2008 for POSIX.1-2008.
    for (const auto& name : knownStandards()) standards.insert(versionFromStandards(name));
    RecordStream stream;
    ASSERT_EQ(stream.openBytes(text), RecordStream::OpenStatus::Ok);
    RecordStream::Record r;
    std::string previous;
    std::map<std::string, FunctionDescription> known;
    // Faults are gathered and reported once, with their number and the first of them, since one
    // mistake in the importer could otherwise print a failure for a great many records.
    std::vector<std::string> faults;
    RecordStream::Next next;
    // The result is kept outside the loop because the loop ends at an error as well as at the end.
    // Only the check for End afterwards shows that the whole export was read.
    while ((next = stream.next(r)) == RecordStream::Next::Record) {
        FunctionDescription d(r.body);
        if (!d.parseStatus().ok()) faults.push_back(r.key + ": unknown tag");
        if (d.serialise() != r.body) faults.push_back(r.key + ": not canonical");
        std::string includes = includeListProblem(d.includes());
        if (!includes.empty()) faults.push_back(r.key + ": includes " + includes);
        // Setting the version is tried on a copy, so the description under examination stays as it
        // was read.
        FunctionDescription copy = d;
        if (!d.version().empty() && !copy.setVersion(d.version())) faults.push_back(r.key + ": version " + d.version());
        if (!d.version().empty() && !standards.count(d.version())) faults.push_back(r.key + ": version " + d.version());
        for (int i = 0; i < d.argumentCount(); ++i) {
            const std::string& type = d.argument(i)->type();
            // A bracket or a backslash left in a type points to an array size or a roff escape
            // that was not turned into plain C.
            if (type.find_first_of("[\\") != std::string::npos) faults.push_back(r.key + ": type " + type);
        }
        // Each key must be greater than the one before, not merely equal to it, so this finds a
        // function exported twice as well as one out of place.
        if (!previous.empty() && compareKeys(previous, r.key) >= 0) faults.push_back(r.key + ": out of order");
        previous = r.key;
        if (r.key == "open" || r.key == "read" || r.key == "mmap" || r.key == "printf" || r.key == "socket")
            known.emplace(r.key, d);
    }
    EXPECT_EQ(next, RecordStream::Next::End);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();

    // What must be right for one well-known function. offered pairs an argument's number with a
    // constant that has to be among its choices; other choices are allowed, so pages that list
    // more do not fail.
    struct Known {
        const char* key;
        std::vector<const char*> parameters;
        const char* failTest;
        std::vector<std::pair<int, const char*>> offered;
    };
    // printf differs in its failure test because it reports an error by any negative value, where
    // open, read and socket return exactly -1 and mmap has a constant of its own.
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
        // The count includes the return value as argument 0, so open with three parameters has
        // four. It is an ASSERT because the loops below use the arguments by number.
        ASSERT_EQ(d.argumentCount(), static_cast<int>(k.parameters.size()) + 1);
        for (std::size_t i = 0; i < k.parameters.size(); ++i) {
            EXPECT_EQ(d.argument(static_cast<int>(i) + 1)->name(), k.parameters[i]);
            // The "..." of a variadic function needs no description; each named parameter does.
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

// libc.adb's export: the C library's own pages only, with the functions a
// user looks up first right.
TEST(ManImportInstalled, TheCLibraryComesFromItsOwnPages) {
    ManImport::PackagePages pages = ManImport::packagePages(ManImport::kCLibraryPackage);
    // Two things are needed: the package manager's list and the pages themselves, which a system
    // may leave out even when it lists the package.
    if (!pages.problem.empty() || !fs::exists("/usr/share/man/man2/open.2.gz")) GTEST_SKIP() << pages.problem;
    // Page names that a record's notes may give. For a link both its own name and that of the page
    // it leads to are taken in, since a record names the page that documents the function and that
    // may be the target.
    std::set<std::string> ownPages;
    for (const auto& f : pages.files) {
        ownPages.insert(ManImport::pageNameOf(f));
        std::error_code e;
        if (fs::is_symlink(f, e)) ownPages.insert(ManImport::pageNameOf(fs::canonical(f, e).string()));
    }
    ManImport run;
    run.addFiles(pages.files);
    EXPECT_GE(run.counts().functionsImported * 100, run.counts().functionsDeclared * 93);
    std::string text = run.exportText();
    RecordStream stream;
    ASSERT_EQ(stream.openBytes(text), RecordStream::OpenStatus::Ok);
    RecordStream::Record r;
    std::map<std::string, FunctionDescription> known;
    std::vector<std::string> strangers;
    while (stream.next(r) == RecordStream::Next::Record) {
        FunctionDescription d(r.body);
        // A function whose notes name a page outside the list came from another package or was
        // given a wrong page name.
        if (!ownPages.count(d.notes())) strangers.push_back(r.key + " from " + d.notes());
        known.emplace(r.key, d);
    }
    EXPECT_TRUE(strangers.empty()) << strangers.size() << ", first " << strangers.front();
    // The answer has three states: true for a choice that excludes the others, false for one that
    // can be combined, and nothing when the function, the argument or the constant is absent.
    // Comparing with an optional keeps "not offered" apart from "offered as Or".
    auto value = [&](const char* key, int index, const char* name) -> std::optional<bool> {
        auto it = known.find(key);
        if (it == known.end() || !it->second.argument(index)) return std::nullopt;
        for (const auto& alt : it->second.argument(index)->alternatives())
            if (alt.value == name) return alt.isXor;
        return std::nullopt;
    };
    EXPECT_EQ(value("open", 2, "O_RDONLY"), std::optional<bool>(true));
    EXPECT_EQ(value("open", 2, "O_RDWR"), std::optional<bool>(true));
    EXPECT_EQ(value("open", 2, "O_APPEND"), std::optional<bool>(false));
    EXPECT_EQ(value("open", 3, "S_IRUSR"), std::optional<bool>(false));
    EXPECT_EQ(value("chmod", 2, "S_IWGRP"), std::optional<bool>(false));
    // O_APPEND belongs to the flags. Finding it at the mode as well would mean that constants from
    // one parameter's text had leaked into the next.
    EXPECT_EQ(value("open", 3, "O_APPEND"), std::nullopt);
    ASSERT_TRUE(known.count("memcpy"));
    EXPECT_EQ(known.at("memcpy").notes(), "memcpy(3)");
    EXPECT_FALSE(known.at("memcpy").argument(1)->description().empty());
    for (const char* key : {"qsort", "qsort_r", "bsearch", "lfind", "lsearch"}) {
        ASSERT_TRUE(known.count(key)) << key;
        const FunctionDescription& d = known.at(key);
        // The comparison function is the last argument except in qsort_r, where arg follows it.
        // With the return value counted, qsort has five arguments and qsort_r six, so both land on
        // number 4. Only the start of the type is compared, because that of qsort_r goes on with a
        // third "void *" before the bracket closes.
        EXPECT_EQ(d.argument(d.argumentCount() - (std::string(key) == "qsort_r" ? 2 : 1))->type().rfind(
                      "int (*)(const void *, const void *", 0),
                  0u)
            << key;
    }
    ASSERT_TRUE(known.count("strncpy"));
    // Text that speaks of stpncpy must not end up in what strncpy is said to return, even where a
    // page treats both functions together.
    EXPECT_EQ(known.at("strncpy").argument(0)->description().find("stpncpy"), std::string::npos);
}

}  // namespace
