// The stack of open top-level windows: ten at most, each taken out by itself.
#include "ui/window_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Makes a handle from a small number, with no real window behind it. 0 would give the null handle,
// so the tests count from 1.
HWND handle(int n) { return HWND(static_cast<WORD>(n)); }

// Lists the handle values from index 0 up, in the order of pushing, so that a test can compare
// them with plain numbers.
std::vector<int> contents(const WindowList& list) {
    std::vector<int> out;
    for (std::size_t i = 0; i < list.count(); ++i) out.push_back(list.at(i).value);
    return out;
}

}  // namespace

TEST(WindowList, AnEleventhPushIsNotStoredAndTheTenStay) {
    WindowList list;
    for (int n = 1; n <= 10; ++n) EXPECT_TRUE(list.push(handle(n))) << n;
    EXPECT_FALSE(list.push(handle(11)));
    EXPECT_EQ(list.count(), 10);
    EXPECT_FALSE(list.contains(handle(11)));
    EXPECT_EQ(list.at(9), handle(10));
    // Ten entries have the indexes 0 to 9; an index past the last one gives a null handle.
    EXPECT_EQ(list.at(10), HWND());
    // Room again once one goes.
    EXPECT_TRUE(list.remove(handle(4)));
    EXPECT_TRUE(list.push(handle(11)));
    // Removing 4 moved the later entries down by one, so the newcomer lands at index 9 again.
    EXPECT_EQ(list.at(9), handle(11));
}

TEST(WindowList, EachWindowTakesOutItsOwnHandleWhereverItStands) {
    struct Case {
        const char* what;
        std::vector<int> removed;
        std::vector<int> left;
    };
    const Case cases[] = {
        {"the top", {4}, {1, 2, 3}},
        {"one in the middle", {2}, {1, 3, 4}},
        {"out of order", {3, 2}, {1, 4}},
        {"one not listed changes nothing", {9}, {1, 2, 3, 4}},
        {"the same twice", {2, 2}, {1, 3, 4}},
    };
    // A fresh list of 1 to 4 for each case. Taking out 3 and then 2 leaves 1 and 4 in their old
    // order; the second removal of 2 finds nothing and changes nothing.
    for (const Case& c : cases) {
        WindowList list;
        for (int n = 1; n <= 4; ++n) list.push(handle(n));
        for (int n : c.removed) list.remove(handle(n));
        EXPECT_EQ(contents(list), c.left) << c.what;
    }
}

TEST(WindowList, NullAndRepeatedHandlesAreNotPushed) {
    WindowList list;
    EXPECT_FALSE(list.push(HWND()));
    EXPECT_TRUE(list.push(handle(5)));
    // The refused repeat adds no second entry, so a single remove is enough to take a window out.
    EXPECT_FALSE(list.push(handle(5)));
    EXPECT_EQ(list.count(), 1);
}
