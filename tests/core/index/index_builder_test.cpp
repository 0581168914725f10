/*
 * Checks that building an index in bulk leaves the same file, byte for byte, as putting the
 * records one at a time through IndexFile. Seeded record lists go through both routes, cut to many
 * lengths and under both rules for repeated keys, and the two files are compared whole. The other
 * tests follow the builder's life: create takes only a path where nothing exists yet, add reports
 * what became of each record, and finish makes the header name the built index. A builder dropped
 * before finish leaves a file that opens as an empty index.
 */
#include "core/index_builder.h"

#include "core/index_file.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace index_test;
using Duplicates = IndexBuilder::Duplicates;

struct Record {
    std::string key;
    std::string text;
};

// Names of every kind the index meets: plain and qualified, letter-case
// twins, keys equal by sort form, long keys that outgrow a doubling, the
// empty key, bytes above 0x7F; about one record in five repeats a key.
std::vector<Record> makeRecords(unsigned seed, std::size_t count) {
    // Both routes are fed the one vector built from this engine, so a mismatch comes from the
    // routes and not from differing data.
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const char* const stems[] = {"Create", "Window", "Get", "Set", "Text", "Dlg", "Item", "lstr", "Msg", "_l"};
    std::vector<Record> records;
    while (records.size() < count) {
        std::string key;
        switch (pick(10)) {
        // With no records yet there is nothing to repeat, so the key stays empty; the same holds
        // for case 5.
        case 0:
            if (!records.empty()) key = records[pick(records.size())].key;  // a repeat
            break;
        case 1: key = std::string("C") + stems[pick(10)] + "::" + stems[pick(10)] + std::to_string(pick(50)); break;
        // Keys such as Get:0:Text and Get:2:Text differ only in the middle part, which does not
        // count in the sort form, so they are duplicates without being equal strings.
        case 2: key = std::string(stems[pick(10)]) + ":" + std::to_string(pick(3)) + ":" + stems[pick(10)]; break;
        // 100 to 299 characters, so even the longest stays within the key limit of 299.
        case 3: key = std::string(100 + pick(200), static_cast<char>('a' + pick(26))); break;
        case 4: key = std::string(stems[pick(10)]) + "\xe9" + std::to_string(pick(20)); break;
        case 5:
            if (!records.empty()) {
                key = records[pick(records.size())].key;  // a letter-case twin
                for (char& c : key)
                    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
            break;
        default:
            for (std::size_t i = 0, n = 1 + pick(3); i < n; ++i) key += stems[pick(10)];
            key += std::to_string(pick(1000));
        }
        // The filler below varies the body's length and digits, so a repeated key usually brings
        // another text and keeping the wrong one shows in the bytes.
        std::string text = "[@Key]" + key + "\n";
        text.append(pick(60), static_cast<char>('0' + pick(10)));
        records.push_back({key, text});
    }
    // Repeats and twins are copied from earlier records; shuffling lets either of a pair come
    // first.
    std::shuffle(records.begin(), records.end(), random);
    return records;
}

Bytes oneByOne(const std::string& path, const std::vector<Record>& records, std::size_t n, Duplicates duplicates) {
    IndexFile index;
    EXPECT_TRUE(index.open(path));
    for (std::size_t i = 0; i < n; ++i) {
        const Record& r = records[i];
        // put replaces the record of a key already present, so keeping the first means asking find
        // beforehand, which also matches keys equal only by sort form.
        if (duplicates == Duplicates::KeepFirst && index.find(r.key).found()) continue;
        EXPECT_EQ(index.put(r.key, r.text), IndexFile::PutStatus::Ok);
    }
    index.close();
    return readFile(path);
}

Bytes inBulk(const std::string& path, const std::vector<Record>& records, std::size_t n, Duplicates duplicates) {
    IndexBuilder builder(duplicates);
    EXPECT_TRUE(builder.create(path));
    // For example n = 5 hints 250 and n = 7 hints 2800, while an even n, as in the whole sets,
    // gives no hint.
    if (n % 2 == 1) builder.expect(n % 4 == 1 ? n * 50 : n * 400);  // a hint short or long of the truth changes no byte
    for (std::size_t i = 0; i < n; ++i) {
        const IndexBuilder::AddStatus status = builder.add(records[i].key, records[i].text);
        EXPECT_TRUE(status == IndexBuilder::AddStatus::Stored || status == IndexBuilder::AddStatus::Replaced ||
                    status == IndexBuilder::AddStatus::Dropped);
    }
    EXPECT_TRUE(builder.finish());
    return readFile(path);
}

TEST(IndexBuilder, WritesTheBytesOfOneByOneInsertion) {
    struct Case {
        unsigned seed;
        std::size_t count;
        Duplicates duplicates;
    };
    const Case cases[] = {
        {1, 400, Duplicates::Replace}, {1, 400, Duplicates::KeepFirst}, {2, 300, Duplicates::KeepFirst},
        {3, 500, Duplicates::Replace}, {4, 250, Duplicates::KeepFirst},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        const std::vector<Record> records = makeRecords(c.seed, c.count);
        // Every length up to a few growths, then the whole set.
        std::vector<std::size_t> lengths;
        // With short keys the entry table first grows at the 20th distinct key; long keys force
        // growth sooner by filling the text space.
        for (std::size_t n = 0; n <= 60; ++n) lengths.push_back(n);
        lengths.push_back(c.count);
        for (const std::size_t n : lengths) {
            const Bytes expected = oneByOne(dir.file("put.adb"), records, n, c.duplicates);
            const Bytes built = inBulk(dir.file("bulk.adb"), records, n, c.duplicates);
            ASSERT_EQ(built, expected) << "seed " << c.seed << ", " << n << " records";
            // Both files must go before the next length: create refuses a path that exists, and
            // open would carry on with the old database.
            std::filesystem::remove(dir.file("put.adb"));
            std::filesystem::remove(dir.file("bulk.adb"));
        }
    }
}

TEST(IndexBuilder, ReportsWhatItDidWithEachRecord) {
    ScratchDir dir;
    for (const Duplicates mode : {Duplicates::Replace, Duplicates::KeepFirst}) {
        // Each mode needs its own name, since create would refuse the file left by the first pass.
        const std::string path = dir.file(mode == Duplicates::Replace ? "r.adb" : "k.adb");
        IndexBuilder builder(mode);
        EXPECT_EQ(builder.add("Beep", "x"), IndexBuilder::AddStatus::NotOpen);
        ASSERT_TRUE(builder.create(path));
        EXPECT_EQ(builder.add("Beep", "[@Key]Beep\n"), IndexBuilder::AddStatus::Stored);
        EXPECT_EQ(builder.add("Beep", "[@Key]Beep\nagain\n"),
                  mode == Duplicates::Replace ? IndexBuilder::AddStatus::Replaced : IndexBuilder::AddStatus::Dropped);
        EXPECT_EQ(builder.add("A:x:B", "1"), IndexBuilder::AddStatus::Stored);
        EXPECT_NE(builder.add("A:y:B", "2"), IndexBuilder::AddStatus::Stored);  // the same key by sort form
        EXPECT_EQ(builder.add(std::string(300, 'k'), "x"), IndexBuilder::AddStatus::KeyTooLong);
        // The length is passed because a string built from the literal alone would end at the NUL.
        EXPECT_EQ(builder.add(std::string("a\0b", 3), "x"), IndexBuilder::AddStatus::KeyHasNul);
        EXPECT_EQ(builder.add("Beep", "x", -2), IndexBuilder::AddStatus::BadLength);
        // Beep and A:x:B: neither the duplicates nor the three refused records add to the count.
        EXPECT_EQ(builder.keyCount(), 2u);
        EXPECT_TRUE(builder.finish());
        EXPECT_EQ(builder.add("Late", "x"), IndexBuilder::AddStatus::NotOpen);
        EXPECT_FALSE(builder.finish());  // nothing open to finish

        IndexFile index;
        ASSERT_TRUE(index.open(path));
        EXPECT_EQ(index.read("Beep"), mode == Duplicates::Replace ? "[@Key]Beep\nagain\n" : "[@Key]Beep\n");
        EXPECT_EQ(index.read("A:x:B"), mode == Duplicates::Replace ? "2" : "1");
        EXPECT_EQ(index.keyCount(), 2);
    }
}

TEST(IndexBuilder, CreatesOnlyNewFiles) {
    ScratchDir dir;
    const std::string path = dir.file("three.adb");
    writeFile(path, fixture("three.adb"));
    IndexBuilder builder;
    EXPECT_FALSE(builder.create(path));
    // This path is the scratch folder itself, which exists and so is refused as well.
    EXPECT_FALSE(builder.create(dir.file("")));
    EXPECT_EQ(readFile(path), fixture("three.adb"));

    const std::string fresh = dir.file("fresh.adb");
    // The two refusals leave the builder usable, and finishing with no record added gives the
    // plain empty database.
    ASSERT_TRUE(builder.create(fresh));
    EXPECT_TRUE(builder.finish());
    EXPECT_EQ(readFile(fresh), fixture("empty.adb"));
}

TEST(IndexBuilder, UnfinishedFileKeepsTheEmptyIndex) {
    // As a run of put that ends before the flush: the bodies are there,
    // the header still names the empty block.
    ScratchDir dir;
    const std::string path = dir.file("cut.adb");
    {
        // The inner scope destroys the builder without finish, which is the case under test.
        IndexBuilder builder;
        ASSERT_TRUE(builder.create(path));
        for (int i = 0; i < 30; ++i) builder.add("Key" + std::to_string(i), "[@Key]Key" + std::to_string(i) + "\n");
    }
    Bytes file = readFile(path);
    const Bytes empty = fixture("empty.adb");
    // Shows that bodies did reach the file, and also guards the comparison below, which reads
    // empty.size() bytes from file.
    ASSERT_GT(file.size(), empty.size());
    EXPECT_TRUE(std::equal(empty.begin(), empty.end(), file.begin()));
    IndexFile index;
    ASSERT_TRUE(index.open(path));
    EXPECT_EQ(index.keyCount(), 0);
}

}  // namespace
