// Files that are damaged or no database at all are refused, never trusted
// and never changed: a broken header or block by open, a broken entry (its
// key text, its order, its record's place) where a read first touches it.
#include "core/index_file.h"

#include "index_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <string>

namespace {

using namespace index_test;
using Status = IndexFile::OpenStatus;

// Whether open refuses damage of this kind, or the first read that touches it.
bool refusedByOpen(Status status) {
    return status != Status::RecordOutOfFile && status != Status::BadKeyText && status != Status::KeysOutOfOrder;
}

// Reads everything a reader can, as the programs do: every key in order, each
// record, and each key looked up. Gives the damage found.
Status readEverything(IndexFile& index) {
    std::string key;
    std::vector<std::string> keys;
    index.rewind();
    while (index.next(key)) keys.push_back(key);
    for (const std::string& k : keys)
        if (!index.read(k)) break;
    return index.damage();
}

// Looks up each key of three.adb on its own, as a single look-up would.
std::vector<Status> lookUpEach(const std::string& path, IndexFile::Mode mode) {
    std::vector<Status> found;
    for (const char* key : {"Create", "CWnd::Create", "CreateWindow", "Absent"}) {
        IndexFile index;
        if (!index.open(path, mode)) return {};
        const bool have = index.read(key).has_value();
        found.push_back(have ? Status::Ok : index.damage());
    }
    return found;
}

// three.adb: header (8, 524); block at 8 with count 4, strings 284..317;
// entries 1..3: Create (551, 13, 13), CWnd::Create (564, 19, 20),
// CreateWindow (532, 19, 0); 583 bytes in all.
constexpr std::size_t block = 8;
constexpr std::size_t entry1 = block + 44 + 12;
constexpr std::size_t entry2 = entry1 + 12;
constexpr std::size_t entry3 = entry2 + 12;

struct Patch {
    const char* what;
    std::function<void(Bytes&)> apply;
    Status status;
};

std::function<void(Bytes&)> set(std::size_t at, std::int32_t value) {
    return [at, value](Bytes& b) { setField(b, at, value); };
}

TEST(IndexFileDamage, RefusesEveryPatchedField) {
    const Patch patches[] = {
        {"index offset inside the header", set(0, 4), Status::IndexOutOfFile},
        {"index offset negative", set(0, -1), Status::IndexOutOfFile},
        {"index past the end", set(0, 100), Status::IndexOutOfFile},
        {"index far past the end", set(0, 0x7FFFFFF0), Status::IndexOutOfFile},
        {"index length too small", set(4, 40), Status::IndexOutOfFile},
        {"index length negative", set(4, -524), Status::IndexOutOfFile},
        {"index length not the block size", set(4, 520), Status::BadBlockHeader},
        {"entries start not 44", set(block + 4, 56), Status::BadBlockHeader},
        {"entry count 0", set(block + 8, 0), Status::BadBlockHeader},
        {"entry count negative", set(block + 8, -3), Status::BadBlockHeader},
        {"entry count not matching entries end", set(block + 8, 5), Status::BadBlockHeader},
        {"entry count huge", [](Bytes& b) { setField(b, block + 8, 0x10000000); setField(b, block + 12, 44); },
         Status::BadBlockHeader},
        {"entries end past strings start", [](Bytes& b) { setField(b, block + 8, 21); setField(b, block + 12, 296); },
         Status::BadBlockHeader},
        {"strings start before entries end", set(block + 16, 80), Status::BadBlockHeader},
        {"strings end before strings start", set(block + 20, 280), Status::BadBlockHeader},
        {"strings end at block size", set(block + 20, 524), Status::BadBlockHeader},
        {"strings end past block size", set(block + 20, 9000), Status::BadBlockHeader},
        {"block size not the length", set(block + 24, 600), Status::BadBlockHeader},
        {"record offset past the end", set(entry1, 583), Status::RecordOutOfFile},
        {"record offset in the header", set(entry1, 4), Status::RecordOutOfFile},
        {"record offset negative", set(entry2, -1), Status::RecordOutOfFile},
        {"record running past the end", set(entry2 + 4, 20), Status::RecordOutOfFile},
        {"record length negative", set(entry3 + 4, -5), Status::RecordOutOfFile},
        {"record length huge", set(entry3 + 4, 0x7FFFFFFF), Status::RecordOutOfFile},
        {"key offset negative", set(entry1 + 8, -1), Status::BadKeyText},
        {"key offset at strings end", set(entry1 + 8, 33), Status::BadKeyText},
        {"key offset far out", set(entry3 + 8, 100000), Status::BadKeyText},
        {"last key text ending only at strings end", [](Bytes& b) { b[block + 284 + 32] = 'x'; }, Status::BadKeyText},
        {"keys swapped", [](Bytes& b) { setField(b, entry1 + 8, 0); setField(b, entry3 + 8, 13); },
         Status::KeysOutOfOrder},
        {"a key twice", set(entry2 + 8, 13), Status::KeysOutOfOrder},
        // CWnd:Create sorts as Create::CWnd, the same as CWnd::Create.
        {"keys equal by sort form",
         [](Bytes& b) {
             const char text[] = "CWnd:Create";
             for (std::size_t i = 0; i < sizeof text; ++i) b[block + 284 + i] = static_cast<unsigned char>(text[i]);
         },
         Status::KeysOutOfOrder},
    };
    ScratchDir dir;
    const Bytes valid = fixture("three.adb");
    {
        IndexFile index;
        const std::string path = dir.file("valid.adb");
        writeFile(path, valid);
        ASSERT_TRUE(index.open(path));
    }
    for (const Patch& p : patches) {
        Bytes damaged = valid;
        p.apply(damaged);
        const std::string path = dir.file("damaged.adb");
        writeFile(path, damaged);
        for (IndexFile::Mode mode : {IndexFile::Mode::ReadWrite, IndexFile::Mode::ReadOnly}) {
            IndexFile index;
            if (refusedByOpen(p.status)) {
                EXPECT_FALSE(index.open(path, mode)) << p.what;
                EXPECT_EQ(index.openStatus(), p.status) << p.what;
                EXPECT_FALSE(index.isOpen()) << p.what;
            } else {
                ASSERT_TRUE(index.open(path, mode)) << p.what;
                EXPECT_EQ(readEverything(index), p.status) << p.what;
                // Once damage is seen nothing more is stored, and the file is kept.
                if (mode == IndexFile::Mode::ReadWrite) {
                    EXPECT_EQ(index.put("Zeta", "[@Key]Zeta\n"), IndexFile::PutStatus::Damaged) << p.what;
                }
                index.close();
                // A single look-up either finds sound entries or names the damage; it
                // never hands out a record from outside the file.
                for (Status s : lookUpEach(path, mode))
                    EXPECT_TRUE(s == Status::Ok || s == p.status || s == Status::KeysOutOfOrder ||
                                s == Status::BadKeyText)
                        << p.what;
            }
            EXPECT_EQ(readFile(path), damaged) << p.what;
        }
    }
}

TEST(IndexFileDamage, RefusesAKeyOverTheLimit) {
    // A 299-character key followed by another: without the NUL between
    // them the first key runs on past 299 characters.
    ScratchDir dir;
    const std::string path = dir.file("long.adb");
    IndexFile index;
    ASSERT_TRUE(index.open(path));
    const std::string longest(299, 'k');
    ASSERT_EQ(index.put(longest, "a"), IndexFile::PutStatus::Ok);
    ASSERT_EQ(index.put("z", "b"), IndexFile::PutStatus::Ok);
    index.close();
    Bytes file = readFile(path);
    ASSERT_TRUE(index.open(path));
    index.close();
    const std::int32_t at = field(file, 0);
    const std::int32_t stringsStart = field(file, static_cast<std::size_t>(at) + 16);
    ASSERT_EQ(file.at(static_cast<std::size_t>(at + stringsStart + 299)), 0);
    file.at(static_cast<std::size_t>(at + stringsStart + 299)) = 'k';
    writeFile(path, file);
    ASSERT_TRUE(index.open(path, IndexFile::Mode::ReadOnly));
    EXPECT_EQ(readEverything(index), Status::BadKeyText);
    EXPECT_FALSE(index.read(longest).has_value());
}

TEST(IndexFileDamage, RefusesShortAndTruncatedFiles) {
    const Bytes valid = fixture("three.adb");
    ScratchDir dir;
    const std::string path = dir.file("short.adb");
    struct Cut {
        std::size_t length;
        Status status;
    };
    const Cut cuts[] = {
        {1, Status::TooShort},       {7, Status::TooShort},       {8, Status::IndexOutOfFile},
        {100, Status::IndexOutOfFile}, {531, Status::IndexOutOfFile}, {532, Status::RecordOutOfFile},
        {582, Status::RecordOutOfFile},
    };
    for (const Cut& cut : cuts) {
        writeFile(path, Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut.length)));
        IndexFile index;
        if (refusedByOpen(cut.status)) {
            EXPECT_FALSE(index.open(path)) << cut.length;
            EXPECT_EQ(index.openStatus(), cut.status) << cut.length;
        } else {
            ASSERT_TRUE(index.open(path, IndexFile::Mode::ReadOnly)) << cut.length;
            EXPECT_EQ(readEverything(index), cut.status) << cut.length;
            index.close();
        }
        EXPECT_EQ(readFile(path).size(), cut.length);
    }
    // A file that is not a database at all.
    writeFile(path, Bytes{'[', '@', 'K', 'e', 'y', ']', 'B', 'e', 'e', 'p', '\n', '[', '@', 'E', 'O', 'F', ']', '\n'});
    IndexFile index;
    EXPECT_FALSE(index.open(path));
}

