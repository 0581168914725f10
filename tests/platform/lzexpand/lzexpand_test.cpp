// The expander: hand-made compressed files, damaged ones, round trips through
// our compressor, reading and seeking, and handles that are not what they seem.
#include "lzpack/szdd_compressor.h"
#include "platform/context.h"
#include "platform/lzexpand/lzexpand.h"
#include "program_run.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds the 14-byte header: eight fixed bytes, the method, the character missing from the packed
// name, and the expanded size with its lowest byte first. A size of 18 is stored as 12 00 00 00 in
// hex. The size is free of the data that follows, which lets the tests state a wrong one.
std::string header(std::uint32_t size, char method = 'A', char missing = 't') {
    std::string h("SZDD\x88\xF0\x27\x33", 8);
    h.push_back(method);
    h.push_back(missing);
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
    return h;
}

// Makes a string from byte values. Unlike a string literal given without a length, it keeps zero
// bytes, which the control bytes and copies below need.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Gives each test a fresh scratch folder, since the framework builds a new fixture object every
// time, and resets the platform context on both sides so that handles left by one test do not
// reach the next.
class LzExpandTest : public ::testing::Test {
protected:
    void SetUp() override { platform::resetContext(); }
    void TearDown() override { platform::resetContext(); }

    // Expands `input` (written to a file) with LZOpenFile and LZCopy, as the
    // installer does; returns LZCopy's result and the target's bytes.
    LONG expand(const std::string& input, std::string& output) {
        std::string source = scratch.file("in.bi_");
        std::string target = scratch.file("out.bin");
        ScratchFolder::write(source, input);
        OFSTRUCT sourceRecord;
        OFSTRUCT targetRecord;
        HFILE from = LZOpenFile(source.data(), &sourceRecord, OF_READ);
        // A file refused on opening leaves output untouched, and its error is returned just like
        // one from LZCopy. Callers therefore cannot tell which of the two calls refused.
        if (from < 0) return from;
        HFILE to = LZOpenFile(target.data(), &targetRecord, OF_CREATE);
        EXPECT_GE(to, 0);
        LONG result = LZCopy(from, to);
        // Both handles are closed before the target is read back, so the comparison sees the
        // finished file.
        LZClose(from);
        LZClose(to);
        output = ScratchFolder::read(target);
        return result;
    }

    ScratchFolder scratch;
};

