// Reading, writing and editing description records.
#include "core/function_description.h"
#include "core/message_catalog.h"

#include "platform/user/message_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

struct Arg {
    std::string type, name, description;
    // Defaults to empty so that a row can stop after the three strings. Index 0 of a record is its
    // return entry, whose name stays empty; the parameters follow from index 1.
    std::vector<Alternative> alternatives = {};
};

// Rows fill these members by position, so a new string has to go in at the same place in the
// struct and in each row. Put one place off, neighbouring strings would still compile and be
// compared with the wrong getter.
struct ParseCase {
    const char* what;
    std::string text;
    std::string key, prefix, name, qualified;
    std::string version, function, includes, notes, failTest;
    std::vector<Arg> args;
    // The exact text serialise() must give. Its tags come in the writer's fixed order and not in
    // the order of the input, and lines end in LF.
    std::string written;
    // Each pair is the tag's name and its line counted from 1: {"arg", 2} for a bad tag on the
    // second line.
    std::vector<FunctionDescription::UnknownTag> unknown = {};
    // Whole lines held verbatim. An "[@Errors]" line is kept without counting as unknown, which is
    // why this list can be longer than the one above.
    std::vector<std::string> kept = {};
};

// The assertions in here return from this helper alone, so after a wrong count the calling test
// goes on with its next check. The count includes the return entry.
void expectArgs(const FunctionDescription& d, const std::vector<Arg>& args) {
    ASSERT_EQ(d.argumentCount(), static_cast<int>(args.size()));
    for (int i = 0; i < d.argumentCount(); ++i) {
        const ArgumentEntry* a = d.argument(i);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->type(), args[i].type) << "entry " << i;
        EXPECT_EQ(a->name(), args[i].name) << "entry " << i;
        EXPECT_EQ(a->description(), args[i].description) << "entry " << i;
        EXPECT_EQ(a->alternatives(), args[i].alternatives) << "entry " << i;
    }
    // One past the last entry must give null, so the count is also the first index that has no
    // entry.
    EXPECT_EQ(d.argument(d.argumentCount()), nullptr);
}

// Function stands before Version and the last line has no LF; the written form swaps the two and
// adds the LF. It must stay above the table, which copies it during static initialisation in order
// of definition.
const std::string kJustColoring =
    "[@Key]justcoloring\n[@Function]does nothing\n[@Version]Ver0.0\n[@Includes]<example.h>\n"
    "[@Arg]int@@the result\n[@Arg]int@dummy@dummy argument";

