// The two converters, run as the programs they are: files in, files out,
// messages on standard error, exit status.
#include "core/index_file.h"
#include "core/message_catalog.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kBin = QUILL_BIN_DIR;
const std::string kSource = QUILL_SOURCE_DIR;

// The status also stays -1 when the program could not be started, so a test for "not 0" alone
// would accept a crash.
struct Outcome {
    int status = -1;  // exit status, or -1 when the program did not exit
    std::string errors;
};

// Binary mode keeps carriage returns, so files are compared byte for byte. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces the whole file. The temporary stream is closed at the end of the statement, so a
// program started next sees all the bytes.
void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

Outcome run(const std::string& program, const std::vector<std::string>& arguments) {
    const quilltest::ProgramOutcome ran = quilltest::runProgram(kBin + "/" + program, arguments);
    if (!ran.started) ADD_FAILURE() << "cannot start " << kBin << "/" << program;
    return {ran.exitStatus, ran.err};
}

// The part of a catalogue message that is the same whatever its arguments:
// its first line, up to any placeholder.
std::string messageStart(const char* module, int number) {
    MessageCatalog catalog(kBin + "/msgs.dat");
    std::string text;
    // fetchText answers 'X' on failure. That matters because searching for an empty text succeeds
    // anywhere, so tests using the result would prove nothing.
    EXPECT_NE(catalog.fetchText(module, number, text), 'X') << module << " " << number;
    return text.substr(0, text.find_first_of("%\r\n"));
}

// Owns a fresh scratch folder and removes it with all its contents at the end of its scope. A copy
// would share the path and delete the folder early, so pass it by reference.
class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/quill-conv-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
        path_ = ::mkdtemp(pattern);
    }
    ~Folder() { fs::remove_all(path_); }
    std::string at(const std::string& name) const { return path_ + "/" + name; }
    // Sorted, because directory order is not fixed. The tests compare this list to show that a run
    // left no temporary file behind.
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const auto& entry : fs::directory_iterator(path_)) list.push_back(entry.path().filename());
        std::sort(list.begin(), list.end());
        return list;
    }

private:
    std::string path_;
};

// Builds one record: record("a") is "[@Key]a\n[@Function]does a\n", two lines, which the line
// numbers in the failure table count on. rest must bring its own line end.
std::string record(const std::string& key, const std::string& rest = "") {
    return "[@Key]" + key + "\n[@Function]does " + key + "\n" + rest;
}

// Reads a little-endian number from the highest byte down: 0C 02 00 00 is 2 * 256 + 12 = 524. The
// cast to unsigned char keeps bytes of 80 and above from spreading their sign. at + 3 must lie
// within bytes.
std::int32_t load32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
}

// Every key and record text of a database, in key order.
std::vector<std::pair<std::string, std::string>> entriesOf(const std::string& path) {
    IndexFile file;
    std::vector<std::pair<std::string, std::string>> list;
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function with a
    // result.
    EXPECT_TRUE(file.open(path, IndexFile::Mode::ReadOnly)) << path;
    std::string key;
    file.rewind();
    while (file.next(key)) list.emplace_back(key, file.read(key).value_or("<none>"));
    return list;
}