TEST_F(LzExpandTest, HandMadeFilesExpandToTheirBytes) {
    struct Case {
        const char* what;
        std::string input;
        std::string expanded;
    };
    // A control byte covers eight tokens, lowest bit first: 1 is a literal, 0 a two-byte copy. The
    // copy's position is the first byte plus the high half of the second as bits 8 to 11; the low
    // half plus 3 is the length. Output enters a 4096-byte ring of spaces at 0xFF0. So F0 F2 after
    // the literal "a" copies 5 bytes from 0xFF0, reading bytes it has just written, and gives
    // "aaaaaa". FF F0 starts at 0xFFF and wraps to 0 for two more spaces.
    const Case cases[] = {
        {"no data", header(0), ""},
        {"eight literals", header(8) + bytes({0xFF}) + "ABCDEFGH", "ABCDEFGH"},
        {"a copy overlapping what it writes", header(6) + bytes({0x01, 'a', 0xF0, 0xF2}), "aaaaaa"},
        {"a copy from the space fill", header(18) + bytes({0x00, 0x00, 0x0F}), std::string(18, ' ')},
        {"the last control byte's unused bits", header(2) + bytes({0x03}) + "xy", "xy"},
        {"literals across control bytes", header(9) + bytes({0xFF}) + "12345678" + bytes({0x01}) + "9",
         "123456789"},
        {"a copy from the ring's last position, wrapping to its first", header(3) + bytes({0x00, 0xFF, 0xF0}),
         "   "},
        {"a copy back into earlier output",
         header(7) + bytes({0x0F}) + "abcd" + bytes({0xF0, 0xF0}), "abcdabc"},
        {"a plain file", "hello, world\n", "hello, world\n"},
        {"a plain file shorter than a header", "SZ", "SZ"},
        {"a plain empty file", "", ""},
        // One last byte that cannot make a complete token is padding: the
        // empty file some compressors write holds a control byte for nothing.
        {"an empty file with a control byte for nothing", header(0) + bytes({0x00}), ""},
        {"an empty file with a stray byte", header(0) + bytes({0xA5}), ""},
        {"a control byte for nothing after a full one", header(8) + bytes({0xFF}) + "ABCDEFGH" + bytes({0x00}),
         "ABCDEFGH"},
        {"the first half of a copy after the last literal", header(1) + bytes({0x01}) + "a" + bytes({0x10}), "a"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(expand(c.input, output), static_cast<LONG>(c.expanded.size())) << c.what;
        EXPECT_EQ(output, c.expanded) << c.what;
    }
}

TEST_F(LzExpandTest, DamagedFilesAreErrors) {
    struct Case {
        const char* what;
        std::string input;
        LONG error;
    };
    // The stated size must be met exactly. 00 0F means 18 bytes, too many for a size of 4, and
    // control byte 03 announces two literals where the size allows one. A single leftover byte
    // passes as padding, but two do not. Eleven bytes of header are an error, not a plain file,
    // because the fixed opening bytes are all there.
    const Case cases[] = {
        {"data ends before the stated size", header(5) + bytes({0xFF}) + "abc", LZERROR_READ},
        {"no control byte at all", header(1), LZERROR_READ},
        {"a copy cut after its first byte", header(3) + bytes({0x00, 0x10}), LZERROR_READ},
        {"a copy running past the stated size", header(4) + bytes({0x00, 0x00, 0x0F}), LZERROR_READ},
        {"bytes after the stated size", header(1) + bytes({0x03}) + "ab", LZERROR_READ},
        {"a literal after the stated size of 0", header(0) + bytes({0x01}) + "a", LZERROR_READ},
        {"two stray bytes after the stated size of 0", header(0) + bytes({0x00, 0x00}), LZERROR_READ},
        {"a whole copy after the stated size", header(1) + bytes({0x01}) + "a" + bytes({0x00, 0x0F}), LZERROR_READ},
        {"a huge stated size", header(0xFFFFFFFFu) + bytes({0xFF}) + "abcdefgh", LZERROR_READ},
        {"a header cut short", header(4).substr(0, 11), LZERROR_READ},
        {"an unknown method", header(1, 'B') + bytes({0x01}) + "a", LZERROR_UNKNOWNALG},
    };
    for (const Case& c : cases) {
        std::string output;
        // Only the code is compared; what a failed copy leaves in the target is not checked.
        EXPECT_EQ(expand(c.input, output), c.error) << c.what;
    }
}

// The standard fixes the sequence mt19937 gives for a seed, so a failing case comes back with the
// same bytes on the next run.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(generator() & 0xFF);
    return out;
}

TEST_F(LzExpandTest, CompressedFilesComeBackExactly) {
    std::string text;
    // The words repeat while the numbers jump about, so the text mixes long copies with literals.
    // The largest product, 2999 * 7919, is about 23.7 million and fits an int.
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of the file\n";
    std::string repetitive;
    for (int i = 0; i < 50000; ++i) repetitive += "ab";
    struct Case {
        const char* what;
        std::string data;
    };
    // The sizes and contents sit at the edges of the format: too short for a copy of 3, blanks
    // that match the ring's first fill, runs past 65535 bytes. In the last case the repeat starts
    // 8000 bytes after the original, out of reach of a 4096-byte window, so the compressor must
    // not point back to it.
    const Case cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"two bytes", "xy"},
        {"leading blanks", std::string(40, ' ') + "text"},
        {"repetitive", repetitive},
        {"one byte repeated", std::string(70000, '\0')},
        {"random", randomBytes(20000, 7)},
        {"text larger than the window", text},
        {"random larger than the window with repeats", randomBytes(5000, 1) + randomBytes(3000, 2) +
                                                           randomBytes(5000, 1)},
    };
    for (const Case& c : cases) {
        std::string packed = lzpack::compressSzdd(c.data, 'n');
        std::string output;
        EXPECT_EQ(expand(packed, output), static_cast<LONG>(c.data.size())) << c.what;
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of bytes.
        EXPECT_TRUE(output == c.data) << c.what;
    }
    // At best eight copies of 18 bytes cost 17 bytes with their control byte, about 8.5 to 1, so a
    // fifth leaves room to spare.
    EXPECT_LT(lzpack::compressSzdd(repetitive, 'n').size(), repetitive.size() / 5);
    EXPECT_LT(lzpack::compressSzdd(text, 'n').size(), text.size() / 2);
}

