// The viewer's messages in the shipped catalogue: each is there, with the
// placeholders the viewer fills, in the order it gives them.
#include "core/message_catalog.h"
#include "core/message_expansion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string placeholdersOf(const std::string& text) {
    std::string found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (text[i + 1] != '%') found += text[i + 1];
        ++i;
    }
    return found;
}

TEST(HelpCatalogue, HoldsEveryMessageOfTheViewer) {
    struct Expected {
        int number;
        const char* placeholders;  // file first, then the line, for a damaged file
    };
    const Expected messages[] = {
        {1, "s"},   {2, "s"},   {3, "s"},   {4, "ss"},  {5, "ss"},  {6, "ss"},  {7, "ss"},  {8, "ss"},
        {9, "ss"},  {10, "ss"}, {11, "ss"}, {12, "ss"}, {13, "ss"}, {14, "ss"}, {15, "ss"}, {16, "s"},
        {17, "ss"}, {20, "ss"}, {21, "s"},  {22, "s"},  {23, "s"},  {24, ""},   {25, "ss"}, {26, "s"},
        {27, "s"},  {28, "s"},  {29, ""},   {30, ""},   {31, ""},   {40, ""},   {41, "s"},
    };
    MessageCatalog catalog(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat");
    for (const Expected& e : messages) {
        std::string text;
        const char letter = catalog.fetchText("HELP", e.number, text);
        EXPECT_NE(letter, 'X') << e.number << ": " << text;
        EXPECT_NE(letter, 'Q') << e.number << ": the viewer asks nothing";
        EXPECT_NE(letter, 'F') << e.number << ": the viewer goes on";
        EXPECT_EQ(placeholdersOf(text), e.placeholders) << e.number;
        std::string expanded;
        EXPECT_TRUE(expandMessage(text, {}, expanded, MessageCatalog::kMaxExpanded)) << e.number;
    }
}

}  // namespace
