/*
 * Feeds small marked-up texts to RecordStream and checks the records, failures and line numbers
 * that come back. A shared table pairs each text with the results its successive next() calls must
 * give, and three tests run it: from memory, from a file, and through views. The remaining tests
 * build their own input, mostly to place a line end, a NUL or a long line around byte 65536, or to
 * exceed the record limit. A stream has to be opened with status Ok before next() is called, and
 * results are compared in call order, because each call moves the stream forward.
 */
#include "core/record_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Next = RecordStream::Next;

// What one next() call must produce. The body is non-empty only for Next::Record and then includes
// the key line itself. Failed and oversize results may still carry the key, as long as its line
// was read: a NUL in the body of record "a" expects key "a", while a NUL in the key line expects
// an empty key.
struct Step {
    Next result;
    std::string key;
    std::string body;
};

// The name only labels failures through SCOPED_TRACE. The steps also fix how many times next() is
// called, so a text can be followed past its final result: listing End twice checks that a
// finished stream keeps answering End.
struct Case {
    const char* name;
    std::string text;
    std::vector<Step> steps;
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Returned by value, so a test can append its own cases without changing what the others see. The
// text holds raw line ends, while the expected bodies hold LF only, because the reader is expected
// to turn CR and CR LF into LF.
std::vector<Case> cases() {
    const std::string longKey = repeat('K', 1000);
    // A body line long enough that a reader of fixed pieces would split it
    // right before a "[@Key]" inside it.
    const std::string longLine = repeat('x', 499) + "[@Key]tail" + repeat('y', 600) + "\n";
    // Exactly at the limit: the key line "[@Key]big\n" takes 10 bytes, the filler kMaxRecordLength
    // - 11 and the last line feed 1, which adds up to kMaxRecordLength. Changing the key's length
    // shifts this sum.
    const std::string fullRecord = "[@Key]big\n" + repeat('b', RecordStream::kMaxRecordLength - 11) + "\n";
    // The same filler with a key one letter longer: 11 + (kMaxRecordLength - 11) + 1 is one byte
    // over the limit. The two records together pin the limit as inclusive and as counting the key
    // line and line feeds.
    const std::string overRecord = "[@Key]huge\n" + repeat('b', RecordStream::kMaxRecordLength - 11) + "\n";
    // A record is given out only once the next key line or the end line closes it. So in
    // "[@Key]a\n[@Key]b\nbody\n" record "a" is returned, but "b" gives MissingEnd with its key and
    // no body, and a further call gives MissingEnd with an empty key.
    return {
        {"only the end line", "[@EOF]\n", {{Next::End, "", ""}}},
        {"end line without its line feed", "[@EOF]", {{Next::End, "", ""}}},
        {"two records",
         "[@Key]CreateWindow\n[@Function]makes a window\n\n[@Key]CWnd::Create\n[@Arg]BOOL@@ok\n[@EOF]\n",
         {{Next::Record, "CreateWindow", "[@Key]CreateWindow\n[@Function]makes a window\n\n"},
          {Next::Record, "CWnd::Create", "[@Key]CWnd::Create\n[@Arg]BOOL@@ok\n"},
          {Next::End, "", ""}}},
        {"CR LF line ends are read as LF",
         "[@Key]GetDC\r\n[@Arg]HDC@@the context\r\n[@EOF]\r\n",
         {{Next::Record, "GetDC", "[@Key]GetDC\n[@Arg]HDC@@the context\n"}, {Next::End, "", ""}}},
        {"a lone CR ends a line", "[@Key]a\n x\ry\n[@EOF]\n",
         {{Next::Record, "a", "[@Key]a\n x\ny\n"}, {Next::End, "", ""}}},
        {"CR line ends throughout", "[@Key]a\r[@Arg]int@@x\r\r[@Key]b\r[@EOF]\r",
         {{Next::Record, "a", "[@Key]a\n[@Arg]int@@x\n\n"}, {Next::Record, "b", "[@Key]b\n"}, {Next::End, "", ""}}},
        {"CR, CR LF and LF mixed", "[@Key]a\r\n\r\r\nx\n\r[@Key]b\r[@EOF]",
         {{Next::Record, "a", "[@Key]a\n\n\nx\n\n"}, {Next::Record, "b", "[@Key]b\n"}, {Next::End, "", ""}}},
        {"a CR ends the file", "[@Key]a\r[@EOF]\r", {{Next::Record, "a", "[@Key]a\n"}, {Next::End, "", ""}}},
        {"keys are taken as they stand", "[@Key] Lead\n[@Key]\n[@Key]trail \n[@EOF]\n",
         {{Next::Record, " Lead", "[@Key] Lead\n"},
          {Next::Record, "", "[@Key]\n"},
          {Next::Record, "trail ", "[@Key]trail \n"},
          {Next::End, "", ""}}},
        {"markers count only at the start of a line",
         "[@Key]f\n [@Key]g\nx[@EOF]\n[@Keyboard\n[@EOF]\n",
         {{Next::Record, "f", "[@Key]f\n [@Key]g\nx[@EOF]\n[@Keyboard\n"}, {Next::End, "", ""}}},
        {"a key line of any length is read whole", "[@Key]" + longKey + "\n[@EOF]\n",
         {{Next::Record, longKey, "[@Key]" + longKey + "\n"}, {Next::End, "", ""}}},
        {"a long body line is never split into a marker", "[@Key]f\n" + longLine + "[@EOF]\n",
         {{Next::Record, "f", "[@Key]f\n" + longLine}, {Next::End, "", ""}}},
        {"everything after the end line is ignored", "[@Key]a\n[@EOF] trailing\n[@Key]b\ngarbage\0\n",
         {{Next::Record, "a", "[@Key]a\n"}, {Next::End, "", ""}, {Next::End, "", ""}}},
        {"a record of exactly the limit is kept", fullRecord + "[@EOF]\n",
         {{Next::Record, "big", fullRecord}, {Next::End, "", ""}}},
        {"a record over the limit is read over, the next one is kept",
         "[@Key]a\n" + overRecord + "[@Key]z\n[@EOF]\n",
         {{Next::Record, "a", "[@Key]a\n"},
          {Next::Oversize, "huge", ""},
          {Next::Record, "z", "[@Key]z\n"},
          {Next::End, "", ""}}},
        {"the text ends inside a record", "[@Key]a\n[@Key]b\nbody\n",
         {{Next::Record, "a", "[@Key]a\n"}, {Next::MissingEnd, "b", ""}, {Next::MissingEnd, "", ""}}},
        {"the last record's key line ends the file", "[@Key]a", {{Next::MissingEnd, "a", ""}}},
        {"the first line is no marker", "hello\n[@Key]a\n[@EOF]\n",
         {{Next::BadFirstLine, "", ""}, {Next::BadFirstLine, "", ""}}},
        {"an empty first line is no marker", "\n[@EOF]\n", {{Next::BadFirstLine, "", ""}}},
        {"a NUL in a body line", std::string("[@Key]a\nx\0y\n[@EOF]\n", 18), {{Next::NulInLine, "a", ""}}},
        {"a NUL at the start of a line", std::string("[@Key]a\n\0\n[@EOF]\n", 17), {{Next::NulInLine, "a", ""}}},
        {"a NUL in a key", std::string("[@Key]a\0b\n[@EOF]\n", 17), {{Next::NulInLine, "", ""}}},
    };
}

void expectSteps(RecordStream& stream, const std::vector<Step>& steps) {
    // One record serves all the steps, so a key or body left over from an earlier call shows up as
    // a mismatch wherever the step expects an empty string.
    RecordStream::Record record;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        // EXPECT is used below rather than ASSERT, so a wrong step is reported with its index and
        // the later steps still run.
        Next got = stream.next(record);
        EXPECT_EQ(got, steps[i].result);
        EXPECT_EQ(record.key, steps[i].key);
        EXPECT_EQ(record.body, steps[i].body);
    }
}