TEST(Converters, SampleRoundTripsInKeyOrder) {
    Folder folder;
    fs::copy_file(kSource + "/data/sample.txt", folder.at("sample.txt"));
    // The argument names the database; the text to read is found from the same base name.
    Outcome made = run("encanter", {folder.at("sample.adb")});
    EXPECT_EQ(made.status, 0) << made.errors;
    EXPECT_NE(made.errors.find("Quillery: Txt to Adb\n" + messageStart("MAKEADB", 1)), std::string::npos)
        << made.errors;
    auto entries = entriesOf(folder.at("sample.adb"));
    ASSERT_GE(entries.size(), 12u);
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.first.find("::") != std::string::npos; }));

    // Moved aside so that the sample.txt read below can only be the export.
    fs::rename(folder.at("sample.txt"), folder.at("original.txt"));
    std::string databaseBefore = contents(folder.at("sample.adb"));
    Outcome exported = run("decanter", {folder.at("sample.adb")});
    EXPECT_EQ(exported.status, 0) << exported.errors;
    EXPECT_NE(exported.errors.find("Quillery: Adb To Txt\n" + messageStart("UNDOADB", 1)), std::string::npos);
    EXPECT_EQ(contents(folder.at("sample.adb")), databaseBefore);  // only read

    // An export is the stored records joined in key order plus the end line, so it need not match
    // the order of the original text.
    std::string expected;
    for (const auto& [key, body] : entries) expected += body;
    expected += "[@EOF]\n";
    std::string exportText = contents(folder.at("sample.txt"));
    EXPECT_EQ(exportText, expected);

    // The export made again into a database gives the same records; its export is the same text.
    ASSERT_EQ(run("encanter", {folder.at("sample.adb")}).status, 0);
    EXPECT_EQ(entriesOf(folder.at("sample.adb")), entries);
    ASSERT_EQ(run("decanter", {folder.at("sample.adb")}).status, 0);
    EXPECT_EQ(contents(folder.at("sample.txt")), exportText);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"original.txt", "sample.adb", "sample.txt"}));
}

TEST(Converters, EndLineAloneGivesTheEmptyDatabaseAndBack) {
    Folder folder;
    write(folder.at("empty.txt"), "[@EOF]\r\nanything after the end\n");
    ASSERT_EQ(run("encanter", {folder.at("empty.adb")}).status, 0);
    std::string bytes = contents(folder.at("empty.adb"));
    // 8 header bytes and an index of 524 make 532. The header's first number is where the index
    // begins, and its second equals the size of the rest of the file.
    ASSERT_EQ(bytes.size(), 532u);
    EXPECT_EQ(load32(bytes, 0), 8);
    EXPECT_EQ(load32(bytes, 4), 524);
    ASSERT_EQ(run("decanter", {folder.at("empty.adb")}).status, 0);
    EXPECT_EQ(contents(folder.at("empty.txt")), "[@EOF]\n");
}

// The converter's file is exactly what a new database given find, then put
// for each absent key, then close, holds: the bodies in text order, the key
// texts in insertion order, the same growth of the index.
TEST(Converters, DatabaseIsTheOneKeyByKeyInsertionGives) {
    // A fixed seed lets a failing set of keys be made again.
    std::mt19937 random(20261222);
    std::vector<std::string> keys;
    for (int i = 0; i < 320; ++i) {
        std::string key = (i % 9 == 0 ? "CWnd::" : "") + std::string(1 + random() % 30, 'a' + random() % 26) +
                          std::to_string(random() % 500);
        if (i % 17 == 0) key[0] = static_cast<char>(key[0] - 'a' + 'A');  // differs only in case from another
        keys.push_back(key);
        if (i % 23 == 0) keys.push_back(key);  // duplicates: the first one stays
    }
    keys.push_back(std::string(250, 'L'));  // a long key forces an extra growth
    keys.push_back("Pen:a:Get");             // equal to the next one: they differ only between the colons
    keys.push_back("Pen:b:Get");
    std::shuffle(keys.begin(), keys.end(), random);

    Folder folder;
    std::string text;
    {
        IndexFile expected;
        ASSERT_TRUE(expected.open(folder.at("expected.adb")));
        int n = 0;
        for (const std::string& key : keys) {
            // n counts every key, repeats included, so equal keys get different bodies and the
            // comparison shows which of them was kept.
            std::string body = record(key, "[@Arg]int@n@number " + std::to_string(n++) + "\n");
            // The text receives the repeats too; only the reference index leaves them out, which
            // is what encanter must do by itself.
            text += body;
            if (!expected.find(key).found()) {
                ASSERT_EQ(expected.put(key, body), IndexFile::PutStatus::Ok);
            }
        }
        expected.close();
    }
    write(folder.at("made.txt"), text + "[@EOF]\n");
    Outcome made = run("encanter", {folder.at("made.adb")});
    ASSERT_EQ(made.status, 0) << made.errors;
    // Compared as a plain truth so that a mismatch does not print both files' bytes.
    EXPECT_TRUE(contents(folder.at("made.adb")) == contents(folder.at("expected.adb")));
}

