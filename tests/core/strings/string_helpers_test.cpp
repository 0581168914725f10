/*
 * Pins down the string helpers: case-blind comparison, trimming, in-place edits on character
 * buffers, and copies on the heap. Most tests walk a table of inputs and expected results, and
 * where a helper has both a character pointer form and a string form, several tests put the same
 * cases through both. The helpers work on plain bytes with ASCII rules, so bytes from 0x80 up are
 * neither folded nor trimmed as white space.
 */
#include "core/string_helpers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

// Reduces a result to -1, 0 or 1, since many comparisons promise only a direction: 7 gives 1 - 0 =
// 1 and -7 gives 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

struct CompareCase {
    const char* a;
    const char* b;
    int expected;  // the sign, or the exact value where it matters
    bool exact;
};

// Two results are exact by rule: a string that is a prefix of the other yields -1 or 1, and
// strings equal after folding yield their first raw difference. "aB" against "Ab" thus gives 'a' -
// 'A' = 32, although the second letters differ the other way.
TEST(CompareNoCase, OrdersCaseBlindThenUpperCaseFirst) {
    const CompareCase cases[] = {
        {"abc", "ABD", -1, false},
        {"ABC", "abc", -1, false},
        {"abc", "ABC", 1, false},
        {"ab", "abc", -1, true},
        {"abc", "ab", 1, true},
        {"same", "same", 0, true},
        {"", "", 0, true},
        {"", "a", -1, true},
        // The first raw difference decides between case-only differences.
        {"aB", "Ab", 'a' - 'A', true},
        {"CreateWindow", "createwindow", 'C' - 'c', true},
        // Bytes are signed: 0x80 and above order before ASCII.
        {"\x80", "a", -1, false},
        {"a", "\xff", 1, false},
        // Only A-Z fold, so '_' (between the two cases) sorts before any letter.
        {"_", "Z", '_' - 'z', true},
    };
    for (const CompareCase& c : cases) {
        const int got = CompareNoCase(c.a, c.b);
        if (c.exact)
            EXPECT_EQ(got, c.expected) << c.a << " vs " << c.b;
        else
            EXPECT_EQ(sign(got), c.expected) << c.a << " vs " << c.b;
        // The string_view form has to agree with the pointer form in direction only; its exact
        // value is left open.
        EXPECT_EQ(sign(CompareNoCase(std::string_view(c.a), std::string_view(c.b))), sign(got));
    }
}

// The fold is ASCII's whatever the locale says: a Latin-1 locale would make
// 0xC4 a capital with 0xE4 as its small letter, and names would then match
// differently on another user's machine.
TEST(FoldCase, OnlyAsciiLettersFoldAndTheLocaleChangesNothing) {
    const char* locales[] = {"C", "de_DE.ISO-8859-1", "de_DE", "C.UTF-8"};
    for (const char* name : locales) {
        // setlocale returns null and changes nothing when the machine lacks that locale, so the
        // name is skipped instead of testing the previous locale again.
        if (!std::setlocale(LC_CTYPE, name)) continue;
        // The characters @ [ ` { sit directly before and after A-Z and a-z in ASCII, so a fold
        // whose range is off by one would change one of them.
        EXPECT_EQ(FoldedCase("GetDC_Ab@[`{"), "getdc_ab@[`{") << name;
        EXPECT_EQ(FoldCase('\xC4'), '\xC4') << name;
        EXPECT_TRUE(EqualNoCase("ShowWindow", "SHOWWINDOW")) << name;
        EXPECT_FALSE(EqualNoCase("\xC4rger", "\xE4rger")) << name;
        EXPECT_FALSE(EqualNoCase("abc", "abcd")) << name;
        EXPECT_TRUE(EqualNoCase("", "")) << name;
    }
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_CTYPE, "C");
}

