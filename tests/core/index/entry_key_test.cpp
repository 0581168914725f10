#include "core/entry_key.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

struct OrderCase {
    std::string a;
    std::string b;
    int expected;  // the sign of compareKeys(a, b)
};

TEST(CompareKeys, OrdersAsTheIndexKeepsThem) {
    const OrderCase cases[] = {
        {"CreateWindow", "CreateWindow", 0},
        {"CreateWindow", "createwindow", -1},    // distinct, upper case first
        {"createWindow", "CreateWindow", 1},
        {"Create", "CWnd::Create", -1},          // a prefix first: Create vs Create::CWnd
        {"CWnd::Create", "CreateWindow", -1},    // ':' orders below letters
        {"CWnd::Create", "Create", 1},
        {"CWnd::Create", "CDC::Create", 1},      // same member: by class
        {"A::Zoom", "B::Apple", 1},              // by member before class
        {"A:x:B", "A:y:B", 0},                   // differ only between first and last ':'
        {"A:B", "A::B", 0},                      // both become B::A
        {"Zeta", "alpha", 1},                    // folding, not raw ASCII
        {"_x", "Ax", -1},                        // '_' (0x5F) below folded 'a' (0x61)
        {"a\x80", "a\x01", -1},                  // bytes are signed
        {"\xff", "A", -1},
        {"abc", "ab", 1},
        {"", "a", -1},
        {"", "", 0},
        {"AbC", "aBc", -1},                      // first raw difference decides
        {"abC", "abc", -1},
        {"ab[", "abZ", -1},                      // 'Z' folds to 0x7A, above '[' (0x5B)
    };
    for (const OrderCase& c : cases) {
        EXPECT_EQ(sign(compareKeys(c.a, c.b)), c.expected) << "'" << c.a << "' vs '" << c.b << "'";
        EXPECT_EQ(sign(compareKeys(c.b, c.a)), -c.expected) << "'" << c.b << "' vs '" << c.a << "'";
    }
}

TEST(CompareKeys, GivesTheFoldedByteDifference) {
    EXPECT_EQ(compareKeys("b", "A"), 'b' - 'a');
    EXPECT_EQ(compareKeys("a\x80", "a\x01"), -128 - 1);
    EXPECT_EQ(compareKeys("Ab", "ab"), 'A' - 'a');
}

TEST(CompareKeys, LongestKeysWithOneColonCompareWhole) {
    // A 299-character key with a single ':' has a 300-character sort form.
    const std::string owner(149, 'o');
    const std::string a = owner + ":" + std::string(149, 'm');
    const std::string b = owner + ":" + std::string(148, 'm') + "n";
    ASSERT_EQ(a.size(), EntryKey::maxLength);
    EXPECT_LT(compareKeys(a, b), 0);
    EXPECT_EQ(EntryKey::sortForm(a), std::string(149, 'm') + "::" + owner);
    // Longer texts than a key may be compared too (a hostile lookup).
    const std::string huge = std::string(5000, 'x') + ":" + std::string(5000, 'y');
    EXPECT_GT(compareKeys(huge, std::string(5000, 'y')), 0);
}

TEST(EntryKey, RefusesLongKeysAndNul) {
    EXPECT_EQ(EntryKey::check(std::string(299, 'k')), EntryKey::Check::Ok);
    EXPECT_EQ(EntryKey::check(""), EntryKey::Check::Ok);
    EXPECT_EQ(EntryKey::check(std::string(300, 'k')), EntryKey::Check::TooLong);
    EXPECT_EQ(EntryKey::check(std::string("ab\0c", 4)), EntryKey::Check::HasNul);
    EXPECT_FALSE(EntryKey::from(std::string(300, 'k')).has_value());
    ASSERT_TRUE(EntryKey::from("CWnd::Create").has_value());
    EXPECT_EQ(EntryKey::from("CWnd::Create")->text(), "CWnd::Create");
}

}  // namespace
