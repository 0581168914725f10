/*
 * Exercises IndexFile on real files in scratch folders and compares the bytes on disk with
 * fixtures. A database opens with an 8-byte header giving offset and length of the live index
 * block; the block holds a 44-byte header, a table of 12-byte entries (record offset, record
 * length, key text offset) and the NUL-ended key texts. put appends a body to the file at once,
 * while the changed block is written on flush or close, to a place other than the live one, before
 * the header names it. Tests of the stored index therefore flush or close first, then read the
 * bytes or reopen.
 */
#include "core/index_file.h"
#include "core/index_geometry.h"

#include "core/entry_key.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace index_test;

// The smallest record text used here: 7 bytes more than the key, so Create gives 13 and
// CreateWindow 19.
std::string body(const std::string& key) { return "[@Key]" + key + "\n"; }

// Rewinds first, so the result does not depend on where the enumeration stood, and leaves it at
// the end; a caller that wants to walk again must rewind.
std::vector<std::string> keysInOrder(IndexFile& index) {
    std::vector<std::string> keys;
    char buffer[EntryKey::bufferSize];
    index.rewind();
    while (index.next(buffer)) keys.emplace_back(buffer);
    return keys;
}

// A missing file and an existing one of zero length must both become the same empty database,
// whose look-ups answer with the span {-1, 0}.
TEST(IndexFile, NewDatabaseIsTheEmptyFixture) {
    ScratchDir dir;
    for (const bool existsEmpty : {false, true}) {
        const std::string path = dir.file(existsEmpty ? "empty.adb" : "missing.adb");
        if (existsEmpty) writeFile(path, {});
        IndexFile index;
        ASSERT_TRUE(index.open(path));
        index.rewind();
        char buffer[EntryKey::bufferSize];
        EXPECT_FALSE(index.next(buffer));
        EXPECT_EQ(index.find("CreateWindow"), (RecordSpan{-1, 0}));
        EXPECT_FALSE(index.read("CreateWindow").has_value());
        index.close();
        EXPECT_EQ(readFile(path), fixture("empty.adb")) << path;
    }
}

