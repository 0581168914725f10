// The catalogue that ships: every message the programs ask for is there, with
// the letter its caller relies on and exactly the placeholders it is given.
#include "core/message_catalog.h"
#include "core/message_expansion.h"

#include "alert_recorder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One message a caller asks for, found by module and number. "CEN" accepts one of three letters,
// and "sd" demands a %s followed by a %d, with nothing more.
struct Expected {
    const char* module;
    int number;
    const char* letters;       // the letters allowed
    const char* placeholders;  // in order: s or d
};

// Questions must be Q (their Yes decides); only an internal error is F: a
// program that cannot go on says why and ends with its own exit status.
const Expected kMessages[] = {
    {"COMMON", 1, "CEN", ""},     {"COMMON", 5, "CEN", ""},     {"MSG", 4, "F", "sd"},
    {"QUILLDEX", 1, "CEN", ""},   {"QUILLDEX", 2, "CEN", ""},   {"QUILLDEX", 3, "CEN", ""},
    {"QUILLDEX", 4, "CEN", ""},   {"QUILLDEX", 5, "CEN", ""},   {"QUILLDEX", 6, "Q", ""},
    {"QUILLDEX", 7, "Q", ""},     {"QUILLDEX", 8, "CEN", ""},   {"CONFIG", 1, "CEN", ""},
    {"CONFIG", 3, "CEN", ""},     {"CONFIG", 5, "CEN", ""},     {"CONFIG", 6, "CEN", ""},
    {"DADWIN", 1, "CEN", ""},     {"DADWIN", 2, "CEN", ""},     {"DADWIN", 3, "CEN", ""},
    {"DADWIN", 4, "CEN", ""},     {"DADWIN", 5, "CEN", "s"},    {"DADWIN", 6, "CEN", ""},
    {"DADWIN", 7, "Q", ""},       {"DADWIN", 8, "Q", ""},       {"DADWIN", 9, "CEN", ""},
    {"DADWIN", 10, "Q", ""},      {"DESC", 1, "CEN", ""},       {"DESC", 2, "CEN", ""},
    {"EXPWIN", 1, "CEN", ""},
    {"TXWIN", 1, "CEN", ""},      {"TXWIN", 2, "CEN", ""},      {"TXWIN", 3, "CEN", ""},
    {"TXWIN", 4, "CEN", ""},      {"TXWIN", 5, "CEN", ""},      {"TXWIN", 6, "CEN", ""},
    {"TXWIN", 7, "CEN", ""},      {"TXWIN", 8, "Q", ""},        {"TXWIN", 9, "Q", ""},
    {"TXWIN", 10, "Q", ""},       {"TUTOR", 2, "N", ""},        {"TUTOR", 3, "N", ""},
    {"TUTOR", 4, "N", ""},        {"TUTOR", 5, "N", ""},        {"TUTOR", 7, "N", ""},
    {"TUTOR", 8, "N", ""},        {"TUTOR", 9, "N", ""},        {"TUTOR", 10, "N", ""},
    {"TUTOR", 11, "N", ""},       {"RS", 1, "CEN", ""},         {"RS", 2, "CEN", ""},
    {"RS", 3, "CEN", ""},           {"RS", 4, "CEN", ""},         {"MAKEADB", 1, "N", ""},
    {"MAKEADB", 2, "CEN", "s"},   {"MAKEADB", 3, "CEN", ""},    {"MAKEADB", 4, "CEN", ""},
    {"UNDOADB", 1, "N", ""},      {"UNDOADB", 2, "CEN", "s"},   {"UNDOADB", 3, "CEN", ""},
    {"UNDOADB", 4, "CEN", ""},    {"SETUP", 1, "CEN", ""},      {"SETUP", 2, "CEN", ""},
    {"SETUP", 3, "CEN", ""},     {"SETUP", 5, "CEN", ""},      {"SETUP", 6, "CEN", ""},
    {"SETUP", 7, "CEN", ""},      {"SETUP", 8, "Q", "s"},       {"SETUP", 9, "CEN", "s"},
    {"SETUP", 10, "Q", "s"},      {"CONFIG", 10, "CEN", ""},    {"CONFIG", 11, "CEN", ""},
    {"CONFIG", 12, "CEN", ""},    {"CONFIG", 13, "CEN", ""},    {"CONFIG", 14, "Q", "s"},
    {"SETUP", 11, "CEN", ""},     {"QUILLDEX", 17, "N", "s"},   {"QUILLDEX", 18, "CEN", "s"},
};