// Owns a fresh directory for the length of a test. Declare it before the streams that read from
// it: locals are destroyed in reverse order, so the streams go first and the files are removed
// last.
class TempDir {
public:
    TempDir() {
        // Has to be a writable array, since mkdtemp replaces the X characters in place and returns
        // a pointer to this same buffer. Assigning to path_ copies the name before the array goes
        // out of scope.
        char pattern[] = "/tmp/quill-rs-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name, const std::string& bytes) const {
        std::string p = path_ + "/" + name;
        // Binary mode keeps CR and LF bytes as given. The temporary stream is destroyed at the end
        // of this statement, which flushes and closes the file before its path is returned. An
        // existing file of that name is truncated, so the loops can reuse one name for every case.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(RecordStream, ReadsEachCaseFromMemory) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        RecordStream stream;
        // ASSERT stops the test here, because the steps mean nothing on a stream that did not
        // open.
        ASSERT_EQ(stream.openBytes(c.text), RecordStream::OpenStatus::Ok);
        expectSteps(stream, c.steps);
    }
}

TEST(RecordStream, ReadsEachCaseFromAFile) {
    TempDir dir;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        RecordStream stream;
        ASSERT_EQ(stream.open(dir.file("export.txt", c.text)), RecordStream::OpenStatus::Ok);
        expectSteps(stream, c.steps);
    }
}

