// The checks of edited description fields, the text a target may receive,
// and the paste keys by window class.
#include "call_transmission.h"
#include "description_edits.h"
#include "paste_key_table.h"

#include "core/message_catalog.h"
#include "core/path_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Each text goes through normaliseIncludeList, which gives either the rewritten list or no value.
// An empty or all-blank list is taken and gives an empty string, which is a different result from
// a refusal. Blanks are trimmed inside the delimiters and one is put between items: the fourth
// case has none between its two items and gets one, while the upper case of .HPP is kept.
TEST(IncludeList, ItemsAreTrimmedJoinedByOneBlankOrRefused) {
    struct Case {
        const char* text;
        const char* expected;  // null: refused
    };
    const Case cases[] = {
        {"<windows.h>   <commdlg.h>", "<windows.h> <commdlg.h>"},
        {"  <a.h>  <b.h>  ", "<a.h> <b.h>"},
        {"< a.h >", "<a.h>"},
        {"\" sys/x.HPP \"<y.hxx>", "\"sys/x.HPP\" <y.hxx>"},
        {"", ""},
        {"   ", ""},
        {"stdio.h", nullptr},
        {"<readme.txt>", nullptr},
        {"<a b.h>", nullptr},
        {"<>", nullptr},
        {"< >", nullptr},
        {"<a.h", nullptr},
        {"<a.h> junk", nullptr},
        {"<a.h\">", nullptr},
        {"<noext>", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> got = normaliseIncludeList(c.text);
        if (c.expected) {
            EXPECT_EQ(got.value_or("(refused)"), c.expected) << c.text;
        } else {
            // This tests whether a value is present, so an accepted but empty list would fail here
            // too.
            EXPECT_FALSE(got) << c.text << " gave " << got.value_or("");
        }
    }
}

// DADWIN 2 tells the rule the list is refused by: its own example passes,
// and the separators it names are the ones that are taken.
TEST(IncludeList, TheRefusalMessageTellsTheRuleItsExampleFollows) {
    MessageCatalog catalog(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat");
    std::string text;
    ASSERT_NE(catalog.fetchText("DADWIN", 2, text), 'X');
    const std::size_t example = text.find("for example: ");
    ASSERT_NE(example, std::string::npos) << text;
    // 13 is the length of "for example: ", so the copy starts at the first character of the
    // example.
    std::string written = text.substr(example + 13);
    // The example has to end its line, since other words after it would be read as part of the
    // list. Without a line break the whole rest is kept.
    written = written.substr(0, written.find_first_of("\r\n"));
    // Comparing the result with its own input also requires the example to be in normal form
    // already, with single blanks and nothing to trim.
    EXPECT_EQ(normaliseIncludeList(written).value_or("(refused)"), written);
    EXPECT_EQ(text.find("comma"), std::string::npos) << "commas are refused: " << text;
    EXPECT_FALSE(normaliseIncludeList("<a.h>, <b.h>"));
}

TEST(DescriptionEdits, PrefixesNamesAndFieldTexts) {
    // "::" may stand alone or close each name of a chain, but may not come before the first name:
    // "a::b_2::" passes and "::CWnd::" does not.
    for (const char* good : {"::", "CWnd::", "a::b_2::", "_x::"}) EXPECT_TRUE(isValidPrefix(good)) << good;
    for (const char* bad : {"", ":", "CWnd:", "::CWnd::", "CWnd", "2a::", "a ::", "a::b", "a::::"})
        EXPECT_FALSE(isValidPrefix(bad)) << bad;
    // A tilde counts only as the first character with a name behind it, so "~CWnd" passes while
    // "~", "~~a" and "a~" fail.
    for (const char* good : {"f", "~CWnd", "_x9", "GetDC"}) EXPECT_TRUE(isValidFunctionName(good)) << good;
    for (const char* bad : {"", "~", "9f", "a b", "a::b", "~~a", "a@b", "a~"})
        EXPECT_FALSE(isValidFunctionName(bad)) << bad;

    struct Case {
        const char* text;
        bool isType;
        FieldRefusal expected;
    };
    // The same text with '@' is taken as a description and refused as a type. In a description
    // only "[@" with nothing between is refused, so "[ @ ]" passes.
    const Case cases[] = {
        {"plain text @ here", false, FieldRefusal::None},
        {"plain text @ here", true, FieldRefusal::AtSign},
        {"a [@Arg] b", false, FieldRefusal::TagOpening},
        {"one\ntwo", false, FieldRefusal::LineBreak},
        {"one\rtwo", true, FieldRefusal::LineBreak},
        {"[ @ ]", false, FieldRefusal::None},
        {"int", true, FieldRefusal::None},
    };
    for (const Case& c : cases) EXPECT_EQ(refuseFieldText(c.text, c.isType), c.expected) << c.text;
}

TEST(CallTransmissionText, ControlCharactersNeverReachTheTarget) {
    struct Case {
        const char* call;
        bool terminal;
        const char* expected;
    };
    // For an ordinary window a CR LF pair becomes one CR, and so does a lone LF. For a terminal
    // each of the two becomes a blank, so "a\r\nb\n" gives two blanks after a and one after b. The
    // literals are split after \x16 and \x7f because a hex escape would otherwise swallow the
    // following c or d as a digit.
    const Case cases[] = {
        {"f(a, b);", false, "f(a, b);"},
        {"a\r\nb", false, "a\rb"},
        {"a\nb", false, "a\rb"},
        {"a\r\nb\n", true, "a  b "},
        {"a\tb\x16" "c\x1b\x7f" "d", false, "abcd"},
        {"\x03\x04", true, ""},
        {"caf\xe9", false, "caf\xe9"},
    };
    for (const Case& c : cases) EXPECT_EQ(textForTarget(c.call, c.terminal), c.expected) << c.call;
}

TEST(PasteKeys, TheSettingsComeFirstThenTheShippedTableThenCtrlV) {
    using K = PasteKey::Keys;
    struct Case {
        const char* value;
        bool ok;
        PasteKey key;
    };
    const Case values[] = {
        {"ctrl+v", true, {K::CtrlV, false}},
        {"Ctrl+Shift+V,terminal", true, {K::CtrlShiftV, true}},
        {"shift+insert", true, {K::ShiftInsert, false}},
        {"type , terminal", true, {K::Type, true}},
        {"ctrl+x", false, {}},
        {"ctrl+v,shell", false, {}},
        {"", false, {}},
    };
    for (const Case& c : values) {
        // The starting value matches none of the expected keys, so a parse that reports success
        // without writing the key is caught.
        PasteKey key{K::ShiftInsert, true};
        EXPECT_EQ(parsePasteKey(c.value, key), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(key, c.key) << c.value;
        }
    }

    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("pastekeys-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string settings = (folder / "quilldex.ini").string();
    // The unnamed stream is destroyed at the end of this statement, so the file is written and
    // closed before the table is given its path.
    std::ofstream(settings) << "[pastekeys]\nkonsole=shift+insert\nmyeditor=ctrl+shift+v\nbroken=paste\n";
    const std::string shipped = programPath("pastekeys.ini");
    ASSERT_TRUE(std::filesystem::exists(shipped)) << "the shipped table lies beside the programs";
    PasteKeyTable table(settings, shipped);
    struct ClassCase {
        const char* windowClass;
        PasteKey key;
    };
    // "MyEditor" finds the entry written as myeditor, so case does not matter. XTerm and
    // Gnome-terminal are not in the settings written above, so their keys come from the shipped
    // table.
    const ClassCase classes[] = {
        {"XTerm", {K::Type, true}},
        {"Gnome-terminal", {K::CtrlShiftV, true}},
        {"konsole", {K::ShiftInsert, false}},  // the user's own entry
        {"MyEditor", {K::CtrlShiftV, false}},
        {"broken", {K::CtrlV, false}},          // an unknown value: as every other class
        {"Mousepad", {K::CtrlV, false}},
        {"a=b", {K::CtrlV, false}},
        {"", {K::CtrlV, false}},
    };
    for (const ClassCase& c : classes) EXPECT_EQ(table.forClass(c.windowClass), c.key) << c.windowClass;
    std::filesystem::remove_all(folder);
}

}  // namespace
