// The entry store without a window: each kind of save and removal, what it
// leaves on disk, and how it is told.
#include "core/entry_store.h"
#include "core/index_file.h"

#include "index_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace index_test;

namespace {

std::string record(const std::string& key, const std::string& what) {
    return "[@Key]" + key + "\n[@Function]" + what + "\n";
}

// A database holding Alpha and Beta.
void makeTwo(const std::string& path) {
    IndexFile file;
    ASSERT_TRUE(file.open(path));
    ASSERT_EQ(saveEntry(file, "Alpha", record("Alpha", "first")).status, SaveResult::Status::Stored);
    ASSERT_EQ(saveEntry(file, "Beta", record("Beta", "second")).status, SaveResult::Status::Stored);
}

// Opens the file anew, so it shows what is on disk and not what the tested object remembers.
// Failures come back as marker strings, which the callers can compare like any record.
std::string stored(const std::string& path, const std::string& key) {
    IndexFile reader;
    if (!reader.open(path, IndexFile::Mode::ReadOnly)) return "(no database)";
    return reader.read(key).value_or("(absent)");
}

}  // namespace

TEST(EntryStore, SavesAndRemovalsAsSeen) {
    using S = SaveResult::Status;
    struct Case {
        const char* what;
        const char* key;
        bool remove;
        // What the caller saw before: none, as it is now, or as another program then changed it.
        enum { Unchecked, AsNow, ChangedSince, FileReplacedSince } seen;
        S status;
        // Either the function text inside Alpha's record or the marker "(absent)"; the check below
        // accepts both forms.
        const char* alphaAfter;  // Alpha's record afterwards
    };
    // When the record or the file has changed since it was seen, the other program's version must
    // survive, for removals as well as saves. The refused row names Alpha, but a key that is too
    // long is used in its place.
    const Case cases[] = {
        {"a new key", "Gamma", false, Case::Unchecked, S::Stored, "first"},
        {"a replaced key", "Alpha", false, Case::Unchecked, S::Replaced, "edited"},
        {"a replaced key, unchanged since seen", "Alpha", false, Case::AsNow, S::Replaced, "edited"},
        {"a key another program changed since", "Alpha", false, Case::ChangedSince, S::Changed, "theirs"},
        {"a file another program put in its place", "Alpha", false, Case::FileReplacedSince, S::FileReplaced,
         "rebuilt"},
        {"a refused put", "Alpha", false, Case::Unchecked, S::Refused, "first"},
        {"a removal", "Alpha", true, Case::AsNow, S::Removed, "(absent)"},
        {"a removal of what another program changed", "Alpha", true, Case::ChangedSince, S::Changed, "theirs"},
        {"a removal of an absent key", "Gamma", true, Case::Unchecked, S::Absent, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir.file("api.adb");
        makeTwo(path);
        IndexFile database;
        // Opened before any outside change, so this handle is the one that has to notice what
        // happened behind it.
        ASSERT_TRUE(database.open(path));
        EntrySight seen;
        if (c.seen != Case::Unchecked) {
            ASSERT_EQ(lookEntry(database, c.key, seen).status, S::Looked);
            EXPECT_EQ(seen.present, std::string(c.key) == "Alpha");
        }
        if (c.seen == Case::ChangedSince) {
            IndexFile other;
            ASSERT_TRUE(other.open(path));
            ASSERT_TRUE(saveEntry(other, "Alpha", record("Alpha", "theirs")).done());
        }
        if (c.seen == Case::FileReplacedSince) {
            const std::string copy = dir.file("new.adb");
            IndexFile other;
            ASSERT_TRUE(other.open(copy));
            ASSERT_TRUE(saveEntry(other, "Alpha", record("Alpha", "rebuilt")).done());
            other.close();
            // The rename puts a different file under the same path while the open handle still
            // belongs to the old one. The copy is closed first so that it is complete when it
            // takes the name.
            ASSERT_EQ(std::rename(copy.c_str(), path.c_str()), 0);
        }
        // A null pointer asks for no comparison, so the save goes ahead whatever is stored.
        const EntrySight* expected = c.seen == Case::Unchecked ? nullptr : &seen;
        // 300 characters is one more than a key may have.
        const std::string key = std::string(c.status == S::Refused ? std::string(300, 'k') : c.key);
        const SaveResult result = c.remove ? removeEntry(database, key, expected)
                                           : saveEntry(database, key, record(key, "edited"), expected);
        EXPECT_EQ(result.status, c.status) << describe(result);
        EXPECT_EQ(result.done(), c.status == S::Stored || c.status == S::Replaced || c.status == S::Removed);
        database.close();
        const std::string alpha = stored(path, "Alpha");
        EXPECT_TRUE(alpha == c.alphaAfter || alpha == record("Alpha", c.alphaAfter)) << alpha;
        if (c.status == S::Stored) {
            EXPECT_EQ(stored(path, "Gamma"), record("Gamma", "edited"));
        }
        // The replacement file was built with Alpha alone, so a missing Beta shows that the path
        // now leads to that file.
        EXPECT_EQ(stored(path, "Beta"), c.seen == Case::FileReplacedSince ? "(absent)" : record("Beta", "second"));
    }
}

// The words each result is told with, as the messages take them.
TEST(EntryStore, DescribesWhyNothingChanged) {
    // Each status takes its wording from another member: put for a refusal, open for a database
    // that is unavailable, and error, a system error number, for a failed write.
    SaveResult refused;
    refused.status = SaveResult::Status::Refused;
    refused.put = IndexFile::PutStatus::KeyTooLong;
    EXPECT_EQ(describe(refused), "the key is longer than 299 characters");
    SaveResult busy;
    busy.status = SaveResult::Status::Unavailable;
    busy.open = IndexFile::OpenStatus::Busy;
    EXPECT_EQ(describe(busy), "the database is locked by another program for too long");
    SaveResult full;
    full.status = SaveResult::Status::WriteFailed;
    full.error = 28;  // ENOSPC
    EXPECT_EQ(describe(full), "the index cannot be written: No space left on device");
    EXPECT_STREQ(describe(IndexFile::OpenStatus::KeysOutOfOrder), "is damaged: its keys are out of order");
}

// A database whose dead space passes half of it is rewritten whole: the
// same records, and about the size a fresh build of them has.
TEST(EntryStore, MoreThanHalfDeadIsReclaimed) {
    ScratchDir dir;
    const std::string path = dir.file("api.adb");
    makeTwo(path);
    IndexFile database;
    ASSERT_TRUE(database.open(path));
    // Keeps the peak size and not the last one, because a rewrite just before the end would hide
    // earlier growth.
    std::size_t largest = 0;
    // Each save leaves the former record of about 1027 bytes dead. Without reclaiming, 200 of them
    // would come to some 205,000 bytes.
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(saveEntry(database, "Alpha", record("Alpha", std::string(1000, 'a') + std::to_string(i))).done());
        largest = std::max<std::size_t>(largest, readFile(path).size());
    }
    database.close();
    const std::size_t live = record("Alpha", std::string(1000, 'a') + "199").size() + record("Beta", "second").size();
    // The live records take 1027 + 29 = 1056 bytes, so the limit is 2 * (1056 + 1100) + 8192 =
    // 12504, leaving room for one more record and the file's own structure.
    EXPECT_LT(largest, 2 * (live + 1100) + 8 * 1024) << "the file grew past twice what it holds";
    EXPECT_EQ(stored(path, "Alpha"), record("Alpha", std::string(1000, 'a') + "199"));
    EXPECT_EQ(stored(path, "Beta"), record("Beta", "second"));
}
