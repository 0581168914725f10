/*
 * Checks MessageCatalog from the layout of its file to the boxes it shows and the ways it ends the
 * program. Most tests write a small msgs.dat in a scratch folder, open a catalogue on it, and look
 * either at fetchText, which hands back letter and text, or at show, whose boxes and beeps the
 * AlertRecorder collects. The letter after a message number decides box style, beep, result and
 * whether the program goes on. Tests of fatal letters and bad placeholders run show in a child
 * process.
 */
#include "core/message_catalog.h"

#include "alert_recorder.h"
#include "platform/context.h"
#include "platform/kernel/fatal.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A small catalogue that holds the layouts that matter: a header comment,
// a comment line before the first message, blanks and zeros in numbers, a
// three-line text, CR LF line ends, and a last message ending at the end.
const char* const kCatalogue =
    "free text before any module\n"
    "@DADWIN  comment after the name\n"
    "not read: before the first message\n"
    "0001E One line.\n"
    "0002Q First line\r\n"
    "second line\r\n"
    "third line\r\n"
    "0003N   indented text keeps its blanks\n"
    "  12C Blanks before the number.\n"
    "-005N A negative number.\n"
    "@dadwin\n"
    "0001N lower-case module\n"
    "@TXWIN\n"
    "0002E Percent %d%% %s.\n"
    "0003F Cannot go on.\n"
    "0004Z Unknown letter.\n"
    "0005N Last of the file";

// Gives a test its own folder and a recorder that stands in for the user. write uses the one name
// msgs.dat, so a second call replaces the file under a catalogue that is already open.
class CatalogueTest : public ::testing::Test {
protected:
    std::string write(const std::string& bytes) { return folder.write("msgs.dat", bytes); }

    TempFolder folder;
    AlertRecorder alerts;
};

struct FetchCase {
    const char* module;
    int number;
    char letter;
    const char* text;
};

TEST_F(CatalogueTest, FetchesTextAndLetterAsWritten) {
    MessageCatalog catalog(write(kCatalogue));
    // A text of several lines keeps its inner CR LF but loses the line end before the next
    // message. Numbers may have leading blanks, zeros or a minus sign: "-005N" is message -5.
    // Module names are matched with their case, so DADWIN and dadwin differ. The letter X marks
    // failure, with one wording for a missing message in a known module and another for an unknown
    // module.
    const FetchCase cases[] = {
        {"DADWIN", 1, 'E', "One line."},
        {"DADWIN", 2, 'Q', "First line\r\nsecond line\r\nthird line"},
        {"DADWIN", 3, 'N', "  indented text keeps its blanks"},
        {"DADWIN", 12, 'C', "Blanks before the number."},
        {"DADWIN", -5, 'N', "A negative number."},
        {"dadwin", 1, 'N', "lower-case module"},
        {"TXWIN", 2, 'E', "Percent %d%% %s."},
        {"TXWIN", 5, 'N', "Last of the file"},
        // The end of the file ends the last module like an '@' line.
        {"TXWIN", 6, 'X', "No message.  Module TXWIN.  Code 6."},
        {"DADWIN", 4, 'X', "No message.  Module DADWIN.  Code 4."},
        // A comment line is no message 0.
        {"DADWIN", 0, 'X', "No message.  Module DADWIN.  Code 0."},
        {"Dadwin", 1, 'X', "Incomplete message file (msgs.dat).  Message 1 of Dadwin not found."},
    };
    for (const FetchCase& c : cases) {
        std::string text;
        EXPECT_EQ(catalog.fetchText(c.module, c.number, text), c.letter) << c.module << " " << c.number;
        EXPECT_EQ(text, c.text) << c.module << " " << c.number;
    }
    // Fetching reports failure through its result alone; even the missing messages above open no
    // box.
    EXPECT_TRUE(alerts.boxes.empty());
}

TEST_F(CatalogueTest, ModuleLinesAreFoundOnlyAtLineStartsAndNamesEndAtOtherCharacters) {
    // The first name has 16 letters and is cut to 13, the second ends at the dash. An @ inside a
    // line starts no module, so "x@HIDDEN" stays part of the text of the message before it.
    MessageCatalog catalog(write("@ABCDEFGHIJKLMNOP\n0001N long\n@A-B\n0001N dash\nx@HIDDEN\n"));
    ASSERT_EQ(catalog.modules().size(), 2u);
    EXPECT_EQ(catalog.modules()[0].name, "ABCDEFGHIJKLM");
    EXPECT_EQ(catalog.modules()[1].name, "A");
    std::string text;
    EXPECT_EQ(catalog.fetchText("ABCDEFGHIJKLM", 1, text), 'N');
    EXPECT_EQ(catalog.fetchText("A", 1, text), 'N');
    EXPECT_EQ(text, "dash\nx@HIDDEN");
}