const ParseCase kParseCases[] = {
    {"the sample record", kJustColoring, "justcoloring", "::", "justcoloring", "justcoloring", "Ver0.0",
     "does nothing", "<example.h>", "", "",
     {{"int", "", "the result"}, {"int", "dummy", "dummy argument"}},
     "[@Key]justcoloring\n[@Version]Ver0.0\n[@Function]does nothing\n[@Includes]<example.h>\n"
     "[@Arg]int@@the result\n[@Arg]int@dummy@dummy argument\n"},
    {"a key alone gets a void return entry", "[@Key]Foo", "Foo", "::", "Foo", "Foo", "", "", "", "", "",
     {{"void", "", ""}}, "[@Key]Foo\n[@Arg]void@@\n"},
    {"a class member", "[@Key]CWnd::Create\n", "CWnd::Create", "CWnd::", "Create", "CWnd::Create", "", "", "",
     "", "", {{"void", "", ""}}, "[@Key]CWnd::Create\n[@Arg]void@@\n"},
    {"a leading qualifier", "[@Key]::Foo\n", "::Foo", "::", "Foo", "Foo", "", "", "", "", "", {{"void", "", ""}},
     "[@Key]::Foo\n[@Arg]void@@\n"},
    {"a single colon", "[@Key]A:B\n", "A:B", "A:", "B", "A:B", "", "", "", "", "", {{"void", "", ""}},
     "[@Key]A:B\n[@Arg]void@@\n"},
    {"the later of two versions wins", "[@Key]F\n[@Version]3.0\n[@Version]3.1\n", "F", "::", "F", "F", "3.1", "", "",
     "", "", {{"void", "", ""}}, "[@Key]F\n[@Version]3.1\n[@Arg]void@@\n"},
    {"a line without a tag carries nothing", "[@Key]F\n[@Notes]first\nsecond\n", "F", "::", "F", "F", "", "", "",
     "first", "", {{"void", "", ""}}, "[@Key]F\n[@Notes]first\n[@Arg]void@@\n"},
    {"alternatives of one argument, blanks collapsed on writing",
     "[@Key]F\n[@Arg]int@@r\n[@Arg]UINT@fl@flags\n[@Or]MB_OK  plain box\n[@Xor]MB_YESNO\tyes or no\n", "F", "::",
     "F", "F", "", "", "", "", "",
     {{"int", "", "r"}, {"UINT", "fl", "flags", {{"MB_OK", "plain box", false}, {"MB_YESNO", "yes or no", true}}}},
     "[@Key]F\n[@Arg]int@@r\n[@Arg]UINT@fl@flags\n[@Or]MB_OK plain box\n[@Xor]MB_YESNO yes or no\n"},
    {"alternatives after an untagged line still belong to the argument",
     "[@Key]F\n[@Arg]int@x@d\nloose words\n[@Or]1 one\n", "F", "::", "F", "F", "", "", "", "", "",
     {{"int", "x", "d", {{"1", "one", false}}}}, "[@Key]F\n[@Arg]int@x@d\n[@Or]1 one\n"},
    {"errors lines are kept as written", "[@Key]F\n[@Errors]old text\n[@Arg]int@@r\n", "F", "::", "F", "F", "",
     "", "", "", "", {{"int", "", "r"}}, "[@Key]F\n[@Errors]old text\n[@Arg]int@@r\n", {}, {"[@Errors]old text"}},
    {"a blank field is held but not written", "[@Key]F\n[@Notes]   \n[@Failtest]x==0\n", "F", "::", "F", "F", "",
     "", "", "   ", "x==0", {{"void", "", ""}}, "[@Key]F\n[@Failtest]x==0\n[@Arg]void@@\n"},
    {"CR LF lines: alternative descriptions keep their CR",
     "[@Key]F\r\n[@Version]1.0\r\n[@Arg]int@n@d\r\n[@Or]a b\r\n[@Xor]c d\r\n", "F", "::", "F", "F", "1.0", "", "",
     "", "", {{"int", "n", "d", {{"a", "b\r", false}, {"c", "d\r", true}}}},
     "[@Key]F\n[@Version]1.0\n[@Arg]int@n@d\n[@Or]a b\r\n[@Xor]c d\r\n"},
    {"a lower-case tag is reported, kept and written back",
     "[@Key]F\n[@arg]int@@r\n[@Arg]int@@r\n", "F", "::", "F", "F", "", "", "", "", "", {{"int", "", "r"}},
     "[@Key]F\n[@arg]int@@r\n[@Arg]int@@r\n", {{"arg", 2}}, {"[@arg]int@@r"}},
    {"an argument line with fewer than two separators",
     "[@Key]F\n[@Arg]int\n[@Arg]char*@s\n", "F", "::", "F", "F", "", "", "", "", "",
     {{"int", "", ""}, {"char*", "s", ""}}, "[@Key]F\n[@Arg]int@@\n[@Arg]char*@s@\n"},
    {"an argument description may hold '@' and what looks like a tag",
     "[@Key]F\n[@Arg]int@n@mail a@b [@Version]x\n", "F", "::", "F", "F", "", "", "", "", "",
     {{"int", "n", "mail a@b [@Version]x"}}, "[@Key]F\n[@Arg]int@n@mail a@b [@Version]x\n"},
    {"an alternative without a blank, the last without its LF",
     "[@Key]F\n[@Arg]int@n@d\n[@Or]NULL\n[@Xor]1 one", "F", "::", "F", "F", "", "", "", "", "",
     {{"int", "n", "d", {{"NULL", "", false}, {"1", "one", true}}}},
     "[@Key]F\n[@Arg]int@n@d\n[@Or]NULL \n[@Xor]1 one\n"},
    {"no key gives an empty key", "[@Function]f\n", "", "::", "", "", "", "f", "", "", "", {{"void", "", ""}},
     "[@Key]\n[@Function]f\n[@Arg]void@@\n"},
    {"a tag inside a value ends it", "[@Key]F\n[@Notes]see [@Version]3.1\n", "F", "::", "F", "F", "3.1", "", "",
     "see ", "", {{"void", "", ""}}, "[@Key]F\n[@Version]3.1\n[@Notes]see \n[@Arg]void@@\n"},
    {"an alternative away from its argument is an unknown tag, written before the arguments",
     "[@Key]F\n[@Arg]int@@r\n[@Function]f\n[@Or]1 one\n", "F", "::", "F", "F", "", "f", "", "", "",
     {{"int", "", "r"}}, "[@Key]F\n[@Function]f\n[@Or]1 one\n[@Arg]int@@r\n", {{"Or", 4}}, {"[@Or]1 one"}},
    {"an opening without a tag name", "[@Key]F\n[@ odd\n", "F", "::", "F", "F", "", "", "", "", "",
     {{"void", "", ""}}, "[@Key]F\n[@ odd\n[@Arg]void@@\n", {{" odd", 2}}, {"[@ odd"}},
    {"a CR alone ends a line for values and line numbers", "[@Key]F\r[@Notes]n\r[@Bad]x", "F", "::", "F", "F", "",
     "", "", "n", "", {{"void", "", ""}}, "[@Key]F\n[@Notes]n\n[@Bad]x\n[@Arg]void@@\n", {{"Bad", 3}},
     {"[@Bad]x"}},
    {"nothing after a NUL belongs to the record", std::string("[@Key]F\n\0[@Notes]x\n", 19), "F", "::", "F", "F",
     "", "", "", "", "", {{"void", "", ""}}, "[@Key]F\n[@Arg]void@@\n"},
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, FieldsAndWrittenText) {
    const ParseCase& c = GetParam();
    FunctionDescription d(c.text);
    EXPECT_EQ(d.key(), c.key);
    EXPECT_EQ(d.prefix(), c.prefix);
    EXPECT_EQ(d.name(), c.name);
    EXPECT_EQ(d.qualifiedName(), c.qualified);
    EXPECT_EQ(d.version(), c.version);
    EXPECT_EQ(d.function(), c.function);
    EXPECT_EQ(d.includes(), c.includes);
    EXPECT_EQ(d.notes(), c.notes);
    EXPECT_EQ(d.failTest(), c.failTest);
    // No row uses the Example or See Also tags, so both must be empty throughout; a separate test
    // below covers them.
    EXPECT_EQ(d.example(), "");
    EXPECT_EQ(d.seeAlso(), "");
    expectArgs(d, c.args);
    EXPECT_EQ(d.parseStatus().unknownTags, c.unknown);
    // Only unknown tags make the status fail. Kept errors lines and argument lines with too few
    // separators leave it ok.
    EXPECT_EQ(d.parseStatus().ok(), c.unknown.empty());
    EXPECT_EQ(d.keptLines(), c.kept);
    EXPECT_EQ(d.serialise(), c.written);

    // Reads the written text back, which must store the same and write the same again. The row
    // with three blanks as notes loses them on writing and still has to compare equal, so
    // storesSameAs cannot be a plain comparison of the getters.
    FunctionDescription again(d.serialise());
    EXPECT_TRUE(again.storesSameAs(d));
    EXPECT_EQ(again.serialise(), c.written);
}