TEST_F(LzExpandTest, ReadAndSeekInTheExpandedData) {
    // 12000 bytes, with a long run of one letter between two random stretches, so that reads and
    // seeks cross from literals to copies and back.
    std::string data = randomBytes(3000, 3) + std::string(6000, 'q') + randomBytes(3000, 4);
    std::string path = scratch.file("data.bi_");
    ScratchFolder::write(path, lzpack::compressSzdd(data, 'n'));
    OFSTRUCT record;
    HFILE file = LZOpenFile(path.data(), &record, OF_READ);
    ASSERT_GE(file, 0);

    std::string seen;
    // An odd size, so that the pieces do not line up with the 4096-byte window: eleven full reads
    // and a last one of 989 bytes.
    char piece[1001];
    // An error also ends the loop, being negative; the comparison that follows then fails for want
    // of data.
    for (int n; (n = LZRead(file, piece, sizeof piece)) > 0;) seen.append(piece, static_cast<std::size_t>(n));
    EXPECT_TRUE(seen == data);
    EXPECT_EQ(LZRead(file, piece, 10), 0);

    struct Seek {
        LONG offset;
        int origin;
        LONG result;
    };
    // Origins 0, 1 and 2 count from the start, the current position and the end. The rows depend
    // on their order: 5000 from the current position gives 5010 only because the row before leaves
    // it at 10. Going from near the end back to 4 tests a backward seek in data that can only be
    // expanded forwards. One past the end, a negative position and an unknown origin are refused.
    const Seek seeks[] = {
        {10, 0, 10},       {5000, 1, 5010}, {-20, 2, static_cast<LONG>(data.size()) - 20},
        {4, 0, 4},         {1, 2, LZERROR_BADVALUE}, {-5, 0, LZERROR_BADVALUE},
        {0, 3, LZERROR_BADVALUE},
    };
    for (const Seek& s : seeks) {
        LONG at = LZSeek(file, s.offset, s.origin);
        EXPECT_EQ(at, s.result) << s.offset << "," << s.origin;
        if (at < 0) continue;
        int n = LZRead(file, piece, 100);
        // Twenty bytes before the end only 20 of the 100 can be read.
        std::size_t expected = std::min<std::size_t>(100, data.size() - static_cast<std::size_t>(at));
        ASSERT_EQ(n, static_cast<int>(expected));
        EXPECT_EQ(std::string(piece, expected), data.substr(static_cast<std::size_t>(at), expected));
        // Undoes the read, so that the next relative seek starts from this row's position.
        LZSeek(file, at, 0);
    }
    EXPECT_EQ(LZRead(file, nullptr, -1), LZERROR_BADVALUE);
    LZClose(file);
}