TEST_F(CatalogueTest, FetchIntoBufferIsCutToItsSizeWithANul) {
    MessageCatalog catalog(write(kCatalogue));
    // Six bytes hold five characters and the NUL, hence "One l"; a buffer of one byte has room for
    // the NUL alone. The letter is returned in full either way.
    char small[6];
    EXPECT_EQ(catalog.fetchText("DADWIN", 1, small, sizeof small), 'E');
    EXPECT_STREQ(small, "One l");
    char tiny[1] = {'z'};
    EXPECT_EQ(catalog.fetchText("DADWIN", 1, tiny, sizeof tiny), 'E');
    EXPECT_EQ(tiny[0], '\0');
}

TEST_F(CatalogueTest, LongTipsAreFetchedWholeIntoALargeBufferButCutForShow) {
    // The 3000 characters fit the 4096-byte buffer whole, while show cuts the same text to
    // kMaxText.
    const std::string longText(3000, 'a');
    MessageCatalog catalog(write("@TUTOR\n0003N " + longText + "\n0004N next\n"));
    char tip[4096];
    EXPECT_EQ(catalog.fetchText("TUTOR", 3, tip, sizeof tip), 'N');
    EXPECT_EQ(std::string(tip), longText);
    EXPECT_EQ(catalog.show(nullptr, "TUTOR", 3), 0);
    ASSERT_EQ(alerts.boxes.size(), 1u);
    EXPECT_EQ(alerts.boxes[0].text, std::string(MessageCatalog::kMaxText, 'a'));
}

TEST_F(CatalogueTest, ExpandedTextIsCutAtItsLimit) {
    // The argument alone passes kMaxExpanded, so the box holds nothing but its first characters
    // and the rest of the message is lost.
    const std::string argument(2000, 'b');
    MessageCatalog catalog(write("@SETUP\n0010Q %s exists already. Replace it?\n"));
    catalog.show(nullptr, "SETUP", 10, argument);
    ASSERT_EQ(alerts.boxes.size(), 1u);
    EXPECT_EQ(alerts.boxes[0].text, std::string(MessageCatalog::kMaxExpanded, 'b'));
}

// The answer field is the button the recorder reports as pressed, and result is what show must
// return for it.
struct SeverityCase {
    const char* line;
    int answer;
    UINT style;
    bool beeps;
    int result;
};

TEST_F(CatalogueTest, SeverityDecidesBoxBeepAndResult) {
    const SeverityCase cases[] = {
        {"0001C caution", IDOK, MB_OK | MB_ICONEXCLAMATION, true, 0},
        {"0001E error", IDOK, MB_OK | MB_ICONEXCLAMATION, true, 0},
        {"0001N note", IDOK, MB_OK | MB_ICONINFORMATION, false, 0},
        {"0001Q question", IDYES, MB_YESNO | MB_ICONQUESTION, false, 1},
        {"0001Q question", IDNO, MB_YESNO | MB_ICONQUESTION, false, 0},
        // A box that could not be shown is no Yes.
        {"0001Q question", 0, MB_YESNO | MB_ICONQUESTION, false, 0},
    };
    for (const SeverityCase& c : cases) {
        // A new recorder for each case takes over from the fixture's alerts, so the counts below
        // start from zero.
        AlertRecorder recorder;
        recorder.answers.push_back(c.answer);
        MessageCatalog catalog(write(std::string("@QUILLDEX\n") + c.line + "\n"));
        catalog.setTitle("Quillery");
        EXPECT_EQ(catalog.show(HWND(7), "QUILLDEX", 1), c.result) << c.line;
        ASSERT_EQ(recorder.boxes.size(), 1u) << c.line;
        EXPECT_EQ(recorder.boxes[0].type, c.style) << c.line;
        EXPECT_EQ(recorder.boxes[0].caption, "Quillery");
        EXPECT_EQ(recorder.boxes[0].owner, HWND(7));
        EXPECT_EQ(recorder.beeps.size(), c.beeps ? 1u : 0u) << c.line;
        if (c.beeps) { EXPECT_EQ(recorder.beeps[0], 0xFFFF); }
    }
}

TEST_F(CatalogueTest, ArgumentsAreExpandedInOrder) {
    MessageCatalog catalog(write(kCatalogue));
    // 50 fills %d and "disk" fills %s, while %% takes no argument and leaves one percent sign.
    catalog.show(nullptr, "TXWIN", 2, 50, "disk");
    ASSERT_EQ(alerts.boxes.size(), 1u);
    EXPECT_EQ(alerts.boxes[0].text, "Percent 50% disk.");
}

