// The list's keys: matching typed text by prefix, exactly, and by its letters
// in order when nothing begins with it.
#include "key_list.h"

#include "quilldex_fixture.h"

#include "core/index_file.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace quilldex_test;

namespace {

// Checks a list that answers lookups by row number straight from an open index file. The fixture
// writes ten keys to a scratch database, opens it and hands the file to the list, which keeps
// reading through that file afterwards. Fixed cases pin the prefix, exact and fuzzy matches, and a
// row-by-row scan serves as the reference on a large database. The remaining tests cover stepping
// from match to match with wrap-round, and a list whose file changes, closes or was never given.
struct KeyListTest : ::testing::Test {
    KeyListTest() {
        std::vector<Record> records;
        for (const char* k : {"CreateWindow", "createwindow", "CreateWindowEx", "CWnd::ShowWindow", "ShowWindow",
                              "GetWindowText", "SetWindowText", "GetDC", "DrawText", "cwd_helper"})
            records.push_back({k, ""});
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a constructor.
        EXPECT_TRUE(makeDatabase(scratch.file("k.adb"), records));
        EXPECT_TRUE(file.open(scratch.file("k.adb")));
        keys.fill(&file);
    }
    // The search methods return -1 for no match, which must not be cast to an unsigned row, so it
    // becomes "(none)", a value the case tables can expect.
    std::string shownAt(long row) const { return row < 0 ? "(none)" : keys.shown(static_cast<std::size_t>(row)); }
    // Declaration order matters: members are destroyed in reverse, so the list goes before the
    // file it reads, and the file before the scratch directory holding it.
    Scratch scratch;
    IndexFile file;
    KeyList keys;
};

}  // namespace

TEST_F(KeyListTest, RowsFollowKeyOrderWithMembersShownNameFirst) {
    ASSERT_EQ(keys.size(), 10u);
    for (std::size_t row = 0; row < keys.size(); ++row)
        if (keys.key(row) == "CWnd::ShowWindow") {
            EXPECT_EQ(keys.shown(row), "ShowWindow CWnd");
        }
    // Members sort by their name, among the plain functions.
    long member = keys.exactMatch("CWnd::ShowWindow"), plain = keys.exactMatch("ShowWindow");
    // Either of the two may come first; only their being neighbours is required.
    EXPECT_EQ(std::abs(member - plain), 1);
}

TEST_F(KeyListTest, PrefixAndExactMatches) {
    struct Case {
        const char* typed;
        const char* prefix;
    };
    // Typed text is compared with the shown form, ignoring case: "SHOWWINDOW C" begins "ShowWindow
    // CWnd" but not the key CWnd::ShowWindow. "getw" must pass over GetDC, and empty text matches
    // nothing rather than row 0.
    const Case cases[] = {{"show", "ShowWindow"}, {"SHOWWINDOW C", "ShowWindow CWnd"}, {"getw", "GetWindowText"},
                          {"zz", "(none)"},       {"", "(none)"}};
    for (const Case& c : cases) EXPECT_EQ(shownAt(keys.prefixMatch(c.typed)), c.prefix) << c.typed;
    EXPECT_EQ(shownAt(keys.exactMatch("createwindow")), "createwindow");
    EXPECT_EQ(shownAt(keys.exactMatch("CreateWindow")), "CreateWindow");
    // Case counts in an exact match: this spelling differs from both stored keys by case alone.
    EXPECT_EQ(keys.exactMatch("createWindow"), -1);
}

