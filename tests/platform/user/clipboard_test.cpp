// The clipboard: opening, text in a global block, sharing with other programs.
#include "window_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using platform::TestDriver;

namespace {

// Puts text on the clipboard through a global memory block, reads it back, and compares it with
// the text the driver's display shares with other programs. Each successful OpenClipboard is
// followed by CloseClipboard before the next open is expected to work, since there is room for one
// opener at a time.
HGLOBAL textBlock(const char* text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(std::strlen(text) + 1));
    std::strcpy(static_cast<char*>(GlobalLock(block)), text);
    GlobalUnlock(block);
    return block;
}

std::string readText(HGLOBAL block) {
    const char* p = static_cast<const char*>(GlobalLock(block));
    // A null pointer becomes an empty string, as std::string must not be built from null.
    std::string s = p ? p : "";
    GlobalUnlock(block);
    return s;
}

TEST(Clipboard, TextGoesInAndOutAndToOtherPrograms) {
    TestDriver driver;
    WindowLog log;
    HWND w = log.make("w", WS_POPUP, RECT{0, 0, 10, 10});
    EXPECT_FALSE(EmptyClipboard());  // not open
    ASSERT_TRUE(OpenClipboard(w));
    EXPECT_FALSE(OpenClipboard(w));  // one opener at a time
    EXPECT_TRUE(EmptyClipboard());
    HGLOBAL block = textBlock("#include <windows.h>");
    // After a successful call the clipboard owns the block, so the test does not free it.
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), w);
    std::string shared;
    ASSERT_TRUE(driver.display().clipboard().text(shared));
    EXPECT_EQ(shared, "#include <windows.h>");
    EXPECT_FALSE(GetClipboardData(CF_TEXT));  // closed
    ASSERT_TRUE(OpenClipboard(HWND()));
    EXPECT_EQ(readText(GetClipboardData(CF_TEXT)), "#include <windows.h>");
    EXPECT_FALSE(GetClipboardData(CF_BITMAP));
    CloseClipboard();
    // No window has this handle. The clipboard was closed just above, so the refusal cannot come
    // from another opener.
    EXPECT_FALSE(OpenClipboard(HWND(0x2222)));
}

TEST(Clipboard, TextOfferedByAnotherProgramIsReadable) {
    TestDriver driver;
    driver.display().clipboard().setText("from elsewhere");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(HWND()));
    EXPECT_EQ(readText(GetClipboardData(CF_TEXT)), "from elsewhere");
    CloseClipboard();
    // Set after the first text was already fetched once, so a stale copy would show.
    driver.display().clipboard().setText("changed");
    ASSERT_TRUE(OpenClipboard(HWND()));
    EXPECT_EQ(readText(GetClipboardData(CF_TEXT)), "changed");
    CloseClipboard();
}

}  // namespace