// Two calls of show give three boxes: the first call also reports the bad file, which the second
// does not repeat. The recorder would answer Yes to each box, yet both results are 0, because a
// message that was not found is shown as a note and not as a question.
TEST_F(CatalogueTest, WithoutAFileEveryMessageNamesItselfAndNoQuestionIsAnsweredYes) {
    MessageCatalog catalog(folder.file("missing.dat"));
    catalog.setTitle("Quillery: Txt to Adb");
    alerts.answers = {IDYES, IDYES, IDYES, IDYES};
    EXPECT_EQ(catalog.show(nullptr, "QUILLDEX", 6), 0);
    EXPECT_EQ(catalog.show(nullptr, "MAKEADB", 1), 0);
    ASSERT_EQ(alerts.boxes.size(), 3u);
    EXPECT_EQ(alerts.boxes[0].text, "Missing, damaged, or incomplete error message file.");
    EXPECT_EQ(alerts.boxes[1].text, "Incomplete message file (msgs.dat).  Message 6 of QUILLDEX not found.");
    EXPECT_EQ(alerts.boxes[2].text, "Incomplete message file (msgs.dat).  Message 1 of MAKEADB not found.");
    for (const ShownBox& box : alerts.boxes) {
        EXPECT_EQ(box.type, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(box.caption, "Quillery: Txt to Adb");
    }
}

// Numbers up to 3 in module MSG, zero and negative ones included, give the built-in text even
// where the file has its own entry. The Q entries of the file are therefore never asked. Number 4
// is the first one read from the file.
TEST_F(CatalogueTest, CatalogueMessagesUpToThreeAreBuiltIn) {
    MessageCatalog catalog(write("@MSG\n0001Q from the file\n0003Q from the file\n0004N four\n"));
    for (int number : {-1, 0, 1, 2, 3}) EXPECT_EQ(catalog.show(nullptr, "MSG", number), 0);
    EXPECT_EQ(catalog.show(nullptr, "MSG", 4), 0);
    ASSERT_EQ(alerts.boxes.size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(alerts.boxes[i].text, "Missing, damaged, or incomplete error message file.");
    EXPECT_EQ(alerts.boxes[5].text, "four");
}

TEST_F(CatalogueTest, OnlyTheFirstHundredModulesAreKept) {
    std::string bytes;
    // Writes 101 modules, M0 to M100, one more than are kept. M99 is the hundredth and is still
    // found, while M100 is reported as missing. The box about the damaged file comes once, ahead
    // of both.
    for (int i = 0; i < 101; ++i) bytes += "@M" + std::to_string(i) + "\n0001N module " + std::to_string(i) + "\n";
    MessageCatalog catalog(write(bytes));
    EXPECT_EQ(catalog.show(nullptr, "M99", 1), 0);
    EXPECT_EQ(catalog.show(nullptr, "M100", 1), 0);
    ASSERT_EQ(alerts.boxes.size(), 3u);
    EXPECT_EQ(alerts.boxes[0].text, "Missing, damaged, or incomplete error message file.");
    EXPECT_EQ(alerts.boxes[1].text, "module 99");
    EXPECT_EQ(alerts.boxes[2].text, "Incomplete message file (msgs.dat).  Message 1 of M100 not found.");
    EXPECT_EQ(catalog.modules().size(), MessageCatalog::kMaxModules);
}

// showDeferred clears the message it shows, so the second call finds nothing to show. Showing some
// other message drops the waiting one as well, and a deferredNumber of 0 means that none is
// waiting. The final count of two boxes is one from each half of the test.
TEST_F(CatalogueTest, ADeferredMessageIsShownOnceAndAnyShowClearsIt) {
    MessageCatalog catalog(write("@DESC\n0001E bad version\n@DADWIN\n0001N other\n"));
    catalog.defer("DESC", 1);
    EXPECT_EQ(catalog.deferredNumber(), 1);
    catalog.showDeferred(nullptr);
    catalog.showDeferred(nullptr);
    ASSERT_EQ(alerts.boxes.size(), 1u);
    EXPECT_EQ(alerts.boxes[0].text, "bad version");

    catalog.defer("DESC", 1);
    catalog.show(nullptr, "DADWIN", 1);
    EXPECT_EQ(catalog.deferredNumber(), 0);
    EXPECT_EQ(catalog.showDeferred(nullptr), 0);
    EXPECT_EQ(alerts.boxes.size(), 2u);
}

TEST_F(CatalogueTest, AFileChangedUnderAnOldIndexIsReadAgain) {
    const std::string path = write("@A\n0001N a\n@B\n0001N b\n");
    MessageCatalog catalog(path);
    // Calling modules() here makes sure the index describes the old file. The new file puts a
    // module in front and swaps A and B, so positions from the old index no longer fit and
    // fetchText has to read the index again.
    EXPECT_EQ(catalog.modules().size(), 2u);
    write("@PADDING\n0001N pad\n@B\n0001N new b\n@A\n0001N new a\n");
    std::string text;
    EXPECT_EQ(catalog.fetchText("B", 1, text), 'N');
    EXPECT_EQ(text, "new b");
    EXPECT_EQ(catalog.fetchText("A", 1, text), 'N');
    EXPECT_EQ(text, "new a");
}

TEST_F(CatalogueTest, ReleaseForgetsTitleIndexAndDeferredMessage) {
    MessageCatalog catalog(write(kCatalogue));
    catalog.setTitle("Quillery");
    // DESC is not in this file; defer only notes the module and number and does not look them up.
    catalog.defer("DESC", 1);
    EXPECT_EQ(catalog.modules().size(), 3u);
    catalog.release();
    EXPECT_EQ(catalog.title(), "");
    EXPECT_EQ(catalog.deferredNumber(), 0);
    // After release the modules are read from the file again on demand, so the count is back at
    // three, with DADWIN and dadwin counted apart.
    EXPECT_EQ(catalog.modules().size(), 3u);
}

// The inner block ends the catalogue's life. Its destructor has to withdraw the registration, or
// programCatalog would return a dangling pointer.
TEST_F(CatalogueTest, TheProgramCatalogueIsForgottenWhenDestroyed) {
    {
        MessageCatalog catalog(write(kCatalogue));
        catalog.becomeProgramCatalog();
        EXPECT_EQ(MessageCatalog::programCatalog(), &catalog);
    }
    EXPECT_EQ(MessageCatalog::programCatalog(), nullptr);
}

// A reset drops the registration but leaves the catalogue itself usable, so the same object can be
// registered again.
TEST_F(CatalogueTest, AFreshPlatformContextHasNoProgramCatalogue) {
    MessageCatalog catalog(write(kCatalogue));
    catalog.becomeProgramCatalog();
    platform::resetContext();  // what a test driver does as it goes
    EXPECT_EQ(MessageCatalog::programCatalog(), nullptr);
    catalog.becomeProgramCatalog();
    EXPECT_EQ(MessageCatalog::programCatalog(), &catalog);
}

TEST_F(CatalogueTest, TheDefaultCatalogueLiesBesideTheProgram) {
    MessageCatalog catalog;
    const std::string& path = catalog.path();
    // Nine is the length of "/msgs.dat"; without this check the subtraction below could wrap
    // around for a shorter path.
    ASSERT_GE(path.size(), 9u);
    EXPECT_EQ(path.substr(path.size() - 9), "/msgs.dat");
    EXPECT_EQ(path.front(), '/');
}

using CatalogueDeathTest = CatalogueTest;

// The shown field goes into a regular expression, which is why its full stops are escaped.
struct FatalCase {
    const char* module;
    int number;
    const char* shown;  // on standard error, from the terminal box
};

TEST_F(CatalogueDeathTest, FatalLettersAndMissingMessagesEndTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The letter F, a missing message and an unknown letter all end the program. The unknown
    // letter Z has an empty pattern, so for it just the exit line and the status are checked.
    const FatalCase cases[] = {
        {"TXWIN", 3, "Cannot go on\\."},
        {"TXWIN", 9, "No message\\.  Module TXWIN\\.  Code 9\\."},
        {"TXWIN", 4, ""},
    };
    const std::string path = write(kCatalogue);
    for (const FatalCase& c : cases) {
        EXPECT_EXIT(
            {
                platform::resetContext();
                MessageCatalog catalog(path);
                catalog.setTitle("Quillery");
                catalog.show(nullptr, c.module, c.number);
            },
            ::testing::ExitedWithCode(platform::kFatalExitStatus), std::string(c.shown) + ".*Fatal Exit")
            << c.module << " " << c.number;
    }
}

TEST_F(CatalogueDeathTest, AnUnknownPlaceholderEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Message 1 has a placeholder letter that is not supported, and message 2 ends right after its
    // percent sign, as the file has no final line end. The ^ in the pattern below requires the
    // exit line to come first on standard error, so no box may print the text before it.
    const std::string path = write("@COMMON\n0001E 100%x sure\n0002E ends in %");
    for (int number : {1, 2}) {
        EXPECT_EXIT(
            {
                platform::resetContext();
                MessageCatalog catalog(path);
                catalog.show(nullptr, "COMMON", number);
            },
            ::testing::ExitedWithCode(platform::kFatalExitStatus),
            "^Fatal Exit: msgs.dat: message COMMON " + std::to_string(number) + " has a placeholder");
    }
}

}  // namespace
