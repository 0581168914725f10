/*
 * Runs the _l file calls on real files in a temporary folder and checks the result of each step.
 * The first test is one chain on a single file: most expected numbers follow from the position or
 * length the step before left, so its steps cannot be reordered. The second gives bad paths,
 * handles, offsets and origins and expects the error value.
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
    // Seeking past the end did not lengthen the file: 10 bytes less 3 is 7.
    EXPECT_EQ(_llseek(file, -3, 2), 7);
    char buffer[16] = {};
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 3);  // short at the end of the file
    EXPECT_STREQ(buffer, "789");
    // At the end a read gives 0, which is not an error.
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 0);
    EXPECT_EQ(_llseek(file, 4, 0), 4);
    EXPECT_EQ(_lwrite(file, "", 0), 0);  // a count of 0 cuts the file here
    EXPECT_EQ(_llseek(file, 0, 2), 4);
    EXPECT_EQ(_lclose(file), 0);
    // Cut at position 4, so "0123" is left of the ten digits.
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
    EXPECT_EQ(_llseek(file, -1, 0), -1);
    // The origin is 0 for the start, 1 for the current position or 2 for the end; 3 is none of
    // them.
    EXPECT_EQ(_llseek(file, 0, 3), -1);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(_lclose(file), HFILE_ERROR);  // closed already
}

}  // namespace