TEST_F(LzExpandTest, HandlesThatAreNotUsable) {
    std::string packed = scratch.file("a.tx_");
    std::string plain = scratch.file("b.txt");
    ScratchFolder::write(packed, lzpack::compressSzdd("compressed text", 't'));
    ScratchFolder::write(plain, "plain text");

    OFSTRUCT record;
    char missing[] = "/nonexistent-folder-lzexpand/x.tx_";
    EXPECT_EQ(LZOpenFile(missing, &record, OF_READ), LZERROR_BADINHANDLE);
    EXPECT_NE(record.nErrCode, 0);

    HFILE from = LZOpenFile(packed.data(), &record, OF_READ);
    ASSERT_GE(from, 0);
    int readOnly = open(plain.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(LZCopy(-1, readOnly), LZERROR_BADINHANDLE);
    // The input is usable here, so the error must come from the target, which cannot be written.
    EXPECT_EQ(LZCopy(from, readOnly), LZERROR_BADOUTHANDLE);
    close(readOnly);

    // A compressed file's descriptor closed behind the layer's back and given
    // out again for a plain file is read as the plain file.
    int number = from;
    _lclose(from);
    int again = open(plain.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(again, number);
    std::string target = scratch.file("copy.txt");
    HFILE to = LZOpenFile(target.data(), &record, OF_CREATE);
    // Ten is the length of "plain text".
    EXPECT_EQ(LZCopy(again, to), 10);
    LZClose(again);
    LZClose(to);
    EXPECT_EQ(ScratchFolder::read(target), "plain text");
}

TEST_F(LzExpandTest, OneReadCanTakeMoreThanSixtyFourKilobytes) {
    std::string data = randomBytes(100000, 9);
    for (bool compress : {false, true}) {
        std::string path = scratch.file(compress ? "big.bi_" : "big.bin");
        ScratchFolder::write(path, compress ? lzpack::compressSzdd(data, 'n') : data);
        OFSTRUCT record;
        HFILE file = LZOpenFile(path.data(), &record, OF_READ);
        ASSERT_GE(file, 0);
        // Ten bytes more than the data, so the count shows that the read stopped at the end of the
        // file and not at the end of the buffer.
        std::string seen(data.size() + 10, '\0');
        EXPECT_EQ(LZRead(file, seen.data(), static_cast<int>(seen.size())), static_cast<int>(data.size())) << compress;
        seen.resize(data.size());
        EXPECT_TRUE(seen == data) << compress;
        LZClose(file);
    }
}

// Reads the packed files that the build produced and compares them with their sources. The two
// folders come in as macros. It does not use the fixture, so it resets the context itself.
TEST(LzDistribution, TheBuildShipsCompressedDataFiles) {
    platform::resetContext();
    for (const char* name : {"msgs.dat", "sample.txt"}) {
        std::string original = std::string(QUILL_SOURCE_DIR) + "/data/" + name;
        std::string packed = std::string(QUILL_COMPRESSED_DIST) + "/" + lzpack::compressedName(name);
        OFSTRUCT record;
        HFILE file = LZOpenFile(packed.data(), &record, OF_READ);
        ASSERT_GE(file, 0) << packed;
        std::string expanded;
        char piece[4096];
        for (int n; (n = LZRead(file, piece, sizeof piece)) > 0;) expanded.append(piece, static_cast<std::size_t>(n));
        LZClose(file);
        EXPECT_EQ(expanded, ScratchFolder::read(original)) << name;
        // LZRead passes a plain file through unchanged, so equal text alone would not prove that
        // the shipped file is compressed.
        EXPECT_EQ(ScratchFolder::read(packed).substr(0, 4), "SZDD");
    }
    platform::resetContext();
}

}  // namespace

namespace {

// Runs lzpack with these arguments; its exit status, or -1 when it cannot
// start or did not exit (killed, aborted). Its standard error goes to errors.
int runLzpack(std::vector<std::string> arguments, std::string* errors = nullptr) {
    const quilltest::ProgramOutcome ran =
        quilltest::runProgram(quilltest::builtProgram("lzpack"), arguments);
    if (errors) *errors = ran.err;
    return ran.exitStatus;
}

TEST(Lzpack, WritesCompressedFilesAndRefusesWhatItCannotRead) {
    ScratchFolder scratch;
    ScratchFolder::write(scratch.file("readme.wri"), std::string(5000, 'w') + "end");
    EXPECT_EQ(runLzpack({scratch.file("readme.wri"), scratch.file("one.wr_")}), 0);
    // The folder "dist" does not exist yet; lzpack has to create it and derive the name readme.wr_
    // itself.
    EXPECT_EQ(runLzpack({"-d", scratch.file("dist"), scratch.file("readme.wri")}), 0);
    EXPECT_EQ(ScratchFolder::read(scratch.file("dist/readme.wr_")), ScratchFolder::read(scratch.file("one.wr_")));
    std::string packed = ScratchFolder::read(scratch.file("one.wr_"));
    ASSERT_GE(packed.size(), 14u);
    // Byte 9 of the header, after the eight fixed bytes and the method, holds the character.
    EXPECT_EQ(packed[9], 'i');  // the character the "_" name lost
    EXPECT_LT(packed.size(), 5003u / 7);  // a copy gives at most 18 bytes for 2

    EXPECT_EQ(runLzpack({scratch.file("missing.txt"), scratch.file("out.tx_")}), 1);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("out.tx_")));
    // Wrong usage gives 2, unlike the 1 of a failed file: here the output is missing, and below
    // there is a folder but no input.
    EXPECT_EQ(runLzpack({scratch.file("readme.wri")}), 2);
    EXPECT_EQ(runLzpack({"-d", scratch.file("dist")}), 2);
    EXPECT_EQ(ScratchFolder::listing(scratch.path()), "dist/readme.wr_\none.wr_\nreadme.wri\n");
}