// Without this line the parameterised test has no rows to run. The generated names end in the
// row's index, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Records, ParseTest, ::testing::ValuesIn(kParseCases));

TEST(Parse, SeeAlsoAndExampleAreReadAndWrittenInOrder) {
    // The tags are shuffled on purpose: the expected text shows that the writer imposes its own
    // order, with the key first and the arguments last.
    FunctionDescription d("[@Example]e\n[@See Also]s\n[@Key]K\n[@Includes]i\n[@Notes]n\n[@Failtest]t\n");
    EXPECT_EQ(d.example(), "e");
    EXPECT_EQ(d.seeAlso(), "s");
    EXPECT_TRUE(d.parseStatus().hasKey);
    EXPECT_EQ(d.serialise(),
              "[@Key]K\n[@Failtest]t\n[@See Also]s\n[@Notes]n\n[@Includes]i\n[@Example]e\n[@Arg]void@@\n");
}

// Why a call from the record does not build is an "[@Errors]" line, which
// every reader accepts; setting it again replaces it, "" removes it, and it
// stays one line that opens no tag.
TEST(Parse, TheErrorsLineSaysWhyACallDoesNotBuild) {
    // Of two errors lines the later one is what errors() gives, yet both are held; the next set
    // has to drop both and leave one line.
    FunctionDescription d("[@Key]K\n[@Errors]old\n[@Errors]older\n[@Arg]int@@\n");
    EXPECT_TRUE(d.parseStatus().ok());
    EXPECT_EQ(d.errors(), "older");
    d.setErrors("not in glibc");
    EXPECT_EQ(d.serialise(), "[@Key]K\n[@Errors]not in glibc\n[@Arg]int@@\n");
    // The LF becomes a blank and "[@" is split into "[ @". Left as they were, the rest of the text
    // would be read as a second line and a second key.
    d.setErrors("two\nlines [@Key]x");
    EXPECT_EQ(d.errors(), "two lines [ @Key]x");
    EXPECT_EQ(FunctionDescription(d.serialise()).errors(), "two lines [ @Key]x");
    d.setErrors("");
    EXPECT_EQ(d.serialise(), "[@Key]K\n[@Arg]int@@\n");
    EXPECT_EQ(d.errors(), "");
}