TEST(Converters, TakesItsFilesFromOneBaseName) {
    Folder folder;
    write(folder.at("WIN31.txt"), record("GetDC") + "[@EOF]\n");
    struct Case {
        const char* argument;
        const char* database;
    } cases[] = {{"WIN31.ADB", "WIN31.adb"}, {"WIN31", "WIN31.adb"}, {"WIN31.txt", "WIN31.adb"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Without this the second and third rows could pass on the database left by the row
        // before.
        fs::remove(folder.at(c.database));
        Outcome made = run("encanter", {folder.at(c.argument)});
        EXPECT_EQ(made.status, 0) << made.errors;
        EXPECT_EQ(entriesOf(folder.at(c.database)).size(), 1u);
    }
}

TEST(Converters, CrLfTextIsStoredWithLineFeeds) {
    Folder folder;
    write(folder.at("dos.txt"), "[@Key]GetDC\r\n[@Arg]HDC@@the context\r\n\r\n[@Key]ReleaseDC\r\n[@EOF]\r\n");
    ASSERT_EQ(run("encanter", {folder.at("dos.adb")}).status, 0);
    auto entries = entriesOf(folder.at("dos.adb"));
    ASSERT_EQ(entries.size(), 2u);
    // A record runs up to the next [@Key] line, so the blank line belongs to it.
    EXPECT_EQ(entries[0].second, "[@Key]GetDC\n[@Arg]HDC@@the context\n\n");
    EXPECT_EQ(entries[1].second, "[@Key]ReleaseDC\n");
}

TEST(Converters, RecordsTooLongToStoreAreSkippedAndNamed) {
    Folder folder;
    // One past the limit: the key of 299 characters below is stored, this one of 300 is not.
    std::string longKey(300, 'k');
    std::string hugeBody = record("Huge", std::string(30001, 'x') + "\n");
    write(folder.at("skip.txt"), record("First") + hugeBody + record(longKey) + record(std::string(299, 'm')) +
                                     record("Last") + "[@EOF]\n");
    Outcome made = run("encanter", {folder.at("skip.adb")});
    // 2 says the database was made without some records, unlike the 1 that other tests expect when
    // nothing is made.
    EXPECT_EQ(made.status, 2) << made.errors;
    // The added newline lets a key on the first line be found by the same search.
    const std::string lines = "\n" + made.errors;  // each skipped key is a line of its own
    EXPECT_NE(lines.find("\nHuge\n"), std::string::npos) << made.errors;
    EXPECT_NE(lines.find("\n" + longKey + "\n"), std::string::npos);
    EXPECT_NE(made.errors.find(messageStart("RS", 4)), std::string::npos);
    // The count follows the fixed part of the message: Huge and the 300-character key make 2.
    EXPECT_NE(made.errors.find(messageStart("MAKEADB", 2) + "2 "), std::string::npos) << made.errors;
    std::vector<std::string> keys;
    for (const auto& entry : entriesOf(folder.at("skip.adb"))) keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"First", "Last", std::string(299, 'm')}));
}

