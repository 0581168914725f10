// The catalogue that ships: every message the programs ask for is there, with
// the letter its caller relies on and exactly the placeholders it is given.
#include "core/message_catalog.h"
#include "core/message_expansion.h"

#include "alert_recorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Expected {
    const char* module;
    int number;
    const char* letters;       // the letters allowed
    const char* placeholders;  // in order: s or d
};

// Questions must be Q (their Yes decides); where the caller cannot go on the letter is F.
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
    {"TUTOR", 11, "N", ""},       {"RS", 1, "F", ""},           {"RS", 2, "F", ""},
    {"RS", 3, "F", ""},           {"RS", 4, "CEN", ""},         {"MAKEADB", 1, "N", ""},
    {"MAKEADB", 2, "CEN", "s"},   {"MAKEADB", 3, "CEN", ""},    {"MAKEADB", 4, "CEN", ""},
    {"UNDOADB", 1, "N", ""},      {"UNDOADB", 2, "CEN", "s"},   {"UNDOADB", 3, "CEN", ""},
    {"UNDOADB", 4, "CEN", ""},    {"SETUP", 1, "CEN", ""},      {"SETUP", 2, "CENF", ""},
    {"SETUP", 3, "CENF", ""},     {"SETUP", 5, "CEN", ""},      {"SETUP", 6, "CEN", ""},
    {"SETUP", 7, "CEN", ""},      {"SETUP", 8, "Q", "s"},       {"SETUP", 9, "CEN", "s"},
    {"SETUP", 10, "Q", "s"},      {"CONFIG", 10, "CEN", ""},    {"CONFIG", 11, "CEN", ""},
    {"CONFIG", 12, "CEN", ""},    {"CONFIG", 13, "CEN", ""},    {"CONFIG", 14, "Q", "s"},
    {"QUILLDEX", 13, "N", "s"},   {"QUILLDEX", 14, "CEN", "s"},
};

std::string placeholdersOf(const std::string& text) {
    std::string found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (text[i + 1] != '%') found += text[i + 1];
        ++i;
    }
    return found;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ShippedCatalogue, HoldsEveryMessageWithItsLetterAndPlaceholders) {
    AlertRecorder alerts;
    MessageCatalog catalog(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat");
    for (const Expected& e : kMessages) {
        std::string text;
        const char letter = catalog.fetchText(e.module, e.number, text);
        EXPECT_NE(std::string(e.letters).find(letter), std::string::npos) << e.module << " " << e.number << ": " << letter;
        EXPECT_EQ(placeholdersOf(text), e.placeholders) << e.module << " " << e.number;
        EXPECT_LE(text.size(), MessageCatalog::kMaxText) << e.module << " " << e.number;
        std::string expanded;
        EXPECT_TRUE(expandMessage(text, {}, expanded, MessageCatalog::kMaxExpanded)) << e.module << " " << e.number;
    }
    EXPECT_TRUE(alerts.boxes.empty());
}

TEST(ShippedCatalogue, TheBuildPutsItBesideThePrograms) {
    EXPECT_EQ(contents(std::string(QUILL_BIN_DIR) + "/msgs.dat"),
              contents(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat"));
}

}  // namespace