TEST(Parse, ArgumentsBeyondTheTableAreIgnored) {
    std::string text = "[@Key]F\n";
    // 85 lines meet a table of 79, so p0 to p78 fit, p0 taking the return entry, and the last 6
    // are counted as ignored.
    for (int i = 0; i < 85; ++i) text += "[@Arg]int@p" + std::to_string(i) + "@d\n[@Or]v w\n";
    FunctionDescription d(text);
    EXPECT_EQ(d.argumentCount(), FunctionDescription::kMaxArguments);
    EXPECT_EQ(d.argument(78)->name(), "p78");
    // The alternatives of the ignored arguments must vanish with them. If they were attached to
    // the last entry that fitted, this count would be 7 and not 1.
    EXPECT_EQ(d.argument(78)->alternativeCount(), 1);
    EXPECT_EQ(d.parseStatus().ignoredArguments, 6);
    EXPECT_TRUE(d.parseStatus().ok());
    EXPECT_TRUE(d.parseStatus().hasKey);
}

// key() gives "" both for a missing tag and for a tag with nothing after it, so hasKey is what
// tells a missing tag.
TEST(Parse, KeyIsAbsentWhenNoTagNamesIt) {
    FunctionDescription d("[@Arg]int@@r\n");
    EXPECT_FALSE(d.parseStatus().hasKey);
    EXPECT_EQ(d.key(), "");
}

// --- setters -----------------------------------------------------------------

struct KeyCase {
    const char* what;
    std::string key;
    int op;  // 0: setArgumentName(0, text), 1: setPrefix(text)
    std::string text;
    // What the four getters must give after the setter has run. The qualified name leaves out a
    // bare leading "::", so the key "::Bar" has the qualified name "Bar".
    std::string key2, prefix2, name2, qualified2;
};

// A plain function and one with a leading "::" both report the prefix "::". Renaming therefore
// turns "::Foo" into "Bar" without the qualifier, while setting the prefix "::" outright puts it
// into the key as "::Bar".
const KeyCase kKeyCases[] = {
    {"rename a member", "CWnd::Foo", 0, "Bar", "CWnd::Bar", "CWnd::", "Bar", "CWnd::Bar"},
    {"rename a plain function", "Foo", 0, "Bar", "Bar", "::", "Bar", "Bar"},
    {"rename keeps a leading qualifier out", "::Foo", 0, "Bar", "Bar", "::", "Bar", "Bar"},
    {"a prefix of \"::\" goes into the key", "Bar", 1, "::", "::Bar", "::", "Bar", "Bar"},
    {"a class prefix", "Bar", 1, "CWnd::", "CWnd::Bar", "CWnd::", "Bar", "CWnd::Bar"},
    {"a nested prefix replaces the old one", "A::Bar", 1, "N::C::", "N::C::Bar", "N::C::", "Bar", "N::C::Bar"},
};

class KeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, KeyFollowsNameAndPrefix) {
    const KeyCase& c = GetParam();
    FunctionDescription d("[@Key]" + c.key + "\n");
    // Entry 0 is the return entry and has no name of its own, so naming it renames the function
    // and rebuilds the key.
    if (c.op == 0) d.setArgumentName(0, c.text);
    else d.setPrefix(c.text);
    EXPECT_EQ(d.key(), c.key2);
    EXPECT_EQ(d.prefix(), c.prefix2);
    EXPECT_EQ(d.name(), c.name2);
    EXPECT_EQ(d.qualifiedName(), c.qualified2);
    // The key written is the recomputed one, and reads back the same way.
    FunctionDescription again(d.serialise());
    EXPECT_EQ(again.key(), c.key2);
    EXPECT_EQ(again.name(), c.name2);
}

INSTANTIATE_TEST_SUITE_P(Setters, KeyTest, ::testing::ValuesIn(kKeyCases));

// A message box handler that records what was shown and answers as told.
class BoxRecorder {
public:
    explicit BoxRecorder(int answer = IDOK) {
        // The handler is shared by the whole process and holds this object's address, so a
        // recorder must not be copied or moved, and two should not be alive at once: the second
        // would take over the handler and, when destroyed, clear it.
        platform::setMessageBoxHandler([this, answer](HWND, const char* text, const char* caption, UINT type) {
            // A null text or caption is recorded as empty, since building a std::string from a
            // null pointer is undefined.
            shown.push_back({text ? text : "", caption ? caption : "", type});
            return answer;
        });
    }
    // Takes the handler away before the object it points to is gone; a later box would otherwise
    // write into a dead vector.
    ~BoxRecorder() { platform::setMessageBoxHandler(nullptr); }
    struct Box {
        std::string text, caption;
        UINT type;
    };
    std::vector<Box> shown;
};

TEST(Arguments, TableStopsAt79WithTheBox) {
    BoxRecorder boxes;
    std::string text = "[@Key]F\n";
    // 78 entries leave exactly one free place, so the first insertion below succeeds silently and
    // the second is refused with a box.
    for (int i = 0; i < 78; ++i) text += "[@Arg]int@p" + std::to_string(i) + "@\n";
    FunctionDescription d(text);
    ASSERT_EQ(d.argumentCount(), 78);
    // Inserting at the count itself appends, and the new entry starts with the type void.
    EXPECT_TRUE(d.insertArgument(d.argumentCount()));
    EXPECT_EQ(d.argumentCount(), 79);
    EXPECT_EQ(d.argument(78)->type(), "void");
    EXPECT_TRUE(boxes.shown.empty());

    EXPECT_FALSE(d.insertArgument(d.argumentCount()));
    EXPECT_EQ(d.argumentCount(), 79);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Too many arguments.");
    EXPECT_EQ(boxes.shown[0].caption, "ERROR");
    // The type also carries bits for buttons, so the mask picks out the icon before comparing.
    EXPECT_EQ(boxes.shown[0].type & MB_ICONMASK, MB_ICONHAND);
}

TEST(Arguments, InsertMovesLaterEntriesAndDeleteTakesOneOut) {
    FunctionDescription d("[@Key]F\n[@Arg]int@@r\n[@Arg]int@a@\n[@Arg]int@b@\n[@Or]1 one\n");
    // The new entry takes index 2 and the one named b moves to 3 together with its alternative,
    // which the list below checks.
    ASSERT_TRUE(d.insertArgument(2));
    expectArgs(d, {{"int", "", "r"}, {"int", "a", ""}, {"void", "", ""}, {"int", "b", "", {{"1", "one", false}}}});
    d.deleteArgument(1);
    expectArgs(d, {{"int", "", "r"}, {"void", "", ""}, {"int", "b", "", {{"1", "one", false}}}});
    d.deleteArgument(0);  // the return entry stays
    d.deleteArgument(7);  // out of range: nothing
    EXPECT_EQ(d.argumentCount(), 3);
    d.setArgumentName(1, "x");
    d.setArgumentName(9, "ignored");
    EXPECT_EQ(d.argument(1)->name(), "x");
    d.setReturnType("BOOL");
    d.setReturnDescription("nonzero on success");
    EXPECT_EQ(d.serialise(), "[@Key]F\n[@Arg]BOOL@@nonzero on success\n[@Arg]void@x@\n[@Arg]int@b@\n[@Or]1 one\n");
}

