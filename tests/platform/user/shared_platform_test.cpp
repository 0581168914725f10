// One platform per process: a library loaded with LoadLibrary shares the
// program's window table, display and context.
#include "platform/context.h"
#include "platform/user/test_driver.h"
#include "platform/user/user_state.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

namespace {

LRESULT mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

template <class F>
F procOf(HINSTANCE library, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(library, name));
}

TEST(SharedPlatform, ALoadedLibrarySeesTheProgramsWindowsDisplayAndContext) {
    platform::TestDriver driver;
    WNDCLASS wc{};
    wc.lpfnWndProc = mainProc;
    wc.lpszClassName = "SharedPlatformMain";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND main = CreateWindow("SharedPlatformMain", "program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                             HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(main);

    HINSTANCE library = LoadLibrary("platformprobe.dll");  // libplatformprobe.so beside the program
    // LoadLibrary reports failure as a value below 32, so a nonzero handle alone does not prove
    // success.
    ASSERT_GE(library.value, 32u);
    auto isWindow = procOf<BOOL (*)(WORD)>(library, "probeIsWindow");
    auto findWindow = procOf<WORD (*)(const char*)>(library, "probeFindWindow");
    auto display = procOf<const void* (*)()>(library, "probeDisplay");
    auto context = procOf<const void* (*)()>(library, "probeContext");
    auto makeWindow = procOf<WORD (*)()>(library, "probeMakeWindow");
    ASSERT_TRUE(isWindow && findWindow && display && context && makeWindow);

    EXPECT_TRUE(isWindow(main.value));
    EXPECT_EQ(findWindow("SharedPlatformMain"), main.value);
    // Addresses are compared, not contents: a second copy of the display inside the library could
    // look the same but would live elsewhere.
    EXPECT_EQ(display(), &platform::user::display());
    EXPECT_EQ(display(), static_cast<const void*>(&driver.display()));
    EXPECT_EQ(context(), &platform::context());

    // And the other way: a window the library makes is the program's too.
    HWND fromLibrary(makeWindow());
    // The probe returns 0 when it can't register its class or create the window.
    ASSERT_TRUE(fromLibrary);
    EXPECT_EQ(FindWindow("ProbeLibraryWindow", nullptr), fromLibrary);
    EXPECT_TRUE(IsWindow(fromLibrary));
    DestroyWindow(main);
    // The program destroyed the window, and the library's own lookup must see it gone.
    EXPECT_FALSE(isWindow(main.value));
    // The window goes before the library is freed, because its window procedure is code inside
    // that library.
    DestroyWindow(fromLibrary);
    FreeLibrary(library);
}

}  // namespace