TEST_F(KeyListTest, TheFuzzyMatchPrefersEarlyCloseLettersAndWordStarts) {
    struct Case {
        const char* typed;
        const char* best;
    };
    // The letters must occur in order: "crwex" needs an x after the e, so CreateWindow does not
    // hold it and CreateWindowEx does.
    const Case cases[] = {
        {"gwt", "GetWindowText"},   // word starts
        {"swt", "SetWindowText"},
        {"drtx", "DrawText"},
        {"shwnd", "ShowWindow"},    // the shorter of the two that hold it equally
        {"crwex", "CreateWindowEx"},
        {"qqq", "(none)"},
        {"  ", "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(shownAt(keys.fuzzyMatch(c.typed)), c.best) << c.typed;
}

TEST(KeyListLarge, ThePrefixSearchFindsTheFirstRowALinearScanFinds) {
    Scratch scratch;
    ASSERT_TRUE(makeLargeDatabase(scratch.file("large.adb"), 20000));
    IndexFile file;
    ASSERT_TRUE(file.open(scratch.file("large.adb"), IndexFile::Mode::ReadOnly));
    KeyList keys;
    keys.fill(&file);
    // The reference answer: lower both sides and walk up from row 0, so the first hit is the
    // lowest row. The casts to unsigned char keep tolower defined for negative chars.
    auto linear = [&](std::string typed) -> long {
        for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (std::size_t row = 0; row < keys.size(); ++row) {
            std::string shown = keys.shown(row);
            for (char& c : shown) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (shown.rfind(typed, 0) == 0) return static_cast<long>(row);
        }
        return -1;
    };
    for (const char* typed : {"c", "Create", "createwindowget", "SETTEXTFONT1", "Pen", "penpen", "zz", "Focus9",
                              "statekeykey", "_", "Box", "boxboxbox"})
        EXPECT_EQ(keys.prefixMatch(typed), linear(typed)) << typed;
}

TEST_F(KeyListTest, TheListsOwnSearchGoesOnToTheNextRowThatBeginsSoAndWrapsRound) {
    const long first = keys.prefixMatch("c");
    ASSERT_GE(first, 0);
    struct Case {
        long after;
        long expected;
    };
    // The search starts at the row after the given one, so -1 means from the top. Four shown forms
    // begin with c, which leaves room for first + 2.
    const Case cases[] = {{-1, first}, {first, first + 1}, {first + 1, first + 2}, {first - 1, first}};
    for (const Case& c : cases) EXPECT_EQ(keys.prefixMatchAfter(c.after, "c"), c.expected) << c.after;
    // Past the last row that begins so, back to the first.
    long last = first;
    while (keys.prefixMatchAfter(last, "c") != first) last = keys.prefixMatchAfter(last, "c");
    // The walk above ends only because the search wraps to the first match. Both cases of the
    // letter are accepted, as the search ignores case.
    EXPECT_EQ(shownAt(last).substr(0, 1) == "c" || shownAt(last).substr(0, 1) == "C", true);
    EXPECT_EQ(keys.prefixMatchAfter(0, "zz"), -1);
}

TEST_F(KeyListTest, ItReadsTheDatabaseAsItIsAndNothingWithoutOne) {
    ASSERT_EQ(file.put("AbortDoc", std::string("[@Key]AbortDoc\n")), IndexFile::PutStatus::Ok);
    // The list was not filled again, yet it counts the new key, which sorts ahead of the C names
    // and so takes row 0.
    EXPECT_EQ(keys.size(), 11u);
    EXPECT_EQ(keys.key(0), "AbortDoc");
    // With 11 rows the last is 10; one past it gives an empty string.
    EXPECT_EQ(keys.key(11), "");
    KeyList none;
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.prefixMatch("a"), -1);
    EXPECT_EQ(none.fuzzyMatch("a"), -1);
    EXPECT_EQ(none.exactMatch("AbortDoc"), -1);
    // The list still points at the file here, and must read as empty once that is closed.
    file.close();
    EXPECT_EQ(keys.size(), 0u);
    EXPECT_EQ(keys.shown(0), "");
}

TEST(KeyListMembers, TheNextRowOfAShownFormIsFoundAmongTheRowsOfItsName) {
    Scratch scratch;
    std::vector<Record> records;
    for (const char* k : {"CWnd::Show", "ShowA", "CView::Show", "CWx::Show", "Show"}) records.push_back({k, ""});
    ASSERT_TRUE(makeDatabase(scratch.file("m.adb"), records));
    IndexFile file;
    ASSERT_TRUE(file.open(scratch.file("m.adb")));
    KeyList keys;
    keys.fill(&file);
    // In key order: Show, Show CView, Show CWnd, Show CWx, ShowA.
    const long view = keys.exactMatch("CView::Show"), wnd = keys.exactMatch("CWnd::Show"), wx = keys.exactMatch("CWx::Show");
    ASSERT_GE(view, 0);
    // "Show" and "Show CView" sort earlier and share the first letters, but the search must land
    // on the first row that matches all of "show cw".
    EXPECT_EQ(keys.prefixMatch("show cw"), wnd);
    EXPECT_EQ(keys.prefixMatchAfter(wnd, "show cw"), wx);
    EXPECT_EQ(keys.prefixMatchAfter(wx, "show cw"), wnd);  // round to the first
    // The starting row need not match: from "Show CView" the next match is simply the row below.
    EXPECT_EQ(keys.prefixMatchAfter(view, "show cw"), wnd);
    EXPECT_EQ(keys.prefixMatch("show cx"), -1);
}