// Each failure ends the run with a message and a non-zero status, leaves
// the old database as it was and no other file behind.
TEST(Converters, EncanterFailuresLeaveTheOldDatabaseAlone) {
    // What is wrong and where: the file and its line, never an internal error.
    const std::string where = "/old.txt, line ";
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: no text file at all
        std::string message;
    } cases[] = {
        {"no text file", std::nullopt, messageStart("RS", 1)},
        {"empty text file", std::string(), messageStart("RS", 2)},
        {"no end line", record("a") + record("b"), messageStart("RS", 3)},
        {"first line is no marker", "hello\n" + record("a") + "[@EOF]\n", where + "1 is neither a [@Key] nor an [@EOF] line"},
        {"first line is no marker, CR line ends", "\r\r[@Key]a\r[@EOF]\r", where + "1 is neither a [@Key] nor an [@EOF] line"},
        {"NUL in a record", record("a") + std::string("x\0y\n", 4) + "[@EOF]\n", where + "3 holds a NUL"},
        {"NUL in a key line", record("b") + std::string("[@Key]a\0\n", 9) + "[@EOF]\n", where + "3 holds a NUL"},
        {"NUL after CR line ends", "[@Key]a\r\r" + std::string("\0\r", 2) + "[@EOF]\r", where + "3 holds a NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        write(folder.at("old.txt"), record("Kept") + "[@EOF]\n");
        ASSERT_EQ(run("encanter", {folder.at("old.adb")}).status, 0);
        std::string before = contents(folder.at("old.adb"));
        if (c.text) {
            write(folder.at("old.txt"), *c.text);
        } else {
            fs::remove(folder.at("old.txt"));
        }
        std::vector<std::string> namesBefore = folder.names();
        Outcome failed = run("encanter", {folder.at("old.adb")});
        // encanter(1): 1 when no database was made, never an internal fatal exit.
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.errors.find("Fatal Exit"), std::string::npos) << failed.errors;
        EXPECT_NE(failed.errors.find(c.message), std::string::npos) << failed.errors;
        EXPECT_EQ(contents(folder.at("old.adb")), before);
        EXPECT_EQ(folder.names(), namesBefore);
    }
}

TEST(Converters, EncanterCannotReplaceWhatIsNoFile) {
    Folder folder;
    write(folder.at("odd.txt"), record("a") + "[@EOF]\n");
    fs::create_directory(folder.at("odd.adb"));  // rename cannot put a file there
    Outcome failed = run("encanter", {folder.at("odd.adb")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.errors.find(folder.at("odd.adb") + " is a folder, so it was not replaced"), std::string::npos)
        << failed.errors;
    EXPECT_TRUE(fs::is_directory(folder.at("odd.adb")));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"odd.adb", "odd.txt"}));
}

// A write refused part way (a file-size limit stands in for a full disk)
// ends the run; the old database is untouched and no partial file remains.
TEST(Converters, EncanterRefusedWriteLeavesTheOldDatabaseAlone) {
    Folder folder;
    write(folder.at("big.txt"), record("Kept") + "[@EOF]\n");
    ASSERT_EQ(run("encanter", {folder.at("big.adb")}).status, 0);
    std::string before = contents(folder.at("big.adb"));
    std::string text;
    // Each record has at least 9 + 19 + 301 = 329 bytes, so 200 of them make over 65000, well past
    // the limit of 20000.
    for (int i = 0; i < 200; ++i) text += record("F" + std::to_string(i), std::string(300, 'd') + "\n");
    write(folder.at("big.txt"), text + "[@EOF]\n");

    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered; a process may raise that again up to its hard limit without
    // privilege.
    small.rlim_cur = 20000;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write then fails instead of killing
    ::setrlimit(RLIMIT_FSIZE, &small);
    Outcome failed = run("encanter", {folder.at("big.adb")});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and signal go back before any check, so that they do not affect the rest of the test
    // program.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(failed.status, 0);
    EXPECT_NE(failed.status, -1) << "killed rather than ended";
    // Says which file and why, in the system's words.
    EXPECT_NE(failed.errors.find(folder.at("big.adb") + " could not be written (File too large)"), std::string::npos)
        << failed.errors;
    EXPECT_EQ(contents(folder.at("big.adb")), before);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"big.adb", "big.txt"}));
}

