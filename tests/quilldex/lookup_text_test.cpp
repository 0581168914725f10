// The lookup box's texts: shown forms of keys, typed text back to keys, and
// which texts can name a function.
#include "lookup_text.h"

#include <gtest/gtest.h>

TEST(LookupText, KeysAreShownNameFirstAndReadBack) {
    struct Case {
        const char* key;
        const char* shown;
    };
    // The last "::" divides name from qualifier, so a::b::f gives "f a::b". The blank after
    // "GlobalAlloc" stands for an empty qualifier; without it the text would read back as the
    // plain key.
    const Case cases[] = {
        {"ShowWindow", "ShowWindow"},          {"CWnd::ShowWindow", "ShowWindow CWnd"},
        {"CWnd::~CWnd", "~CWnd CWnd"},          {"a::b::f", "f a::b"},
        {"::GlobalAlloc", "GlobalAlloc "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyToDisplay(c.key), c.shown) << c.key;
        EXPECT_EQ(displayToKey(c.shown), c.key) << c.shown;
    }
}

TEST(LookupText, TypedTextIsTrimmedAroundNameAndQualifier) {
    struct Case {
        const char* typed;
        const char* key;
    };
    // Leading blanks never matter, but one after a lone name does: it turns "ShowWindow" into
    // "::ShowWindow". After a qualifier, or around the "::" form, blanks are dropped.
    const Case cases[] = {
        {"  ShowWindow", "ShowWindow"},
        {"ShowWindow ", "::ShowWindow"},  // a name and one blank: the global scope
        {"ShowWindow   ", "::ShowWindow"},
        {"ShowWindow   CWnd  ", "CWnd::ShowWindow"},
        {"CWnd::ShowWindow", "CWnd::ShowWindow"},
        {"  CWnd::ShowWindow  ", "CWnd::ShowWindow"},
        {"", ""},
        {"   ", ""},
    };
    // The quotes make leading and trailing blanks visible in a failure message.
    for (const Case& c : cases) EXPECT_EQ(displayToKey(c.typed), c.key) << '"' << c.typed << '"';
}

TEST(LookupText, OnlyNamesInTheirFormsAreValid) {
    struct Case {
        const char* text;
        bool valid;
    };
    // A tilde may stand once, before the last name only. The two forms do not mix, so "a::b c"
    // fails, and so does a third word or a "::" with no name after it.
    const Case cases[] = {
        {"ShowWindow", true},        {"~CWnd", true},           {"ShowWindow CWnd", true},
        {"CWnd::ShowWindow", true},  {"CWnd::~CWnd", true},     {"f a::b", true},
        {"  _x1  ", true},           {"ShowWindow ", true},     {"~CWnd CWnd", true},
        {"1abc", false},             {"CWnd:ShowWindow", false}, {"CWnd::~CWnd::x", false},
        {"~a::~b", false},           {"", false},               {"a b c", false},
        {"a::", false},              {"a-b", false},            {"~~a", false},
        {"a::b c", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidLookupText(c.text), c.valid) << '"' << c.text << '"';
}