TEST(RecordStream, RefusesMissingEmptyAndFolder) {
    TempDir dir;
    // The same stream takes all the opens in turn, so each status has to come from the current
    // call and not from the failure before it.
    RecordStream stream;
    EXPECT_EQ(stream.open(dir.path() + "/absent.txt"), RecordStream::OpenStatus::CannotOpen);
    EXPECT_EQ(stream.open(dir.path()), RecordStream::OpenStatus::NotRegular);
    const std::string fifo = dir.path() + "/fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(stream.open(fifo), RecordStream::OpenStatus::NotRegular);  // at once, never waiting for a writer
    // Zero bytes are refused on opening, from a file and from memory alike, so next() never has to
    // report on an empty text.
    EXPECT_EQ(stream.open(dir.file("empty.txt", "")), RecordStream::OpenStatus::Empty);
    EXPECT_EQ(stream.openBytes(""), RecordStream::OpenStatus::Empty);
}

// Lines and records that straddle the reader's buffer refills come out
// exactly as they went in.
TEST(RecordStream, LargeFileReadsBackExactly) {
    std::string text;
    std::vector<std::pair<std::string, std::string>> want;
    for (int i = 0; i < 3000; ++i) {
        // 3001 is prime and does not divide 7919, so the 3000 keys are all different yet out of
        // order: i = 0, 1, 2 give 0, 1917, 833. A skipped or repeated record therefore cannot
        // match by chance.
        std::string key = "Function" + std::to_string(i * 7919 % 3001);
        std::string body = "[@Key]" + key + "\n[@Function]" + repeat(static_cast<char>('a' + i % 26), i % 300) +
                           "\n[@Arg]int@n@" + repeat('d', (i * 31) % 97) + "\n";
        // Every third record has its last LF replaced by CR LF, while the wanted body keeps the
        // plain LF. The fill lengths vary with i, down to zero, so the record boundaries drift
        // against the buffer.
        text += (i % 3 == 0) ? body.substr(0, body.size() - 1) + "\r\n" : body;
        want.emplace_back(key, body);
    }
    text += "[@EOF]\n";
    TempDir dir;
    RecordStream stream;
    ASSERT_EQ(stream.open(dir.file("big.txt", text)), RecordStream::OpenStatus::Ok);
    RecordStream::Record record;
    for (const auto& [key, body] : want) {
        // ASSERT, because after one lost or extra record all later comparisons would be out of
        // step.
        ASSERT_EQ(stream.next(record), Next::Record);
        ASSERT_EQ(record.key, key);
        ASSERT_EQ(record.body, body);
    }
    EXPECT_EQ(stream.next(record), Next::End);
}

