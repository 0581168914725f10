// The texts between alternatives and the line: list entries, joined values
// and what the dialog refuses to store.
#include "choice_text.h"

#include "core/message_catalog.h"

#include <gtest/gtest.h>

#include <string>

using namespace choice_text;

namespace {

TEST(ChoiceText, EntriesKeepTheWholeValueAndCutOnlyTheDescription) {
    struct Case {
        Alternative alternative;
        std::string entry;
    };
    // Longer than the 299-character limit by itself: the value is still kept whole and only the
    // description goes, leaving 310 + 3 = 313 characters. In the case of 290, the value and
    // separator take 293, so six letters of description fit.
    const std::string longValue(310, 'v');
    const Case cases[] = {
        {{"MB_OK", "one button", false}, "MB_OK,  one button"},
        {{"A", "kept CR\r", false}, "A,  kept CR"},
        {{"A", "tab\there", true}, "A,  tabhere"},
        {{std::string(290, 'v'), std::string(40, 'd'), false}, std::string(290, 'v') + ",  " + std::string(6, 'd')},
        {{longValue, "gone", false}, longValue + ",  "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entryText(c.alternative), c.entry) << c.alternative.value.size();
        EXPECT_LE(entryText(c.alternative).size(), std::max<std::size_t>(kMaxEntry, c.alternative.value.size() + 3));
    }
}

TEST(ChoiceText, JoiningCountsOnlyValuesAndLeavesOutWhatDoesNotFit) {
    EXPECT_EQ(joinValues({"A", "B"}).text, "A|B");
    EXPECT_EQ(joinValues({}).text, "");
    EXPECT_EQ(joinValues({"A"}).text, "A");

    // 150 + 1 + 148 = 299 fits exactly; a third value no longer does.
    const std::string a(150, 'a'), b(148, 'b'), c(5, 'c');
    // The third value would need 299 + 1 + 5 = 305 characters. leftOut names it by its index in
    // the input, 2.
    Join join = joinValues({a, b, c});
    EXPECT_EQ(join.text, a + "|" + b);
    EXPECT_EQ(join.leftOut, (std::vector<std::size_t>{2}));
    EXPECT_EQ(join.text.size(), kMaxJoined);

    const std::string big(300, 'x');
    // One character over the limit, so even the first value is left out, and joining goes on with
    // the next.
    join = joinValues({big, "B"});
    EXPECT_EQ(join.text, "B");  // no stray '|' in front
    EXPECT_EQ(join.leftOut, (std::vector<std::size_t>{0}));
}

TEST(ChoiceText, ASlotSplitsIntoItsJoinedValues) {
    EXPECT_EQ(splitJoined("A|B"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(splitJoined("hwnd"), (std::vector<std::string>{"hwnd"}));
    // An empty slot gives one empty value, not an empty vector.
    EXPECT_EQ(splitJoined(""), (std::vector<std::string>{""}));
}

TEST(ChoiceText, TheDialogRefusesWhatTheRecordCouldNotReadBack) {
    struct Case {
        const char* text;
        Refusal value;
        Refusal description;
    };
    // A comma or an inner blank is refused only in a value; a description may hold both. Blank
    // text, a record tag, a control character and a character beyond ASCII are refused in either
    // field.
    const Case cases[] = {
        {"MB_OK", Refusal::None, Refusal::None},
        {"", Refusal::Blank, Refusal::Blank},
        {" \t ", Refusal::Blank, Refusal::Blank},
        {"A,B", Refusal::Unstorable, Refusal::None},
        {"two words", Refusal::Unstorable, Refusal::None},
        {"x[@Arg]", Refusal::Unstorable, Refusal::Unstorable},
        {"bad\x01", Refusal::Unstorable, Refusal::Unstorable},
        {"caf\xe9", Refusal::Unstorable, Refusal::Unstorable},
        {"a|b", Refusal::None, Refusal::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkValue(c.text), c.value) << c.text;
        EXPECT_EQ(checkDescription(c.text), c.description) << c.text;
    }
}

TEST(ChoiceText, TheShippedCatalogueHoldsTheLinesMessages) {
    // Reads the catalogue from the data folder, not the test one the fixture uses, so a message
    // missing from the real file shows up here.
    MessageCatalog catalog(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat");
    struct Case {
        int number;
        char letter;
    };
    for (Case c : {Case{3, 'E'}, Case{4, 'E'}, Case{5, 'E'}, Case{6, 'E'}, Case{7, 'E'}, Case{10, 'Q'}, Case{11, 'E'},
                   Case{12, 'E'}, Case{13, 'E'}}) {
        std::string text;
        // fetchText returns the message's letter and fills in its text, so one call checks that
        // the number exists and is of the expected kind.
        EXPECT_EQ(catalog.fetchText("TXWIN", c.number, text), c.letter) << c.number;
        EXPECT_EQ(text.find('%'), std::string::npos) << c.number;
    }
}

}  // namespace