TEST(Converters, DecanterRefusesAMissingOrDamagedDatabaseAndChangesNothing) {
    Folder folder;
    write(folder.at("good.txt"), record("a") + record("b") + "[@EOF]\n");
    ASSERT_EQ(run("encanter", {folder.at("good.adb")}).status, 0);
    std::string good = contents(folder.at("good.adb"));
    std::string badHeader = good;
    badHeader[0] = '\x7f';  // the index lies outside the file
    // The rows damage a real database in different ways; the optional separates no file from a
    // file of no bytes.
    struct Case {
        const char* name;
        std::optional<std::string> database;  // none: no database file
    } cases[] = {
        {"missing", std::nullopt},
        {"empty file", std::string()},
        {"shorter than its header", good.substr(0, 5)},
        {"index outside the file", badHeader},
        {"cut short", good.substr(0, good.size() - 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        if (c.database) write(f.at("x.adb"), *c.database);
        write(f.at("x.txt"), "an earlier export\n");
        Outcome refused = run("decanter", {f.at("x.adb")});
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.errors.find(messageStart("UNDOADB", 2) + f.at("x.adb")), std::string::npos)
            << refused.errors;
        EXPECT_EQ(contents(f.at("x.txt")), "an earlier export\n");
        if (c.database) {
            EXPECT_EQ(contents(f.at("x.adb")), *c.database);
            EXPECT_EQ(f.names(), (std::vector<std::string>{"x.adb", "x.txt"}));
        } else {
            // Trying to open a missing database must not create it.
            EXPECT_EQ(f.names(), (std::vector<std::string>{"x.txt"}));
        }
    }
}

TEST(Converters, DecanterOverwritesTheExportOnlyWhenItCanBeWritten) {
    Folder folder;
    write(folder.at("db.txt"), record("Zeta") + record("alpha") + "[@EOF]\n");
    ASSERT_EQ(run("encanter", {folder.at("db.adb")}).status, 0);
    write(folder.at("db.txt"), "stale\n");
    ASSERT_EQ(run("decanter", {folder.at("db.adb")}).status, 0);
    // alpha comes before Zeta although 'Z' is less than 'a' in ASCII: key order does not depend on
    // case here.
    EXPECT_EQ(contents(folder.at("db.txt")), record("alpha") + record("Zeta") + "[@EOF]\n");

    fs::remove(folder.at("db.txt"));
    fs::create_directory(folder.at("db.txt"));
    Outcome failed = run("decanter", {folder.at("db.adb")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.errors.find(folder.at("db.txt") + " is a folder, so it was not replaced"), std::string::npos)
        << failed.errors;
    EXPECT_TRUE(fs::is_directory(folder.at("db.txt")));
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"db.adb", "db.txt"}));
}