// A NUL is found wherever it falls against the reader's buffer refills,
// and one after the end line does not count.
TEST(RecordStream, NulIsFoundAcrossBufferRefills) {
    TempDir dir;
    const std::size_t piece = 1 << 16;
    // Tries the seven offsets 65533 to 65539, so the NUL falls before, on and after the 65536
    // boundary.
    for (std::size_t at = piece - 3; at <= piece + 3; ++at) {
        SCOPED_TRACE(at);
        std::string text = "[@Key]first\n[@Key]second\n";
        while (text.size() < at - 40) text += "[@Key]k" + std::to_string(text.size()) + "\n";
        std::string line(80, 'x');
        line.back() = '\n';
        // The filler above stops at the first size of at least at - 40, and its last line adds at
        // most 13 bytes, so this index lies between 28 and 40. That keeps the NUL inside the
        // 80-byte line and clear of its line feed.
        std::size_t into = at - text.size();
        line[into] = '\0';
        text += line + "[@EOF]\n";
        RecordStream stream;
        ASSERT_EQ(stream.open(dir.file("nul.txt", text)), RecordStream::OpenStatus::Ok);
        RecordStream::Record record;
        Next result;
        // Reads past the many short filler records; the first result of another kind ends the loop
        // and is the one checked.
        while ((result = stream.next(record)) == Next::Record) {
        }
        EXPECT_EQ(result, Next::NulInLine);

        // The long line makes this record oversize, so the reader has to skip it and still
        // recognise the end line behind it.
        std::string after = "[@Key]only\n" + std::string(at, 'y') + "\n[@EOF]\n";
        // The explicit length of 10 keeps the bytes after the NUL, which a plain literal would
        // drop.
        after += std::string("tail\0tail\n", 10);
        // Reopens the stream that just stopped on a NUL, so opening must also clear the earlier
        // failure.
        ASSERT_EQ(stream.open(dir.file("after.txt", after)), RecordStream::OpenStatus::Ok);
        EXPECT_EQ(stream.next(record), Next::Oversize);
        EXPECT_EQ(stream.next(record), Next::End);
    }
}

// Records read as views come out as the cases say, from memory and from a
// file, and so do many records that straddle buffer refills and mix line ends.
TEST(RecordStream, ReadsEachCaseAsViews) {
    std::vector<Case> all = cases();
    Case many{"many records", "", {}};
    for (int i = 0; i < 4000; ++i) {
        const std::string key = "F" + std::to_string(i);
        const std::string body = "[@Key]" + key + "\n[@Arg]" + repeat('v', (i * 37) % 211) + "\n";
        // Every fifth record ends in CR LF, yet its view must show LF, just as a copied record
        // does.
        many.text += (i % 5 == 0) ? body.substr(0, body.size() - 1) + "\r\n" : body;
        many.steps.push_back({Next::Record, key, body});
    }
    many.text += "[@EOF]\n";
    many.steps.push_back({Next::End, "", ""});
    all.push_back(many);
    TempDir dir;
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "file" : "memory");
            RecordStream stream;
            ASSERT_EQ(fromFile ? stream.open(dir.file("export.txt", c.text)) : stream.openBytes(c.text),
                      RecordStream::OpenStatus::Ok);
            RecordStream::RecordView view;
            for (std::size_t i = 0; i < c.steps.size(); ++i) {
                SCOPED_TRACE("step " + std::to_string(i));
                // The view is compared before next() is called again, so the test does not rely on
                // a view outliving the following call.
                ASSERT_EQ(stream.next(view), c.steps[i].result);
                ASSERT_EQ(view.key, c.steps[i].key);
                ASSERT_EQ(view.body, c.steps[i].body);
            }
        }
    }
}

