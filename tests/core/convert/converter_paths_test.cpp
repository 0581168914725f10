/*
 * Checks that converterPaths drops one extension from its argument and names a .txt and an .adb
 * file from the rest, or gives nothing when no base name is left.
 */
#include "core/converter_paths.h"

#include <gtest/gtest.h>

namespace {

// Only the last dot of the file name counts: my.db.adb keeps my.db, and the dot in
// /home/u/my.dir/win31 is part of a folder. Backslashes come out as slashes.
TEST(ConverterPaths, NamesBothFilesFromOneBase) {
    struct Case {
        const char* argument;
        const char* text;
        const char* database;
    } cases[] = {
        {"/data/WIN31.ADB", "/data/WIN31.txt", "/data/WIN31.adb"},
        {"win31.adb", "win31.txt", "win31.adb"},
        {"win31.txt", "win31.txt", "win31.adb"},
        {"my.db.adb", "my.db.txt", "my.db.adb"},
        {"win31", "win31.txt", "win31.adb"},               // no extension: the base name
        {"/home/u/my.dir/win31", "/home/u/my.dir/win31.txt", "/home/u/my.dir/win31.adb"},
        {"C:\\API\\WIN31.ADB", "C:/API/WIN31.txt", "C:/API/WIN31.adb"},
        {"odd name.", "odd name.txt", "odd name.adb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        auto paths = converterPaths(c.argument);
        ASSERT_TRUE(paths);
        EXPECT_EQ(paths->text, c.text);
        EXPECT_EQ(paths->database, c.database);
    }
}

TEST(ConverterPaths, RefusesArgumentsThatNameNoFile) {
    for (const char* argument : {"", "/data/", "folder\\", ".adb", "/data/.adb"}) {
        SCOPED_TRACE(argument);
        EXPECT_FALSE(converterPaths(argument));
    }
}

}  // namespace