// A FIFO, a device or a folder where a file is read or written is refused
// with a message naming it: never read (a FIFO would hang the reader), never
// replaced, nothing made beside it.
TEST(Converters, SpecialFilesAreNeitherReadNorReplaced) {
    // The argument is x.adb in each row; special says which file of the pair is swapped for
    // something else. Where message is empty, only the status and the untouched files are checked.
    struct Case {
        const char* name;
        const char* program;
        const char* special;  // which of the two files is special
        const char* kind;     // "fifo", "device" (a link to /dev/null) or "folder"
        std::string message;  // after the special file's path
    } cases[] = {
        {"FIFO as the database", "encanter", "x.adb", "fifo", " is a FIFO, so it was not replaced"},
        {"device as the database", "encanter", "x.adb", "device", " is a device, so it was not replaced"},
        {"FIFO as the text", "encanter", "x.txt", "fifo", " is a FIFO, so it was not read"},
        {"device as the text", "encanter", "x.txt", "device", " is a device, so it was not read"},
        {"folder as the text", "encanter", "x.txt", "folder", " is a folder, so it was not read"},
        {"FIFO as the export", "decanter", "x.txt", "fifo", " is a FIFO, so it was not replaced"},
        {"device as the export", "decanter", "x.txt", "device", " is a device, so it was not replaced"},
        {"FIFO as the database to export", "decanter", "x.adb", "fifo", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        // Both files are first made as ordinary ones, so the special file is the only cause of the
        // refusal.
        write(folder.at("x.txt"), record("a") + "[@EOF]\n");
        ASSERT_EQ(run("encanter", {folder.at("x.adb")}).status, 0);
        const std::string special = folder.at(c.special);
        fs::remove(special);
        if (std::string(c.kind) == "fifo") {
            ASSERT_EQ(::mkfifo(special.c_str(), 0600), 0);
        }
        if (std::string(c.kind) == "device") fs::create_symlink("/dev/null", special);
        if (std::string(c.kind) == "folder") fs::create_directory(special);
        const std::string other = folder.at(std::string(c.special) == "x.adb" ? "x.txt" : "x.adb");
        // Only the other file is read: opening a FIFO with no writer would block the test.
        const std::string otherBefore = contents(other);
        const std::vector<std::string> namesBefore = folder.names();
        Outcome failed = run(c.program, {folder.at("x.adb")});
        EXPECT_EQ(failed.status, 1) << failed.errors;
        if (!c.message.empty()) {
            EXPECT_NE(failed.errors.find(special + c.message), std::string::npos) << failed.errors;
        }
        EXPECT_EQ(folder.names(), namesBefore);
        EXPECT_EQ(contents(other), otherBefore);
        struct stat info {};
        // stat follows the link of the device rows, so this looks at /dev/null itself; a regular
        // file here would mean that the special one had been replaced.
        ASSERT_EQ(::stat(special.c_str(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode));
    }
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// Line ends of every kind, even mixed, are line ends; the records are the same.
TEST(Converters, EncanterReadsLfCrLfAndCrLineEndsAlike) {
    const std::string lf = record("Beta", "[@Arg]int@@x\n\n") + record("Alpha") + "[@EOF]\n";
    auto replaced = [&](const std::string& end) {
        std::string out;
        for (char ch : lf) out += ch == '\n' ? end : std::string(1, ch);
        return out;
    };
    Folder folder;
    write(folder.at("lf.txt"), lf);
    ASSERT_EQ(run("encanter", {folder.at("lf.adb")}).status, 0);
    const auto expected = entriesOf(folder.at("lf.adb"));
    ASSERT_EQ(expected.size(), 2u);
    // All line ends are CR except the first, which becomes CR LF and must count as one end, not
    // two.
    std::string mixed = replaced("\r");
    mixed.replace(mixed.find('\r'), 1, "\r\n");
    for (const std::string& text : {replaced("\r\n"), replaced("\r"), mixed}) {
        write(folder.at("other.txt"), text);
        Outcome made = run("encanter", {folder.at("other.adb")});
        ASSERT_EQ(made.status, 0) << made.errors;
        EXPECT_EQ(entriesOf(folder.at("other.adb")), expected);
        // The files are equal byte for byte, so the kind of line end leaves no trace in the
        // database.
        EXPECT_EQ(contents(folder.at("other.adb")), contents(folder.at("lf.adb")));
    }
}

// A writer that holds the database open while a converter replaces it
// notices at its next update: it locks and changes the new file, not the old
// one that no name leads to any more.
TEST(Converters, AnUpdateAfterEncanterGoesIntoTheNewDatabase) {
    Folder folder;
    write(folder.at("api.txt"), record("Old") + "[@EOF]\n");
    ASSERT_EQ(run("encanter", {folder.at("api.adb")}).status, 0);
    IndexFile held;
    ASSERT_TRUE(held.open(folder.at("api.adb")));
    ASSERT_TRUE(held.read("Old").has_value());

    write(folder.at("api.txt"), record("New") + record("Other") + "[@EOF]\n");
    ASSERT_EQ(run("encanter", {folder.at("api.adb")}).status, 0);
    {
        IndexFile::Update change = held.update();
        ASSERT_EQ(change.status(), IndexFile::OpenStatus::Ok);
        EXPECT_FALSE(held.find("Old").found());
        ASSERT_EQ(held.put("Mine", "[@Key]Mine\n"), IndexFile::PutStatus::Ok);
        ASSERT_TRUE(change.commit());
    }
    held.close();

    std::vector<std::string> keys;
    for (const auto& entry : entriesOf(folder.at("api.adb"))) keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"Mine", "New", "Other"}));
}