// Every failure exits 1 with one line naming the file and what is wrong;
// nothing is read that is no regular file or too big, nothing replaced that is
// no regular file, and every earlier output stays as it was.
TEST(Lzpack, FailsWithOneLineAndLeavesEarlierOutputsAlone) {
    ScratchFolder scratch;
    ScratchFolder::write(scratch.file("in.txt"), "some text\n");
    // Serves as the output of the cases whose input is refused, so each of them could destroy it.
    ScratchFolder::write(scratch.file("old.tx_"), "earlier output");
    std::filesystem::create_directory(scratch.file("folder"));
    ASSERT_EQ(::mkfifo(scratch.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", scratch.file("null"));
    {
        // Sparse: 4.5 GB stated, nothing on disk, and never read into memory.
        const int fd = ::open(scratch.file("huge.bin").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // The cast comes first so that the product is computed in off_t; 4.5 billion does not fit
        // an int. It is also past 4294967295, the largest size the header's four bytes can state.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(4500) * 1000 * 1000), 0);
        ::close(fd);
    }
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {"output a folder", {scratch.file("in.txt"), scratch.file("folder")}, "folder: is a folder"},
        {"output a FIFO", {scratch.file("in.txt"), scratch.file("fifo")}, "fifo: is a FIFO"},
        {"output a link to a device", {scratch.file("in.txt"), scratch.file("null")}, "null: is a device"},
        {"input a folder", {scratch.file("folder"), scratch.file("old.tx_")}, "folder: is a folder"},
        {"input a FIFO", {scratch.file("fifo"), scratch.file("old.tx_")}, "fifo: is a FIFO"},
        {"input a device", {"/dev/zero", scratch.file("old.tx_")}, "/dev/zero: is a device"},
        {"input too big", {scratch.file("huge.bin"), scratch.file("old.tx_")}, "huge.bin: is 4500000000 bytes"},
        {"input missing", {scratch.file("none.txt"), scratch.file("old.tx_")}, "none.txt: cannot be read"},
        {"a folder that is a file", {"-d", scratch.file("in.txt"), scratch.file("in.txt")}, "is not a folder"},
    };
    // Taken once before the runs; comparing with it after each one also catches a temporary file
    // left behind.
    const std::string listing = ScratchFolder::listing(scratch.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string errors;
        EXPECT_EQ(runLzpack(c.arguments, &errors), 1);
        EXPECT_TRUE(errors.starts_with("lzpack: ")) << errors;
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(ScratchFolder::listing(scratch.path()), listing);
        EXPECT_EQ(ScratchFolder::read(scratch.file("old.tx_")), "earlier output");
    }
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("folder")));
    // With enough rights, a program that followed the link and replaced its target would have
    // turned the device into a regular file.
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// The old fixed temporary name is no way in: a link planted there is never
// written through.
TEST(Lzpack, APlantedLinkBesideTheOutputIsNotFollowed) {
    ScratchFolder scratch;
    ScratchFolder::write(scratch.file("in.txt"), "some text\n");
    ScratchFolder::write(scratch.file("victim"), "untouched");
    // The run must succeed despite the link, and a write through it would show up in "victim".
    std::filesystem::create_symlink(scratch.file("victim"), scratch.file("out.tx_.lzpack-tmp"));
    EXPECT_EQ(runLzpack({scratch.file("in.txt"), scratch.file("out.tx_")}), 0);
    EXPECT_EQ(ScratchFolder::read(scratch.file("victim")), "untouched");
    EXPECT_EQ(ScratchFolder::read(scratch.file("out.tx_")).substr(0, 4), "SZDD");
}

// A write refused part way (a file size limit stands in for a full disk):
// status 1, the reason, the old output kept and nothing else left.
TEST(Lzpack, ARefusedWriteKeepsTheOldOutput) {
    ScratchFolder scratch;
    // Random bytes hardly ever repeat, so nearly all become literals and the packed file is larger
    // than the input, far over the limit set below.
    ScratchFolder::write(scratch.file("in.bin"), randomBytes(200000, 7));
    ScratchFolder::write(scratch.file("out.bi_"), "earlier output");
    const std::string listing = ScratchFolder::listing(scratch.path());
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered. With the hard limit unchanged, the process may raise it
    // again afterwards.
    struct rlimit small = saved;
    small.rlim_cur = 50000;
    // By default SIGXFSZ kills the process that passes the limit. Ignored, it lets the write fail
    // with an error that can be reported; a program started from here inherits both the ignored
    // signal and the limit.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string errors;
    // The status is kept and checked only after the limit and handler are back, so the test's own
    // output is not written under the limit.
    const int status = runLzpack({scratch.file("in.bin"), scratch.file("out.bi_")}, &errors);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Restored after the limit, so there is no moment when the limit holds and the signal could
    // kill the test.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors.find("out.bi_: cannot be written: File too large"), std::string::npos) << errors;
    EXPECT_EQ(ScratchFolder::read(scratch.file("out.bi_")), "earlier output");
    EXPECT_EQ(ScratchFolder::listing(scratch.path()), listing);
}

}  // namespace
