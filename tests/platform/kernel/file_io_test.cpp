/*
 * Runs the file calls on real files in a temporary folder and checks the counts, positions and
 * error codes they return. Handles from _lcreat, _lopen and OpenFile go through the same read,
 * write, seek and close calls. Failure is HFILE_ERROR, or -1 from _llseek. OpenFile also fills in
 * a record with the full path or an error code, and a later call can open the file again from that
 * record alone.
 */
#include "platform/kernel/kernel.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileCalls, WriteSeekReadAndCut) {
    TempFolder dir;
    std::string path = dir.file("data.bin");
    HFILE file = _lcreat(path.c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lwrite(file, "0123456789", 10), 10);
    EXPECT_EQ(_llseek(file, 0, 1), 10);
    EXPECT_EQ(_llseek(file, 0xFFFF, 0), 0xFFFF);  // past the end is a position like any other
    // The third argument picks the base: 0 the start, 1 the current position, 2 the end. The file
    // has 10 bytes, so -3 from the end is 7, which also shows that the seek to 0xFFFF did not make
    // it longer.
    EXPECT_EQ(_llseek(file, -3, 2), 7);
    char buffer[16] = {};
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 3);  // short at the end of the file
    EXPECT_STREQ(buffer, "789");
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 0);
    EXPECT_EQ(_llseek(file, 4, 0), 4);
    EXPECT_EQ(_lwrite(file, "", 0), 0);  // a count of 0 cuts the file here
    // A seek of 0 from the end gives the size, here the 4 bytes left by the cut.
    EXPECT_EQ(_llseek(file, 0, 2), 4);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(TempFolder::read(path), "0123");

    // Backslashes separate folders on input.
    std::string dosStyle = dir.path() + "\\data.bin";
    HFILE again = _lopen(dosStyle.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
    ASSERT_NE(again, HFILE_ERROR);
    EXPECT_EQ(_lwrite(again, "x", 1), HFILE_ERROR);  // opened for reading only
    EXPECT_EQ(_lclose(again), 0);
}

TEST(FileCalls, FailuresGiveHfileError) {
    TempFolder dir;
    char buffer[4];
    EXPECT_EQ(_lopen(dir.file("missing").c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen(nullptr, OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lcreat(dir.file("no/such/folder").c_str(), 0), HFILE_ERROR);
    EXPECT_EQ(_lread(HFILE_ERROR, buffer, 4), HFILE_ERROR);
    EXPECT_EQ(_lwrite(HFILE_ERROR, buffer, 4), HFILE_ERROR);
    EXPECT_EQ(_llseek(HFILE_ERROR, 0, 0), -1);
    EXPECT_EQ(_lclose(HFILE_ERROR), HFILE_ERROR);
    HFILE file = _lcreat(dir.file("f").c_str(), 0);
    // A position before the start and a base of 3 are refused, but the handle stays open, so the
    // first close below still succeeds.
    EXPECT_EQ(_llseek(file, -1, 0), -1);
    EXPECT_EQ(_llseek(file, 0, 3), -1);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(_lclose(file), HFILE_ERROR);  // closed already
}

TEST(FileCalls, OpenFileCreatesTestsReopensAndDeletes) {
    TempFolder dir;
    std::string path = dir.file("target.wri");
    OFSTRUCT record;
    // The test makes no sub folder, so the .. has to be resolved in the text of the path and not
    // by the file system.
    HFILE created = OpenFile((dir.path() + "\\sub\\..\\target.wri").c_str(), &record, OF_CREATE);
    ASSERT_NE(created, HFILE_ERROR);
    EXPECT_STREQ(record.szPathName, path.c_str());  // the full path, normalised
    EXPECT_EQ(_lwrite(created, "abc", 3), 3);
    EXPECT_EQ(_lclose(created), 0);

    EXPECT_EQ(OpenFile(path.c_str(), &record, OF_EXIST), 1);
    // The path comes from the record filled by the call above, which is why the name may be null.
    HFILE again = OpenFile(nullptr, &record, OF_REOPEN | OF_READ);
    ASSERT_NE(again, HFILE_ERROR);
    char buffer[4] = {};
    EXPECT_EQ(_lread(again, buffer, 3), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(_lclose(again), 0);
    // OF_PARSE only fills in the record: never.txt does not exist, yet the call succeeds.
    EXPECT_EQ(OpenFile(dir.file("never.txt").c_str(), &record, OF_PARSE), 1);
    EXPECT_STREQ(record.szPathName, dir.file("never.txt").c_str());
    EXPECT_EQ(OpenFile(path.c_str(), &record, OF_DELETE), 1);

    // The codes tell a missing file, 2, from a missing folder, 3, and a refused access, 5. The
    // first and third cases depend on the delete just above.
    struct Case {
        std::string path;
        UINT style;
        WORD error;
    } failures[] = {
        {path, OF_READ, 2},                          // deleted just now
        {dir.file("no/folder/x"), OF_CREATE, 3},     // folder missing
        {dir.file("target.wri/x"), OF_READ, 3},      // its folder is gone too
        {dir.path(), OF_READWRITE, 5},               // a folder
        {"", OF_READ, 2},
        {"/" + std::string(300, 'a'), OF_READ, 3},   // longer than the record holds
    };
    for (const Case& c : failures) {
        EXPECT_EQ(OpenFile(c.path.c_str(), &record, c.style), HFILE_ERROR) << c.path;
        EXPECT_EQ(record.nErrCode, c.error) << c.path;
    }
}

}  // namespace