// The export is written whole or not at all: a write refused part way (a
// file size limit stands in for a full disk) keeps the old export and says why.
TEST(Converters, DecanterRefusedWriteKeepsTheOldExport) {
    Folder folder;
    std::string text;
    for (int i = 0; i < 200; ++i) text += record("F" + std::to_string(i), std::string(300, 'd') + "\n");
    write(folder.at("big.txt"), text + "[@EOF]\n");
    ASSERT_EQ(run("encanter", {folder.at("big.adb")}).status, 0);
    // The text that made the database is overwritten with a short one, so surviving bytes can be
    // told from a new export.
    write(folder.at("big.txt"), "an earlier export\n");
    const std::string database = contents(folder.at("big.adb"));

    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // The export repeats the 200 records, over 65000 bytes, so it meets the limit too. Reading the
    // large database is not affected, as the limit applies to writing.
    small.rlim_cur = 20000;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    Outcome failed = run("decanter", {folder.at("big.adb")});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.errors.find(folder.at("big.txt") + " could not be written (File too large)"), std::string::npos)
        << failed.errors;
    EXPECT_EQ(contents(folder.at("big.txt")), "an earlier export\n");
    EXPECT_EQ(contents(folder.at("big.adb")), database);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"big.adb", "big.txt"}));
}

// A real full disk: a small tmpfs, where the system allows mounting one.
// Each program says the disk is full and keeps what was there.
TEST(Converters, AFullDiskKeepsTheOldFilesAndSaysSo) {
    Folder folder;
    const std::string disk = folder.at("disk");
    fs::create_directory(disk);
    // Mounting usually needs root; without it the test is skipped rather than failed.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno) << ")";
    // Unmounts on every way out of the test, also when an ASSERT returns early. It is declared
    // after folder and so is destroyed before it, which frees the mount point before the folder is
    // deleted. MNT_DETACH works even while something still uses the disk.
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string db = disk + "/api.adb";
    const std::string txt = disk + "/api.txt";
    write(txt, record("Kept") + "[@EOF]\n");
    ASSERT_EQ(run("encanter", {db}).status, 0);
    const std::string database = contents(db);

    // encanter: a text bigger than the room left, given through a link so the
    // text itself need not fit.
    std::string big;
    // 400 records of at least 329 bytes are over 131000 bytes, twice the 65536 the disk holds.
    for (int i = 0; i < 400; ++i) big += record("F" + std::to_string(i), std::string(300, 'd') + "\n");
    write(folder.at("big.txt"), big + "[@EOF]\n");
    fs::remove(txt);
    // The link goes to an ordinary file, which encanter reads; only the new database needs room on
    // the small disk.
    fs::create_symlink(folder.at("big.txt"), txt);
    Outcome made = run("encanter", {db});
    EXPECT_EQ(made.status, 1);
    EXPECT_NE(made.errors.find(db + " could not be written (No space left on device)"), std::string::npos)
        << made.errors;
    EXPECT_EQ(contents(db), database);

    // decanter: the export of a database (kept off the small disk) that
    // fills it. Nothing is left there but the two files.
    fs::remove(txt);
    const std::string bigDb = folder.at("big.adb");
    // big.adb shares its base name with big.txt, so it is made from the same 400 records.
    ASSERT_EQ(run("encanter", {bigDb}).status, 0);
    write(txt, "an earlier export\n");
    fs::remove(db);
    // The link lets decanter read the large database while its export still belongs on the small
    // disk, next to the link.
    fs::create_symlink(bigDb, db);
    Outcome exported = run("decanter", {db});
    EXPECT_EQ(exported.status, 1);
    EXPECT_NE(exported.errors.find(txt + " could not be written (No space left on device)"), std::string::npos)
        << exported.errors;
    EXPECT_EQ(contents(txt), "an earlier export\n");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(disk)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"api.adb", "api.txt"}));
}

TEST(Converters, WithoutOneArgumentBothSayHowToCallThem) {
    // Too few, too many and unusable arguments are treated alike: "folder/" and "" leave no base
    // name for the two files.
    struct Case {
        const char* program;
        const char* module;
        std::vector<std::string> arguments;
    } cases[] = {
        {"encanter", "MAKEADB", {}},
        {"encanter", "MAKEADB", {"a.adb", "b.adb"}},
        {"encanter", "MAKEADB", {"folder/"}},
        {"decanter", "UNDOADB", {}},
        {"decanter", "UNDOADB", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Outcome usage = run(c.program, c.arguments);
        EXPECT_EQ(usage.status, 1);
        EXPECT_NE(usage.errors.find(messageStart(c.module, 4)), std::string::npos) << usage.errors;
    }
}

}  // namespace
