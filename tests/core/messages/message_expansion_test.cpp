/*
 * Runs a table of templates through expandMessage and compares both the returned flag and the text
 * left in the output string. A cut at the size limit still counts as success, while an unknown or
 * unfinished placeholder returns false and leaves what was expanded before it.
 */
#include "core/message_expansion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ExpansionCase {
    const char* text;
    std::vector<MessageArg> args;
    std::size_t limit;
    bool ok;
    const char* expanded;
};

TEST(ExpandMessage, PlaceholdersTakeTheArgumentsInOrder) {
    const std::string longWord(20, 'w');
    // The 16-bit rows wrap modulo 65536: 70000 - 65536 = 4464, and 32768 becomes -32768.
    const ExpansionCase cases[] = {
        {"%d%% %s", {50, "disk"}, 100, true, "50% disk"},
        {"%s before %d", {"..\\src\\indx", 93}, 100, true, "..\\src\\indx before 93"},
        // %d is a signed 16-bit number; %s shows a number whole.
        {"%d %d %d %d", {70000, -1, 32768, 65535}, 100, true, "4464 -1 -32768 -1"},
        {"%s records", {70000}, 100, true, "70000 records"},
        {"version %d", {"3.1"}, 100, true, "version 3.1"},
        // A placeholder without its argument shows nothing.
        {"[%s][%d]", {}, 100, true, "[][]"},
        {"no placeholders", {1, "extra"}, 100, true, "no placeholders"},
        {"%s!", {longWord}, 10, true, "wwwwwwwwww"},
        {"abc%%def", {}, 4, true, "abc%"},
        {"100%x", {}, 100, false, "100"},
        {"ends in %", {}, 100, false, "ends in "},
        {"%S", {"upper"}, 100, false, ""},
    };
    // A fresh output string for each row keeps one expansion from leaking into the next
    // comparison.
    for (const ExpansionCase& c : cases) {
        std::string out;
        EXPECT_EQ(expandMessage(c.text, c.args, out, c.limit), c.ok) << c.text;
        EXPECT_EQ(out, c.expanded) << c.text;
    }
}

}  // namespace