// A CR as the last byte of one buffer fill: with an LF first in the next it
// is one CR LF line end, else a line end of its own.
TEST(RecordStream, CrAtTheEndOfABufferFill) {
    TempDir dir;
    const std::size_t piece = 1 << 16;
    // Three followers for the CR: an LF that completes a CR LF, a letter that starts another body
    // line, and a marker that counts only if the CR alone ended the line.
    for (const char* next : {"\n", "x", "[@Key]b\n"}) {
        SCOPED_TRACE(next);
        std::string text = "[@Key]a\n";
        // The key line takes 8 bytes and the filler 65527, which puts the CR at index 65535, the
        // last byte of the first 65536.
        text += std::string(piece - 1 - text.size(), 'p') + "\r" + next;
        // Only the "x" follower needs this; without it "[@EOF]" would continue that line and not
        // count as the end line.
        if (text.back() != '\n') text += "\n";
        text += "[@EOF]\n";
        ASSERT_EQ(text[piece - 1], '\r');
        RecordStream stream;
        ASSERT_EQ(stream.open(dir.file("cr.txt", text)), RecordStream::OpenStatus::Ok);
        RecordStream::Record record;
        ASSERT_EQ(stream.next(record), Next::Oversize);  // over the limit; only its key is read
        EXPECT_EQ(record.key, "a");
        // Wrapping in std::string compares the characters, where == on two const char* would
        // compare addresses.
        if (std::string(next) == "[@Key]b\n") {
            ASSERT_EQ(stream.next(record), Next::Record);
            EXPECT_EQ(record.body, "[@Key]b\n");
        }
        EXPECT_EQ(stream.next(record), Next::End);
    }
    // The same with a small record, the CR at the fill's end being its key line's end.
    std::string text = std::string("[@Key]first\n[@Function]") + std::string(piece - 32, 'f') + "\n";
    // The first record is 65528 bytes long, so one 'k' is written: "[@Key]k" fills indexes 65528
    // to 65534 and the CR lands on 65535, with its LF first in the next piece.
    text += "[@Key]" + std::string(piece - text.size() - 7, 'k') + "\r\n[@EOF]\n";
    ASSERT_EQ(text[piece - 1], '\r');
    RecordStream stream;
    ASSERT_EQ(stream.open(dir.file("cr.txt", text)), RecordStream::OpenStatus::Ok);
    RecordStream::Record record;
    ASSERT_EQ(stream.next(record), Next::Oversize);
    ASSERT_EQ(stream.next(record), Next::Record);
    // A single line feed shows that the split CR LF was taken as one line end.
    EXPECT_EQ(record.body, "[@Key]k\n");
    EXPECT_EQ(stream.next(record), Next::End);
}

// Each result says on which line of the text it was decided, whatever the line ends.
TEST(RecordStream, LineNumbersOfRecordsAndFaults) {
    struct Numbered {
        std::string text;
        std::vector<std::pair<Next, std::size_t>> steps;
    } cases[] = {
        {"[@Key]a\nx\ny\n[@Key]b\n[@EOF]\n", {{Next::Record, 1}, {Next::Record, 4}, {Next::End, 5}}},
        {"[@Key]a\rx\r\ny\r[@Key]b\r[@EOF]\r", {{Next::Record, 1}, {Next::Record, 4}, {Next::End, 5}}},
        {"hello\n[@EOF]\n", {{Next::BadFirstLine, 1}}},
        {std::string("[@Key]a\nx\n\ny\0\n[@EOF]\n", 17), {{Next::NulInLine, 4}}},
        {std::string("[@Key]a\n[@Key]b\0\n[@EOF]\n", 18), {{Next::Record, 1}, {Next::NulInLine, 2}}},
        {"[@Key]a\nb\nc\n", {{Next::MissingEnd, 3}}},
    };
    TempDir dir;
    for (const Numbered& c : cases) {
        SCOPED_TRACE(c.text);
        for (const bool fromFile : {false, true}) {
            RecordStream stream;
            ASSERT_EQ(fromFile ? stream.open(dir.file("n.txt", c.text)) : stream.openBytes(c.text),
                      RecordStream::OpenStatus::Ok);
            RecordStream::Record record;
            for (const auto& [result, line] : c.steps) {
                EXPECT_EQ(stream.next(record), result);
                // Asked straight after next(), since the number belongs to the latest result.
                EXPECT_EQ(stream.lineNumber(), line);
            }
        }
    }
}

// A line longer than several buffer fills is read whole.
TEST(RecordStream, LineSpanningManyRefillsIsReadWhole) {
    TempDir dir;
    // 200000 bytes is more than three pieces of 65536. The record is over the limit, but its key
    // must still come back complete, so the limit applies to the record and does not cut the key.
    std::string key(200000, 'q');
    std::string text = "[@Key]a\n" + std::string(150000, 'b') + "\r\n[@Key]" + key + "\n[@Key]z\r\n[@EOF]";
    RecordStream stream;
    ASSERT_EQ(stream.open(dir.file("long.txt", text)), RecordStream::OpenStatus::Ok);
    RecordStream::Record record;
    EXPECT_EQ(stream.next(record), Next::Oversize);
    EXPECT_EQ(record.key, "a");
    EXPECT_EQ(stream.next(record), Next::Oversize);
    EXPECT_EQ(record.key, key);
    EXPECT_EQ(stream.next(record), Next::Record);
    EXPECT_EQ(record.body, "[@Key]z\n");
    EXPECT_EQ(stream.next(record), Next::End);
}

}  // namespace
