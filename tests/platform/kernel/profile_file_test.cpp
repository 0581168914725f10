/*
 * Parses settings text held in memory, looks values up, edits it and compares the resulting text
 * as a whole. Section and key names match without regard to case, repeated sections are read as
 * one, and the first of two equal keys wins. Edits find their line by the same matching, and their
 * result says whether the text changed.
 */
#include "platform/kernel/profile_file.h"

#include <gtest/gtest.h>

using platform::ProfileFile;

namespace {

// The text mixes both kinds of line end and holds a comment, a line that is no entry, a quoted
// value and a second [MAIN] whose title must lose to the first. Four backslashes in the source are
// two in the text, and the parser keeps both.
const char* const kFixture =
    "; settings of the tools\r\n"
    "[Main]\r\n"
    "  Title = Notepad|Write  \r\n"
    "adb=\"C:\\\\db\\\\win31.adb\"\r\n"
    "broken line without equals\r\n"
    "\r\n"
    "[colors]\n"
    "color1=RGB(0,0,0)\n"
    "[MAIN]\n"
    "fkey=F9,ALT\n"
    "title=second, shadowed\n";

TEST(ProfileFile, LooksUpIgnoringCaseAndBlanksAcrossRepeatedSections) {
    ProfileFile file = ProfileFile::parse(kFixture);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;  // nullptr: absent
    } cases[] = {
        {"main", "title", "Notepad|Write"},
        {" MAIN ", "TITLE", "Notepad|Write"},
        {"Main", "adb", "C:\\\\db\\\\win31.adb"},  // one pair of quotes dropped
        {"main", "fkey", "F9,ALT"},                  // from the second [MAIN]
        {"Colors", "Color1", "RGB(0,0,0)"},
        {"main", "broken line without equals", nullptr},
        {"colors", "title", nullptr},
        {"nowhere", "title", nullptr},
    };
    for (const Case& c : cases) {
        auto got = file.value(c.section, c.key);
        if (c.expected) {
            ASSERT_TRUE(got.has_value()) << c.section << "/" << c.key;
            EXPECT_EQ(*got, c.expected) << c.section << "/" << c.key;
        } else {
            EXPECT_FALSE(got.has_value()) << c.section << "/" << c.key;
        }
    }
}

TEST(ProfileFile, ListsKeysAndSectionsOnceInFileOrder) {
    ProfileFile file = ProfileFile::parse(kFixture);
    // Title is listed once, spelled as it first appears, though the second [MAIN] repeats it. The
    // line without an equals sign is not a key.
    EXPECT_EQ(file.keys("main"), (std::vector<std::string>{"Title", "adb", "fkey"}));
    EXPECT_EQ(file.sections(), (std::vector<std::string>{"Main", "colors"}));
    EXPECT_TRUE(file.keys("none").empty());
}

TEST(ProfileFile, EditsChangeOnlyTheirLine) {
    ProfileFile file = ProfileFile::parse("; head\n[a]\nx=1\n\n; about b\n[b]\ny=2\n");
    EXPECT_TRUE(file.set("A", "X", "10"));
    EXPECT_FALSE(file.set("a", "x", "10"));  // already so
    EXPECT_TRUE(file.set("a", "new", "n"));
    EXPECT_TRUE(file.set("c", "z", "3"));
    // The new key goes after the section's last entry and before the blank line that follows it.
    // The new section goes to the end with a blank line ahead of it, and x keeps its own spelling
    // although it was set as X.
    EXPECT_EQ(file.text(), "; head\n[a]\nx=10\nnew=n\n\n; about b\n[b]\ny=2\n\n[c]\nz=3\n");
    EXPECT_TRUE(file.removeKey("B", "Y"));
    EXPECT_FALSE(file.removeKey("b", "y"));
    EXPECT_TRUE(file.removeSection("A"));
    // A section reaches to the next header, so the blank line and the comment above [b] leave
    // together with [a]. The header [b] stays although its only key is gone.
    EXPECT_EQ(file.text(), "; head\n[b]\n\n[c]\nz=3\n");
}

TEST(ProfileFile, RemovingASectionRemovesEveryCopy) {
    // The copies differ in case and stand apart, and the section between them must survive.
    ProfileFile file = ProfileFile::parse("[s]\na=1\n[t]\nb=2\n[S]\nc=3\n");
    EXPECT_TRUE(file.removeSection("s"));
    EXPECT_EQ(file.text(), "[t]\nb=2\n");
}

}  // namespace