TEST(IndexFile, ThreeKeysMakeTheFixtureByteForByte) {
    ScratchDir dir;
    const std::string path = dir.file("three.adb");
    IndexFile index;
    ASSERT_TRUE(index.open(path));
    for (const char* key : {"CreateWindow", "Create", "CWnd::Create"})
        ASSERT_EQ(index.put(key, body(key)), IndexFile::PutStatus::Ok);
    index.close();
    // The fixture's block, but past the bodies: the empty block at 8, which
    // the header named while the keys went in, is never written over.
    const Bytes made = readFile(path);
    const Bytes expected = fixture("three.adb");
    // The bodies take 19 + 13 + 19 = 51 bytes from offset 532 on, so the block lands at 583, which
    // is also the fixture's whole size.
    EXPECT_EQ(field(made, 0), static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(slice(made, 8, 532), slice(fixture("empty.adb"), 8, 532));
    EXPECT_EQ(slice(made, 532, expected.size()), slice(expected, 532, expected.size()));
    // The blocks can match although they lie at different offsets: entries hold record offsets
    // from the start of the file, the same in both, and key text offsets counted from the block's
    // own strings start.
    EXPECT_EQ(liveBlock(made), liveBlock(expected));

    ASSERT_TRUE(index.open(path));
    EXPECT_EQ(keysInOrder(index), (std::vector<std::string>{"Create", "CWnd::Create", "CreateWindow"}));
    EXPECT_EQ(index.find("Create"), (RecordSpan{551, 13}));
    EXPECT_EQ(index.read("CWnd::Create"), body("CWnd::Create"));
    EXPECT_EQ(index.keyCount(), 3);
}

TEST(IndexFile, TwentiethKeyGrowsTheBlockAsTheFixtureShows) {
    // 19 keys with 200 bytes of key text fill the entry table; the 20th
    // grows the block to 924 bytes with strings start 524 and end 724.
    std::vector<std::string> keys;
    for (int i = 1; i <= 19; ++i) {
        // The two-digit numbers make the keys sort in the order they are put. Padding gives ten
        // keys of 10 characters and nine of 9, so with their NULs they take 10 * 11 + 9 * 10 = 200
        // bytes.
        std::string key = (i < 10 ? "k0" : "k") + std::to_string(i);
        key.resize(i <= 10 ? 10 : 9, 'x');
        keys.push_back(key);
    }
    ScratchDir dir;
    const std::string path = dir.file("grown.adb");
    IndexFile index;
    ASSERT_TRUE(index.open(path));
    for (const std::string& key : keys) ASSERT_EQ(index.put(key, body(key)), IndexFile::PutStatus::Ok);
    EXPECT_TRUE(index.flush());
    const Bytes before = readFile(path);
    // Not grown yet, but past the bodies rather than over the block at 8.
    const std::int32_t first = field(before, 0);
    EXPECT_EQ(first, static_cast<std::int32_t>(before.size()) - 524);
    // Slot 0 of the table holds no key, so 19 keys use 20 slots of 12 bytes: 44 + 240 = 284,
    // exactly where the strings start.
    EXPECT_EQ(field(before, first + 16), 284);

    // No slot is left for this key. The table doubles from 20 to 40 slots, putting the strings at
    // 44 + 480 = 524, and the text space becomes twice the 200 bytes in use, giving 924 in all.
    ASSERT_EQ(index.put("zz", body("zz")), IndexFile::PutStatus::Ok);
    const RecordSpan zz = index.find("zz");
    index.close();
    const Bytes after = readFile(path);
    // The fixture's block but for where the last body went (after the
    // block at 8 and the one before it).
    Bytes expected = liveBlock(fixture("grown.adb"));
    // zz sorts after every k key and so sits in entry 20, the last one; only its record offset
    // depends on the file's history.
    setField(expected, 44 + 12 * 20, zz.offset);
    EXPECT_EQ(liveBlock(after), expected);
    const std::int32_t block = field(after, 0);
    EXPECT_EQ(block, static_cast<std::int32_t>(before.size()) + 9);  // the former end, past the new body
    EXPECT_EQ(field(after, 4), 924);
    EXPECT_EQ(field(after, block + 16), 524);
    // The 200 bytes of old text end at 724, and zz with its NUL adds 3.
    EXPECT_EQ(field(after, block + 20), 724 + 3);
}

// One growth to provoke: the keys in first are put in order, then one key of lastLength
// characters, and the last two fields are what the block must then show.
struct GrowthCase {
    const char* name;
    std::vector<std::string> first;  // keys put before the last one
    // Counted without the NUL, so the text takes one byte more in the block.
    std::size_t lastLength;
    std::int32_t blockSize;
    std::int32_t stringsStart;
};

// One-character keys from 'a' on, each taking 2 bytes of text with its NUL; n may be at most 26
// for them to stay letters.
std::vector<std::string> letters(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(std::string(1, static_cast<char>('a' + i)));
    return keys;
}

// Growth first doubles the used slots and the used text. If the new key still does not fit, the
// size becomes strings start + old text + twice the new text. For 5 letters, 6 used slots become
// 12, so the strings start at 44 + 144 = 188; with 10 bytes of text, doubling gives 208, but a key
// of 250 needs 251 more, so the size is 198 + 502 = 700.
TEST(IndexFile, GrowthMakesRoomForALongKey) {
    const GrowthCase cases[] = {
        // The doubling alone would give 600 bytes, too few for the key.
        {"19 letters then 250", letters(19), 250, 562 + 2 * 251, 524},
        // The doubling alone would even shrink the block to 208 bytes.
        {"5 letters then 250", letters(5), 250, 198 + 2 * 251, 188},
        {"empty then 299", {}, 299, 68 + 2 * 300, 68},
        // Where the doubling suffices its size stands.
        {"19 letters then 20", letters(19), 20, 600, 524},
    };
    // The fresh folder in each pass makes g.adb a missing file again, so every case starts from
    // the empty database.
    for (const GrowthCase& c : cases) {
        ScratchDir dir;
        const std::string path = dir.file("g.adb");
        IndexFile index;
        ASSERT_TRUE(index.open(path)) << c.name;
        for (const std::string& key : c.first) ASSERT_EQ(index.put(key, body(key)), IndexFile::PutStatus::Ok);
        const std::string last(c.lastLength, 'L');
        ASSERT_EQ(index.put(last, body(last)), IndexFile::PutStatus::Ok) << c.name;
        index.close();
        const Bytes file = readFile(path);
        const std::int32_t block = field(file, 0);
        EXPECT_EQ(field(file, 4), c.blockSize) << c.name;
        // The size is stored twice, in the header and in the block, and open refuses a file where
        // the two differ.
        EXPECT_EQ(field(file, block + 24), c.blockSize) << c.name;
        EXPECT_EQ(field(file, block + 16), c.stringsStart) << c.name;
        ASSERT_TRUE(index.open(path)) << c.name;
        EXPECT_EQ(index.read(last), body(last)) << c.name;
        EXPECT_EQ(index.keyCount(), static_cast<std::int32_t>(c.first.size() + 1)) << c.name;
    }
}

TEST(IndexFile, KeyOrderOfEnumeration) {
    ScratchDir dir;
    IndexFile index;
    ASSERT_TRUE(index.open(dir.file("order.adb")));
    for (const char* key : {"createwindow", "CreateWindow", "CWnd::Create", "Create", "_lopen", "Beep"})
        ASSERT_EQ(index.put(key, body(key)), IndexFile::PutStatus::Ok);
    // Letter case is ignored at first and only separates twins, capitals before small letters.
    // CWnd::Create sorts by its own name, then its qualifier, which puts it after Create and
    // before CreateWindow.
    EXPECT_EQ(keysInOrder(index), (std::vector<std::string>{"_lopen", "Beep", "Create", "CWnd::Create",
                                                             "CreateWindow", "createwindow"}));
    // The end stays the end.
    char buffer[EntryKey::bufferSize];
    EXPECT_FALSE(index.next(buffer));
    EXPECT_FALSE(index.next(buffer));
    // Past the last key there is no current record, so the span reads as not found rather than
    // keeping the last one.
    EXPECT_FALSE(index.currentSpan().found());
    index.rewind();
    std::string key;
    ASSERT_TRUE(index.next(key));
    EXPECT_EQ(key, "_lopen");
    // currentSpan belongs to the key that next has just handed out.
    EXPECT_EQ(index.readSpan(index.currentSpan()), body("_lopen"));
}

TEST(IndexFile, ReplacingAKeyAppendsItsBodyOnly) {
    std::string large = "[@Key]zz\n";  // far larger than one transfer piece
    for (int i = 0; large.size() < 100000; ++i) large += "line " + std::to_string(i) + "\n";
    struct Case {
        // The fixture copied into the scratch folder as the starting file, and the name it gets
        // there.
        const char* fixture;
        const char* key;
        std::string text;
        std::size_t entry;  // its place in the table
    };
    const Case cases[] = {
        {"three.adb", "Create", "[@Key]Create\n[@Des]makes things\n", 1},
        // The grown block lies at the end now, and is rewritten there.
        {"grown.adb", "zz", large, 20},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string path = dir.file(c.fixture);
        const Bytes before = fixture(c.fixture);
        writeFile(path, before);
        IndexFile index;
        ASSERT_TRUE(index.open(path));
        const std::vector<std::string> keys = keysInOrder(index);
        ASSERT_EQ(index.put(c.key, c.text), IndexFile::PutStatus::Ok);
        // The new body starts at the former end of the file, so its span is known before anything
        // is written.
        const RecordSpan span{static_cast<std::int32_t>(before.size()), static_cast<std::int32_t>(c.text.size())};
        EXPECT_EQ(index.find(c.key), span) << c.fixture;
        // The same spelling is put again, so the entry keeps its place and the order of keys does
        // not move.
        EXPECT_EQ(keysInOrder(index), keys) << c.fixture;
        index.close();

        // Nothing of the file is written over: the body and the changed
        // block follow it, the old block becomes the spare slot, and the
        // header is switched to the new one.
        const auto oldAt = static_cast<std::size_t>(field(before, 0));
        const auto oldLength = static_cast<std::size_t>(field(before, 4));
        // Starts from the old block, because a replaced key of the same spelling changes just its
        // entry's offset and length and the note of the spare slot; count and key texts stay.
        Bytes block = slice(before, oldAt, oldAt + oldLength);
        setField(block, 44 + 12 * c.entry, span.offset);
        setField(block, 44 + 12 * c.entry + 4, span.length);
        IndexGeometry::storeSpare(block.data(), static_cast<std::int32_t>(oldAt), static_cast<std::int32_t>(oldLength));
        Bytes expected = before;
        expected.insert(expected.end(), c.text.begin(), c.text.end());
        // The size is taken between the two inserts on purpose: after the body and before the
        // block, it is the offset where the block begins. The length field needs no change, as the
        // block keeps its size.
        setField(expected, 0, static_cast<std::int32_t>(expected.size()));
        expected.insert(expected.end(), block.begin(), block.end());
        EXPECT_EQ(readFile(path), expected) << c.fixture;
        ASSERT_TRUE(index.open(path));
        EXPECT_EQ(index.read(c.key), c.text) << c.fixture;

        // The next change goes into the spare slot: the file grows by its body alone.
        ASSERT_EQ(index.put(c.key, c.text), IndexFile::PutStatus::Ok);
        index.close();
        const Bytes again = readFile(path);
        EXPECT_EQ(again.size(), expected.size() + c.text.size()) << c.fixture;
        // The header is back at the old offset: while the block's size stays the same, two
        // successive changes alternate between two slots.
        EXPECT_EQ(field(again, 0), static_cast<std::int32_t>(oldAt)) << c.fixture;
        ASSERT_TRUE(index.open(path));
        EXPECT_EQ(index.read(c.key), c.text) << c.fixture;
        EXPECT_EQ(keysInOrder(index), keys) << c.fixture;
    }
}

TEST(IndexFile, RemoveThenPutStoresTheKeyTextAgain) {
    ScratchDir dir;
    const std::string path = dir.file("three.adb");
    writeFile(path, fixture("three.adb"));
    IndexFile index;
    ASSERT_TRUE(index.open(path));
    // remove returns the span of the record it took out of the index.
    EXPECT_EQ(index.remove("CWnd::Create"), (RecordSpan{564, 19}));
    EXPECT_FALSE(index.find("CWnd::Create").found());
    EXPECT_EQ(keysInOrder(index), (std::vector<std::string>{"Create", "CreateWindow"}));
    // The flush leaves index open, so a second object can check the file before the first goes on
    // changing it.
    EXPECT_TRUE(index.flush());
    IndexFile reopened;
    ASSERT_TRUE(reopened.open(path));
    EXPECT_EQ(keysInOrder(reopened), (std::vector<std::string>{"Create", "CreateWindow"}));
    reopened.close();

    ASSERT_EQ(index.put("CWnd::Create", "[@Key]CWnd::Create\n"), IndexFile::PutStatus::Ok);
    index.close();
    const Bytes file = readFile(path);
    // Offset 8 holds the live block again: the flush after the removal went to a new place and
    // made this slot the spare, and the close used it. The three texts took 13 + 7 + 13 = 33
    // bytes, and the second copy adds 13.
    EXPECT_EQ(field(file, 8 + 20), 284 + 33 + 13);  // a second copy of the text
    const std::string texts(file.begin() + 8 + 284, file.begin() + 8 + 284 + 46);
    // Removing a key drops its entry but leaves its text among the strings. The length 46 is given
    // because the texts contain NULs.
    EXPECT_EQ(texts, std::string("CreateWindow\0Create\0CWnd::Create\0CWnd::Create\0", 46));
    ASSERT_TRUE(index.open(path));
    EXPECT_EQ(keysInOrder(index), (std::vector<std::string>{"Create", "CWnd::Create", "CreateWindow"}));
}

TEST(IndexFile, PutWithoutFlushLeavesTheFileIndexAsItWas) {
    ScratchDir dir;
    const std::string path = dir.file("three.adb");
    writeFile(path, fixture("three.adb"));
    // Stays open and unflushed to the end of the test, so the file is looked at in the state
    // between put and flush.
    IndexFile writer;
    ASSERT_TRUE(writer.open(path));
    ASSERT_EQ(writer.put("Beep", "[@Key]Beep\n"), IndexFile::PutStatus::Ok);
    // Another IndexFile sees the body appended, but not the key.
    IndexFile reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_FALSE(reader.find("Beep").found());
    EXPECT_EQ(keysInOrder(reader), (std::vector<std::string>{"Create", "CWnd::Create", "CreateWindow"}));
    // The 11 bytes are the body of Beep, appended by put itself; no block has been written yet.
    EXPECT_EQ(readFile(path).size(), fixture("three.adb").size() + 11);
}

TEST(IndexFile, RefusedKeysChangeNothing) {
    struct Case {
        // A string rather than a char pointer, since two of the cases hold a NUL inside the key.
        std::string key;
        IndexFile::PutStatus status;
    };
    const Case cases[] = {
        {std::string(300, 'k'), IndexFile::PutStatus::KeyTooLong},
        {std::string(1000, 'k'), IndexFile::PutStatus::KeyTooLong},
        {std::string("Bee\0p", 5), IndexFile::PutStatus::KeyHasNul},
        {std::string("\0", 1), IndexFile::PutStatus::KeyHasNul},
    };
    ScratchDir dir;
    const std::string path = dir.file("three.adb");
    writeFile(path, fixture("three.adb"));
    IndexFile index;
    ASSERT_TRUE(index.open(path));
    for (const Case& c : cases) {
        // The size is printed in place of the key, which may be very long or contain a NUL.
        EXPECT_EQ(index.put(c.key, "[@Key]x\n"), c.status) << c.key.size();
        EXPECT_FALSE(index.find(c.key).found());
    }
    EXPECT_EQ(index.put("Beep", "[@Key]Beep\n", -1), IndexFile::PutStatus::BadLength);
    index.close();
    // Comparing the whole file shows that a refusal comes before the body is appended, not only
    // before the index changes.
    EXPECT_EQ(readFile(path), fixture("three.adb"));

    // The longest key and the empty key are keys like any other.
    ASSERT_TRUE(index.open(path));
    // 299 characters is the limit; the 300 above is the first length refused.
    const std::string longest(299, 'k');
    ASSERT_EQ(index.put(longest, "long"), IndexFile::PutStatus::Ok);
    ASSERT_EQ(index.put("", "empty"), IndexFile::PutStatus::Ok);
    index.close();
    ASSERT_TRUE(index.open(path));
    EXPECT_EQ(index.read(longest), "long");
    EXPECT_EQ(index.read(""), "empty");
    // The empty key sorts before every other key.
    EXPECT_EQ(keysInOrder(index).front(), "");
}

TEST(IndexFile, ReadOnlyNeverWrites) {
    ScratchDir dir;
    IndexFile index;
    EXPECT_FALSE(index.open(dir.file("missing.adb"), IndexFile::Mode::ReadOnly));
    EXPECT_EQ(index.openStatus(), IndexFile::OpenStatus::CannotOpen);
    // A failed read-only open must not leave a new file behind, as a read-write open of a missing
    // path would.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.adb")));

    const std::string empty = dir.file("empty.adb");
    writeFile(empty, {});
    ASSERT_TRUE(index.open(empty, IndexFile::Mode::ReadOnly));
    EXPECT_EQ(index.keyCount(), 0);
    index.close();
    // A file of zero length reads as an index without keys, and read-only mode leaves it at zero
    // bytes instead of writing the empty block.
    EXPECT_TRUE(readFile(empty).empty());

    const std::string path = dir.file("three.adb");
    writeFile(path, fixture("three.adb"));
    ASSERT_TRUE(index.open(path, IndexFile::Mode::ReadOnly));
    EXPECT_EQ(index.read("CreateWindow"), body("CreateWindow"));
    EXPECT_EQ(index.put("Beep", "[@Key]Beep\n"), IndexFile::PutStatus::ReadOnly);
    // Whatever remove does in memory, the comparison after close shows that none of it reaches the
    // file.
    index.remove("Create");
    index.close();
    EXPECT_EQ(readFile(path), fixture("three.adb"));
}

TEST(IndexFile, ClosedObjectRefusesWork) {
    IndexFile index;
    EXPECT_FALSE(index.isOpen());
    EXPECT_EQ(index.put("Beep", "x"), IndexFile::PutStatus::NotOpen);
    EXPECT_FALSE(index.find("Beep").found());
    char buffer[EntryKey::bufferSize];
    EXPECT_FALSE(index.next(buffer));
    // With nothing open there is nothing to write, which counts as success; close is likewise
    // harmless here.
    EXPECT_TRUE(index.flush());
    index.close();
    ScratchDir dir;
    EXPECT_FALSE(index.open(dir.file("")));  // a folder is no database
    EXPECT_EQ(index.openStatus(), IndexFile::OpenStatus::CannotOpen);
}

TEST(IndexFileDeath, RemovingAnAbsentKeyIsAnInternalError) {
    ScratchDir dir;
    const std::string path = dir.file("three.adb");
    writeFile(path, fixture("three.adb"));
    // The statement runs in a child process, and the pattern is matched against what that child
    // writes to its error output. The plain reporting is therefore set up inside the statement. If
    // open failed, the child would end without the message and the test would fail.
    EXPECT_DEATH(
        {
            reportInternalErrorsPlainly();
            IndexFile index;
            if (index.open(path)) index.remove("Beep");
        },
        "src.indx, line 121");
    // The index is unchanged.
    EXPECT_EQ(readFile(path), fixture("three.adb"));
}

// Keys equal only by their sort form are one entry; the last put's text is
// the key kept, as its record's [@Key] line says.
TEST(IndexFile, PutOfAnEqualKeyKeepsItsOwnText) {
    ScratchDir dir;
    const std::string path = dir.file("equal.adb");
    IndexFile index;
    ASSERT_TRUE(index.open(path));
    ASSERT_EQ(index.put("CWnd::Create", "[@Key]CWnd::Create\n"), IndexFile::PutStatus::Ok);
    ASSERT_EQ(index.put("Create", "[@Key]Create\n"), IndexFile::PutStatus::Ok);
    // Enough other keys that the new text needs the block grown.
    for (int i = 0; i < 18; ++i) ASSERT_EQ(index.put("k" + std::to_string(i), "b"), IndexFile::PutStatus::Ok);
    // Differs from CWnd::Create as a string, but both have the sort form Create::CWnd and so share
    // one entry.
    ASSERT_EQ(index.put("CWnd:Create", "[@Key]CWnd:Create\n"), IndexFile::PutStatus::Ok);
    index.close();
    ASSERT_TRUE(index.open(path, IndexFile::Mode::ReadOnly));
    std::vector<std::string> keys;
    std::string key;
    index.rewind();
    while (index.next(key)) keys.push_back(key);
    // 2 + 18 keys: the last put replaced an entry and added none.
    EXPECT_EQ(keys.size(), 20u);
    EXPECT_EQ(keys.at(1), "CWnd:Create");
    // The old spelling still finds the record, now with the text of the last put.
    EXPECT_EQ(index.read("CWnd::Create"), "[@Key]CWnd:Create\n");
    // Two entries equal by sort form would have been reported as keys out of order during the
    // walk.
    EXPECT_EQ(index.damage(), IndexFile::OpenStatus::Ok);
}

}  // namespace

