// Registering the program's window classes, subclassing a window for a
// while, and putting text on the clipboard.
#include "ui/window_helpers.h"

#include "platform/user/test_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using platform::TestDriver;

namespace {

// Tries three helpers on a test display: registering a window class, subclassing a window for a
// limited time, and copying text to the clipboard. The classes here share this procedure, whose
// answer of 1 to WM_USER lets the subclass test tell from the reply which procedures ran. Each
// test makes its own driver first, then registers a class and creates a window of it.
LRESULT plainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) return 1;
    return DefWindowProc(h, m, w, l);
}

TEST(WindowHelpers, AnAppClassHasTheProgramsStyleExtraBytesCursorAndBrush) {
    TestDriver driver;
    ASSERT_NE(RegisterAppClass("dadwin", plainProc), 0);
    EXPECT_EQ(RegisterAppClass("dadwin", plainProc), 0);  // once only
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(HINSTANCE(), "dadwin", &wc));
    EXPECT_EQ(wc.style, 0x200B);
    EXPECT_EQ(wc.cbWndExtra, 4);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.hCursor, LoadCursor(HINSTANCE(), IDC_ARROW));
    EXPECT_EQ(wc.hIcon, LoadIcon(HINSTANCE(), IDI_APPLICATION));
    EXPECT_EQ(wc.hbrBackground, HBRUSH(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(wc.lpszMenuName, nullptr);
    HWND w = CreateWindow("dadwin", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
    int object = 0;
    // Slot 0 must give back the whole pointer, even where a pointer is wider than the four extra
    // bytes the class declares.
    SetWindowLong(w, 0, reinterpret_cast<LONG_PTR>(&object));
    EXPECT_EQ(reinterpret_cast<int*>(GetWindowLong(w, 0)), &object);
    EXPECT_FALSE(UnregisterAppClass("dadwin"));  // a window still uses it
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterAppClass("dadwin"));
}

TEST(WindowHelpers, ASubclassReplacesTheProcedureWhileItLives) {
    TestDriver driver;
    RegisterAppClass("textlinewin", plainProc);
    HWND w = CreateWindow("textlinewin", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
    // A lambda converts to a window procedure only if it captures nothing, so it reaches the
    // subclass through this static pointer.
    static WindowSubclass* current = nullptr;
    {
        WindowSubclass sub(
            [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                if (m == WM_USER) return 2 + current->callPrevious(m, wp, lp);
                return CallWindowProc(current->previous(), h, m, wp, lp);
            },
            w);
        // Set before WM_USER is sent, because the lambda follows this pointer without checking it.
        current = &sub;
        EXPECT_EQ(sub.previous(), &plainProc);
        // The subclass adds 2 to the 1 from plainProc, so 3 shows that both ran; 2 or 1 would mean
        // one was left out.
        EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 3);
    }
    current = nullptr;
    // Leaving the block destroyed the subclass, which put plainProc back, so the plain answer
    // returns.
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 1);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLong(w, GWL_WNDPROC)), &plainProc);
    // A window that goes before its subclass leaves nothing to put back.
    auto late = std::make_unique<WindowSubclass>(plainProc, w);
    DestroyWindow(w);
    late.reset();
}

TEST(WindowHelpers, TextGoesOnTheClipboardUnlessItIsHeldOpen) {
    TestDriver driver;
    RegisterAppClass("quilldex", plainProc);
    HWND w = CreateWindow("quilldex", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(CopyTextToClipboard(w, "#include <windows.h>\r\n"));
    std::string shared;
    ASSERT_TRUE(driver.display().clipboard().text(shared));
    EXPECT_EQ(shared, "#include <windows.h>\r\n");
    ASSERT_TRUE(OpenClipboard(HWND()));
    HGLOBAL block = GetClipboardData(CF_TEXT);
    // The block holds 22 characters and the closing zero, 23 bytes. It belongs to the clipboard,
    // so it is neither changed nor freed here.
    EXPECT_EQ(GlobalSize(block), std::strlen("#include <windows.h>\r\n") + 1);
    // A refused copy returns false and leaves the earlier text in place, as the later reading
    // shows.
    EXPECT_FALSE(CopyTextToClipboard(w, "other"));  // someone has it open
    CloseClipboard();
    ASSERT_TRUE(driver.display().clipboard().text(shared));
    EXPECT_EQ(shared, "#include <windows.h>\r\n");
    // Empty text is a valid copy, not a failure.
    EXPECT_TRUE(CopyTextToClipboard(w, ""));
}

}  // namespace