TEST(Trimmed, TakesTheGivenCharactersOffBothEnds) {
    struct Case {
        const char* text;
        const char* blanks;  // null: ASCII white space
        const char* expected;
    };
    // "\xA0" and "a" are separate literals because a hex escape would take the a as a further
    // digit. With " " as the set, tabs stay and also shield the spaces behind them.
    const Case cases[] = {
        {"  a b \t\r\n", nullptr, "a b"}, {"\f\va\v", nullptr, "a"}, {" \t ", nullptr, ""}, {"", nullptr, ""},
        {"\t a \t", " ", "\t a \t"},     {"  a\t ", " ", "a\t"},   {"\xA0" "a" "\xA0", nullptr, "\xA0" "a" "\xA0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.blanks ? Trimmed(c.text, c.blanks) : Trimmed(c.text), c.expected) << c.text;
}

// The prefix comes first and the text second. The match respects case, an empty prefix fits
// everything, and a prefix longer than the text does not match.
TEST(StartsWith, ComparesUpToTheEndOfThePrefix) {
    struct Case {
        const char* prefix;
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"Create", "CreateWindow", true}, {"same", "same", true}, {"", "anything", true},
        {"", "", true},                   {"longer", "long", false}, {"create", "CreateWindow", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartsWith(c.prefix, c.text), c.expected) << c.prefix << " / " << c.text;
        EXPECT_EQ(StartsWith(std::string(c.prefix), std::string(c.text)), c.expected);
    }
}

TEST(InPlaceHelpers, ChangeTheStringAsDescribed) {
    struct Case {
        const char* name;
        // One pointer type lets helpers of different shapes share the table; RemoveChar needs a
        // second argument, so a lambda without captures supplies the comma.
        void (*apply)(char*);
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"TrimSpaces", TrimSpaces, "   ", ""},
        {"TrimSpaces", TrimSpaces, "  a b  ", "a b"},
        {"TrimSpaces", TrimSpaces, "\tkeeps tabs\t", "\tkeeps tabs\t"},
        {"UpperCase", UpperCase, "Mixed_ab\xe9z", "MIXED_AB\xe9Z"},
        {"RemoveChar", [](char* s) { RemoveChar(s, ','); }, ",a,,b,", "ab"},
        {"RemoveChar", [](char* s) { RemoveChar(s, ','); }, "", ""},
    };
    for (const Case& c : cases) {
        // The helpers write into their argument, and string literals must not be modified, so each
        // input is first copied into a buffer. New inputs have to fit in 64 bytes with their
        // terminator.
        char buffer[64];
        std::strcpy(buffer, c.input);
        c.apply(buffer);
        EXPECT_STREQ(buffer, c.expected) << c.name << " of '" << c.input << "'";
    }
    std::string s = "  both  ";
    TrimSpaces(s);
    EXPECT_EQ(s, "both");
    s = "   ";
    TrimSpaces(s);
    EXPECT_EQ(s, "");
    s = "win31.adb";
    UpperCase(s);
    EXPECT_EQ(s, "WIN31.ADB");
    s = "a,b,";
    RemoveChar(s, ',');
    EXPECT_EQ(s, "ab");
}

TEST(IsBlank, OnlySpacesTabsAndLineEndsAreBlank) {
    EXPECT_TRUE(IsBlank(""));
    // The cast picks the pointer overload; a null pointer counts as blank.
    EXPECT_TRUE(IsBlank(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_FALSE(IsBlank("  x "));
    // A vertical tab is not blank here, although Trimmed removes it by default: the two helpers
    // use different sets.
    EXPECT_FALSE(IsBlank("\v"));
    EXPECT_TRUE(IsBlank(std::string("\n\n")));
}

TEST(SplitAtChar, LeavesThePiecesInPlace) {
    // An array, because each separator is overwritten with a terminator. The = signs at 1 and 3
    // end the first two pieces, leaving pieces at offsets 0, 2 and 4.
    char text[] = "a=b=c";
    char* first = SplitAtChar(text, '=');
    EXPECT_EQ(first, text);
    EXPECT_STREQ(text, "a");
    EXPECT_STREQ(text + 2, "b");
    EXPECT_STREQ(text + 4, "c");
}

TEST(Copies, ChainAndPrependWithinTheBuffer) {
    char buffer[32];
    // CopyEnd returns the address of the terminator, so the next copy continues there without
    // measuring the string: 6 + 6 characters end at buffer + 12.
    char* end = CopyEnd(buffer, "Create");
    end = CopyEnd(end, "Window");
    EXPECT_STREQ(buffer, "CreateWindow");
    EXPECT_EQ(end, buffer + 12);

    end = CopyUntil(buffer, "key=value", '=');
    EXPECT_STREQ(buffer, "key");
    EXPECT_EQ(end, buffer + 3);
    CopyUntil(buffer, "no separator", '=');
    EXPECT_STREQ(buffer, "no separator");

    std::strcpy(buffer, "Create");
    // The text moves up within its own buffer to make room, so the buffer must hold both parts and
    // the terminator, here 6 + 6 + 1 = 13 bytes.
    EXPECT_EQ(Prepend("CWnd::", buffer), buffer);
    EXPECT_STREQ(buffer, "CWnd::Create");
}

TEST(HeapStrings, AreOwnedCopies) {
    // Null is treated differently by the helpers: DupString hands it back as null, while DupChars
    // and ConcatNew take it as an empty string.
    EXPECT_EQ(DupString(nullptr), nullptr);
    const char original[] = "text";
    HeapString copy = DupString(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), original);
    EXPECT_STREQ(copy.get(), "text");

    EXPECT_STREQ(DupChars("abcdef", 3).get(), "abc");
    EXPECT_STREQ(DupChars(nullptr, 4).get(), "");
    EXPECT_STREQ(DupChars("abc", 0).get(), "");

    EXPECT_STREQ(ConcatNew("Create", "Window").get(), "CreateWindow");
    EXPECT_STREQ(ConcatNew(nullptr, "b").get(), "b");
}

}  // namespace