// A catalogue file of our own, so that the deferred message can be shown.
class CatalogFile {
public:
    CatalogFile() {
        // The process id keeps test processes running side by side apart. Two of these objects in
        // one process would share the path, and the first to be destroyed would remove the file of
        // the other.
        path_ = std::filesystem::temp_directory_path() / ("desc-msgs-" + std::to_string(::getpid()) + ".dat");
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the catalogue can read the complete file straight afterwards.
        std::ofstream(path_) << "@DESC\n0001E The version may hold letters, digits, '.' and ':' only.\n"
                                "0002E The table is full.\n";
    }
    ~CatalogFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

TEST(Fields, VersionAcceptsLettersDigitsDotAndColonOnly) {
    CatalogFile file;
    MessageCatalog catalog(file.path());
    FunctionDescription d("[@Key]F\n[@Version]Win3.0\n");
    struct Case {
        std::string text;
        bool accepted;
    };
    // Empty text is accepted and clears the version. Bytes above 0x7F do not count as letters, so
    // the text with \xe9 is refused.
    const Case cases[] = {{"3.1", true},   {"Win3.1:MM", true}, {"", true},  {"3 1", false},
                          {"3.1-", false}, {"\xe9t\xe9", false}, {"a_b", false}};
    for (const Case& c : cases) {
        // Each case edits a fresh copy, so a refused value must leave "Win3.0" whatever the cases
        // before it stored.
        FunctionDescription e = d;
        // Resets the deferred message; otherwise number 1 left by a refused case would still be
        // there when the next one is accepted.
        catalog.defer("", 0);
        EXPECT_EQ(e.setVersion(c.text, &catalog), c.accepted) << c.text;
        EXPECT_EQ(e.version(), c.accepted ? c.text : "Win3.0") << c.text;
        EXPECT_EQ(catalog.deferredNumber(), c.accepted ? 0 : 1) << c.text;
        if (!c.accepted) { EXPECT_EQ(catalog.deferredModule(), "DESC"); }
    }
}

TEST(Arguments, AFullTableIsToldFromTheCatalogue) {
    CatalogFile file;
    MessageCatalog catalog(file.path());
    BoxRecorder boxes;
    std::string text = "[@Key]F\n";
    for (int i = 0; i < FunctionDescription::kMaxArguments; ++i) text += "[@Arg]int@p@\n";
    FunctionDescription d(text);
    ASSERT_EQ(d.argumentCount(), FunctionDescription::kMaxArguments);
    // Position 1 is within the table, so only the full table can be the reason for the refusal.
    // With a catalogue given, the box shows its second message and not the built-in wording.
    EXPECT_FALSE(d.insertArgument(1, HWND(), &catalog));
    EXPECT_EQ(d.argumentCount(), FunctionDescription::kMaxArguments);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The table is full.");
}

TEST(Fields, SettersReplaceTheirField) {
    // Only Function has a value to replace; the other setters fill fields the record did not have,
    // and each then appears at its fixed place.
    FunctionDescription d("[@Key]F\n[@Function]old\n");
    d.setFunction("new");
    d.setIncludes("<a.h> <b.h>");
    d.setFailTest("!");
    d.setNotes("n");
    d.setExample("e");
    d.setSeeAlso("s");
    EXPECT_EQ(d.serialise(),
              "[@Key]F\n[@Function]new\n[@Failtest]!\n[@See Also]s\n[@Notes]n\n[@Includes]<a.h> <b.h>\n"
              "[@Example]e\n[@Arg]void@@\n");
}

TEST(Alternatives, EditAddsChangesAndRemoves) {
    FunctionDescription d("[@Key]F\n[@Arg]int@@\n[@Arg]int@n@\n[@Or]a first\n[@Or]b second\n[@Or]c third\n");
    // An existing value: only description and flag change.
    d.editAlternative(1, std::nullopt, "b", "changed", true);
    // A new value goes to the end.
    d.editAlternative(1, std::nullopt, "d", "fourth", false);
    // No new value: the old one goes, the order of the rest stays.
    d.editAlternative(1, "a", std::nullopt, "", false);
    // b keeps its place with the new text and flag, c is untouched, d came in at the end, and a
    // has left no gap.
    EXPECT_EQ(d.argument(1)->alternatives(),
              (std::vector<Alternative>{{"b", "changed", true}, {"c", "third", false}, {"d", "fourth", false}}));
    d.argument(1)->clearAlternatives();
    EXPECT_EQ(d.argument(1)->alternativeCount(), 0);
    EXPECT_EQ(d.argument(1)->alternative(0), nullptr);
}

TEST(AlternativesDeathTest, RemovingAValueThatIsNotThereIsAnInternalError) {
    FunctionDescription d("[@Key]F\n[@Arg]int@@\n[@Arg]int@n@\n[@Or]a first\n");
    // The statement runs in a child process, so the abort does not end the test program. The empty
    // pattern matches whatever is printed; only the abnormal exit is checked.
    EXPECT_DEATH(d.editAlternative(1, "zz", std::nullopt, "", false), "");
}

// --- round trip ----------------------------------------------------------------

// Builds record-like texts from pieces that sit on the edges of the grammar:
// separators, blanks, CR, brackets, lookalike tags.
std::string randomRecord(std::mt19937& rng) {
    // Repeated entries raise the odds: 3 of the 19 are "[@Arg]", so alternatives often have an
    // argument to belong to. The empty string gives lines without a tag.
    static const char* const kTags[] = {"[@Key]",      "[@Version]", "[@Function]", "[@Includes]", "[@Notes]",
                                        "[@See Also]", "[@Example]", "[@Failtest]", "[@Errors]",   "[@Arg]",
                                        "[@Arg]",      "[@Arg]",     "[@Xor]",      "[@Or]",       "[@Or]",
                                        "[@key]",      "[@",         "[@Nope]",     ""};
    static const char* const kBits[] = {"a",  "int", "@",  "@@", " ",    "\t", "  ", "\r",  "[",
                                        "]",  "[@",  ":",  "::", "Foo", "x y", "é", "\r\n", "[@Or]",
                                        "(", "*",  "[@Arg]", "3.1", "[@Xor]v d"};
    // Taking the table by reference keeps its array type, which std::size needs; by value it would
    // decay to a pointer and not compile.
    auto pick = [&](auto& table) { return table[std::uniform_int_distribution<std::size_t>(0, std::size(table) - 1)(rng)]; };
    std::string text;
    int lines = std::uniform_int_distribution<int>(0, 14)(rng);
    for (int l = 0; l < lines; ++l) {
        text += pick(kTags);
        int bits = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int b = 0; b < bits; ++b) text += pick(kBits);
        // About one line in ten gets no LF, so the next tag lands inside its value.
        if (std::uniform_int_distribution<int>(0, 9)(rng) != 0) text += '\n';
    }
    return text;
}

TEST(RoundTrip, WrittenTextReadsBackEqualAndWritesTheSame) {
    // The fixed seed makes a failure repeatable with the same standard library. The distributions
    // are left to the implementation, so another library may draw other texts.
    std::mt19937 rng(20261222);
    for (int i = 0; i < 4000; ++i) {
        std::string text = randomRecord(rng);
        FunctionDescription first(text);
        std::string written = first.serialise();
        FunctionDescription second(written);
        // Compares two parsed records, not the texts, because writing reorders tags and collapses
        // blanks. PrintToString escapes control characters, so a CR or tab shows up in the failure
        // message.
        ASSERT_TRUE(second.storesSameAs(first)) << "text: " << ::testing::PrintToString(text)
                                                << "\nwritten: " << ::testing::PrintToString(written);
        ASSERT_EQ(second.serialise(), written) << ::testing::PrintToString(text);
        ASSERT_TRUE(second.parseStatus().unknownTags.size() == first.parseStatus().unknownTags.size());
    }
}

}  // namespace