namespace {

TEST(IndexFile, SeekStartsTheEnumerationAtTheFirstKeyAtOrAfter) {
    ScratchDir dir;
    const std::string path = dir.file("seek.adb");
    {
        // No close is called: leaving the scope ends the object's life, and the keys are in the
        // file when it is opened again below.
        IndexFile index;
        ASSERT_TRUE(index.open(path));
        for (const char* key : {"open", "OpenFile", "openat", "close", "CWnd::Open", "read", "opaque"})
            ASSERT_EQ(index.put(key, body(key)), IndexFile::PutStatus::Ok);
    }
    struct Case {
        const char* seek;
        // No empty key is stored in this test, so "" cannot be mistaken for a key that was found.
        const char* first;  // "" for the end
    };
    // Capitals seek before every spelling; a member sorts by its own name;
    // a key with a qualifier and no name sorts before every name.
    const Case cases[] = {{"OP", "opaque"}, {"OPE", "open"}, {"OPEN:", "close"}, {"openb", "OpenFile"},
                          {"", "close"}, {"zzz", ""}, {"r", "read"}};
    IndexFile index;
    ASSERT_TRUE(index.open(path, IndexFile::Mode::ReadOnly));
    for (const Case& c : cases) {
        // The same object serves all cases, so each seek must set the position afresh, even after
        // zzz has left it at the end.
        index.seek(c.seek);
        std::string key;
        const bool got = index.next(key);
        EXPECT_EQ(got ? key : std::string(), c.first) << "seek " << c.seek;
    }
}

TEST(IndexFile, ARetakenLockSaysWhetherTheFileChangedMeanwhile) {
    ScratchDir dir;
    const std::string path = dir.file("live.adb");
    {
        IndexFile writer;
        ASSERT_TRUE(writer.open(path));
        ASSERT_EQ(writer.put("open", body("open")), IndexFile::PutStatus::Ok);
    }
    IndexFile reader;
    ASSERT_TRUE(reader.open(path, IndexFile::Mode::ReadOnly));
    // A read-only open leaves the reader holding a lock, which has to be let go before a writer
    // can begin an update.
    reader.releaseLock();
    EXPECT_EQ(reader.retakeLock(), IndexFile::Retake::Same) << "nothing changed";
    // An answer of Same means the reader holds its lock again, so it is released once more for the
    // writer below.
    reader.releaseLock();
    {
        // A writer holding its lock: the reader waits no longer than it is told.
        IndexFile writer;
        ASSERT_TRUE(writer.open(path));
        // Opening alone does not keep the reader out; the writer's lock is held from update until
        // commit.
        IndexFile::Update change = writer.update();
        ASSERT_EQ(change.status(), IndexFile::OpenStatus::Ok);
        EXPECT_EQ(reader.retakeLock(20), IndexFile::Retake::Busy);
        EXPECT_TRUE(change.commit());
    }
    {
        // A writer is not kept waiting while the reader holds no lock.
        IndexFile writer;
        ASSERT_TRUE(writer.open(path));
        // The Busy answer above left the reader without a lock, so this update can start with no
        // further release.
        IndexFile::Update change = writer.update();
        ASSERT_EQ(change.status(), IndexFile::OpenStatus::Ok);
        ASSERT_EQ(writer.put("close", body("close")), IndexFile::PutStatus::Ok);
        ASSERT_TRUE(change.commit());
    }
    EXPECT_EQ(reader.retakeLock(), IndexFile::Retake::Changed) << "the file was written";
    // After Changed the reader has to open the path again to see the new key.
    ASSERT_TRUE(reader.open(path, IndexFile::Mode::ReadOnly));
    EXPECT_TRUE(reader.read("close").has_value());
    reader.releaseLock();
    // Replaced by another file under its name.
    const std::string other = dir.file("other.adb");
    {
        IndexFile writer;
        ASSERT_TRUE(writer.open(other));
        ASSERT_EQ(writer.put("read", body("read")), IndexFile::PutStatus::Ok);
    }
    // The former file's contents are not touched here, so the change can be noticed only because
    // the path now leads to another file.
    std::filesystem::rename(other, path);
    EXPECT_EQ(reader.retakeLock(), IndexFile::Retake::Changed) << "the file was replaced";
}

}  // namespace
// Rows count from 0 in key order. keyAt turns a row into its key and rowOf turns a key into its
// row, so the two must undo each other in both modes, whatever order the rows are asked for.
TEST(IndexFile, RowsAreTheKeysInKeyOrderAndAKeyNamesItsRow) {
    ScratchDir dir;
    const std::string path = dir.file("rows.adb");
    {
        IndexFile index;
        ASSERT_TRUE(index.open(path));
        for (const char* key : {"createwindow", "CreateWindow", "CWnd::Create", "Create", "_lopen", "Beep"})
            ASSERT_EQ(index.put(key, body(key)), IndexFile::PutStatus::Ok);
    }
    const std::vector<std::string> order = {"_lopen", "Beep", "Create", "CWnd::Create", "CreateWindow", "createwindow"};
    for (IndexFile::Mode mode : {IndexFile::Mode::ReadOnly, IndexFile::Mode::ReadWrite}) {
        IndexFile index;
        ASSERT_TRUE(index.open(path, mode));
        // Read out of order, as a list scrolled by the user reads them.
        for (std::int32_t row : {5, 0, 3, 1, 4, 2}) {
            std::string_view key;
            ASSERT_TRUE(index.keyAt(row, key)) << row;
            EXPECT_EQ(key, order[static_cast<std::size_t>(row)]);
            EXPECT_EQ(index.rowOf(order[static_cast<std::size_t>(row)]), row);
        }
        std::string_view none;
        // Rows run from 0 to 5, so 6 is the first one past the end.
        EXPECT_FALSE(index.keyAt(6, none));
        EXPECT_FALSE(index.keyAt(-1, none));
        // A key equal by its sort form names the same row; others none.
        EXPECT_EQ(index.rowOf("CWnd:Create"), 3);
        // Letter case does tell keys apart: this twin matches neither CreateWindow nor
        // createwindow.
        EXPECT_EQ(index.rowOf("createWindow"), -1);
        EXPECT_EQ(index.rowOf("Absent"), -1);
        // A key over the limit cannot be stored, so it gets the same answer as an absent one.
        EXPECT_EQ(index.rowOf(std::string(300, 'a')), -1);
    }
    IndexFile closed;
    std::string_view key;
    EXPECT_FALSE(closed.keyAt(0, key));
    EXPECT_EQ(closed.rowOf("Beep"), -1);
}