// Collects the letter after each single percent sign, so "%d%% %s" gives "ds". An unknown letter
// is collected too and then fails the comparison with the table.
std::string placeholdersOf(const std::string& text) {
    std::string found;
    // Stopping one short of the end keeps text[i + 1] in range. A lone % at the end is therefore
    // not reported here, but expandMessage returns false for it.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (text[i + 1] != '%') found += text[i + 1];
        // Steps over the character just examined, so that the second % of "%%d" does not start a
        // placeholder with the d.
        ++i;
    }
    return found;
}

// Binary mode keeps line ends as they are stored, so the comparison of two files is byte for byte.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ShippedCatalogue, HoldsEveryMessageWithItsLetterAndPlaceholders) {
    // Constructed before the catalogue so that it is already in place while the catalogue opens
    // and is read; the last line of the test expects no boxes at all.
    AlertRecorder alerts;
    MessageCatalog catalog(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat");
    for (const Expected& e : kMessages) {
        std::string text;
        const char letter = catalog.fetchText(e.module, e.number, text);
        // Searching a std::string leaves out the terminating null, so a zero letter counts as not
        // allowed instead of matching the end of the list.
        EXPECT_NE(std::string(e.letters).find(letter), std::string::npos) << e.module << " " << e.number << ": " << letter;
        EXPECT_EQ(placeholdersOf(text), e.placeholders) << e.module << " " << e.number;
        EXPECT_LE(text.size(), MessageCatalog::kMaxText) << e.module << " " << e.number;
        std::string expanded;
        // Expanding without arguments tests the form alone: a placeholder with no argument shows
        // nothing and still succeeds, so false means a malformed placeholder or a lone %.
        EXPECT_TRUE(expandMessage(text, {}, expanded, MessageCatalog::kMaxExpanded)) << e.module << " " << e.number;
    }
    EXPECT_TRUE(alerts.boxes.empty());
}

// An F message ends the program with the fatal exit's status 3, which no
// manual page promises for what a user did: only the internal error has it.
TEST(ShippedCatalogue, OnlyTheInternalErrorEndsTheProgram) {
    std::ifstream in(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat");
    // The module carries over from line to line: a message line holds only its number, and the
    // last @ line above it says whose number it is.
    std::string line, module;
    std::vector<std::string> fatal;
    while (std::getline(in, line)) {
        // For "@MSG" followed by a blank, the blank is at index 4, so three characters from index
        // 1 give "MSG". Without a blank the count stays huge and the rest of the line is taken.
        if (!line.empty() && line[0] == '@') module = line.substr(1, line.find_first_of(" \t") - 1);
        else if (line.size() > 4 && line[4] == 'F' && std::isdigit(static_cast<unsigned char>(line[0])))
            fatal.push_back(module + " " + std::to_string(std::stoi(line.substr(0, 4))));
    }
    // Comparing the whole list fails both when another message becomes F and when the internal
    // error loses its F. The number is printed without leading zeros, so 0004 reads "MSG 4".
    EXPECT_EQ(fatal, std::vector<std::string>{"MSG 4"});
}

TEST(ShippedCatalogue, TheBuildPutsItBesideThePrograms) {
    // The programs' copy must equal the source byte for byte, so an edit to the catalogue that was
    // not copied by the build shows up here.
    EXPECT_EQ(contents(std::string(QUILL_BIN_DIR) + "/msgs.dat"),
              contents(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat"));
}

}  // namespace