TEST(IndexFileDamage, ALookUpChecksOnlyTheKeysItTouchesButNeverAnswersWrongly) {
    // 1000 keys; entry 10 (key1009) given a text that sorts after every key.
    ScratchDir dir;
    const std::string path = dir.file("big.adb");
    std::vector<std::string> keys;
    {
        IndexFile index;
        ASSERT_TRUE(index.open(path));
        for (int i = 0; i < 1000; ++i) {
            keys.push_back("key" + std::to_string(1000 + i));
            ASSERT_EQ(index.put(keys.back(), "[@Key]" + keys.back() + "\n"), IndexFile::PutStatus::Ok);
        }
    }
    Bytes file = readFile(path);
    const auto at = static_cast<std::size_t>(field(file, 0));
    const auto stringsStart = static_cast<std::size_t>(field(file, at + 16));
    const auto keyOffset = static_cast<std::size_t>(field(file, at + 44 + 12 * 10 + 8));
    for (std::size_t i = 0; i < 3; ++i) file[at + stringsStart + keyOffset + i] = 'z';
    writeFile(path, file);

    for (IndexFile::Mode mode : {IndexFile::Mode::ReadOnly, IndexFile::Mode::ReadWrite}) {
        IndexFile index;
        ASSERT_TRUE(index.open(path, mode));
        // A search that never comes near entry 10 finds its key.
        EXPECT_EQ(index.read("key1700"), "[@Key]key1700\n");
        EXPECT_EQ(index.read("key1005"), "[@Key]key1005\n");
        EXPECT_EQ(index.damage(), Status::Ok);
        // One that reaches it, or its neighbours, names the damage instead of
        // answering wrongly, whichever side of it the key lies.
        for (const char* key : {"key1009", "key1010", "key1008"}) {
            IndexFile fresh;
            ASSERT_TRUE(fresh.open(path, mode));
            EXPECT_FALSE(fresh.read(key).has_value()) << key;
            EXPECT_EQ(fresh.damage(), Status::KeysOutOfOrder) << key;
            // From then on nothing is found.
            EXPECT_FALSE(fresh.read("key1700").has_value());
            std::string_view row;
            EXPECT_FALSE(fresh.keyAt(700, row));
            EXPECT_EQ(fresh.rowOf("key1700"), -1);
        }
        // Read by row, a text is shown as it stands; its order is the searches' to check.
        IndexFile rows;
        ASSERT_TRUE(rows.open(path, mode));
        std::string_view key;
        EXPECT_TRUE(rows.keyAt(3, key));
        EXPECT_EQ(key, "key1003");
        EXPECT_TRUE(rows.keyAt(9, key));
        EXPECT_EQ(key, "zzz1009");
    }
    EXPECT_EQ(readFile(path), file);
}

TEST(IndexFileDamage, AnOddButSoundLayoutTakesNewKeysSafely) {
    // Free entry slots that are not a whole number of entries: a new entry
    // must never be written over the key texts.
    Bytes odd = fixture("empty.adb");
    setField(odd, block + 16, 290);
    setField(odd, block + 20, 290);
    ScratchDir dir;
    const std::string path = dir.file("odd.adb");
    writeFile(path, odd);
    IndexFile index;
    ASSERT_TRUE(index.open(path));
    std::vector<std::string> keys;
    for (int i = 0; i < 25; ++i) {
        keys.push_back("key" + std::to_string(100 + i));
        ASSERT_EQ(index.put(keys.back(), keys.back()), IndexFile::PutStatus::Ok);
    }
    index.close();
    ASSERT_TRUE(index.open(path));
    for (const std::string& key : keys) EXPECT_EQ(index.read(key), key);
}

}  // namespace
