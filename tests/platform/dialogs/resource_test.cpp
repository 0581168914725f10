// Resources found by name ignoring case: bitmaps and accelerator tables.
#include "platform/resources/program_bitmaps.h"
#include "platform/user/test_driver.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <vector>

using platform::TestDriver;
using namespace platform::resources;

namespace {

// Each line holds flags, key and command. The last has no FVIRTKEY, so it matches the character
// '?' whatever keys produce it, while the others match a virtual key together with its modifiers.
constexpr AcceleratorEntry kAccelLines[] = {
    {FVIRTKEY, VK_F1, 2000},
    {FVIRTKEY | FCONTROL, 'S', 101},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', 102},
    {FVIRTKEY | FALT, VK_RETURN, 103},
    {0, '?', 104},
};
constexpr AcceleratorTable kAccels{"ACCELS", kAccelLines};
constexpr const AcceleratorTable* kTables[] = {&kAccels};
constexpr ResourceSet kResources{{}, {}, kTables};

// Points at a vector local to the running test. mainProc uses it unchecked, so it must be set
// before an accelerator command can arrive, and it is cleared before the vector goes away.
std::vector<WPARAM>* commands = nullptr;

LRESULT CALLBACK mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // In 16-bit Windows a WM_COMMAND from an accelerator has 1 in the high word of lParam, while
    // one from a menu has 0. Commands of the menu kind are thus not recorded.
    if (message == WM_COMMAND && HIWORD(static_cast<DWORD>(lParam)) == 1) {
        commands->push_back(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(Resources, TheProgramBitmapsLoadByNameInAnyCase) {
    TestDriver driver;
    addResourceSet(ProgramBitmaps());
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {{"COMBO", 16, 18}, {"combod", 16, 18}, {"Slot", 16, 18},
                          {"rock", 48, 48},  {"VTL", 64, 48},    {"setupbmp", 32, 32}};
    for (const Case& c : cases) {
        HBITMAP b = LoadBitmap(HINSTANCE(), c.name);
        ASSERT_TRUE(b) << c.name;
        BITMAP info{};
        GetObject(b, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, c.width) << c.name;
        EXPECT_EQ(info.bmHeight, c.height) << c.name;
        DeleteObject(b);
    }
    EXPECT_FALSE(LoadBitmap(HINSTANCE(), "NOSUCH"));
    // The pressed button differs from the raised one.
    HBITMAP up = LoadBitmap(HINSTANCE(), "COMBO"), down = LoadBitmap(HINSTANCE(), "COMBOD");
    // Pixels of a bitmap are read through a memory DC. Selecting the second bitmap releases the
    // first, and the DC goes before both, because a bitmap still selected into a DC cannot be
    // deleted.
    HDC dc = CreateCompatibleDC(HDC());
    SelectObject(dc, up);
    COLORREF raisedEdge = GetPixel(dc, 1, 5);
    SelectObject(dc, down);
    COLORREF pressedEdge = GetPixel(dc, 1, 5);
    DeleteDC(dc);
    EXPECT_EQ(raisedEdge, RGB(255, 255, 255));
    EXPECT_EQ(pressedEdge, RGB(128, 128, 128));
    DeleteObject(up);
    DeleteObject(down);
}

TEST(Resources, AcceleratorsTurnKeysIntoCommands) {
    TestDriver driver;
    addResourceSet(kResources);
    std::vector<WPARAM> seen;
    commands = &seen;
    WNDCLASS wc;
    wc.lpfnWndProc = mainProc;
    wc.lpszClassName = "accelmain";
    RegisterClass(&wc);
    HWND main = CreateWindow("accelmain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, HWND(), HMENU(),
                             HINSTANCE(), nullptr);
    HACCEL table = LoadAccelerators(HINSTANCE(), "accels");
    ASSERT_TRUE(table);
    // A second load under another spelling must give the same handle, not a second table.
    EXPECT_EQ(LoadAccelerators(HINSTANCE(), "ACCELS"), table);
    EXPECT_FALSE(LoadAccelerators(HINSTANCE(), "OTHER"));
    driver.runUntilIdle();
    // A message that matched an accelerator skips the rest of the loop; passing it on as well
    // would let the window see the key in addition to the command.
    auto pump = [&] {
        MSG msg;
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            if (TranslateAccelerator(main, table, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    };
    driver.pressKey(VK_F1);
    driver.pressKey('S', TestDriver::Control);
    // Shift must select 102 and not also match the Control+S line, so modifiers have to agree
    // exactly. The plain S that follows adds nothing to the list for the same reason.
    driver.pressKey('S', TestDriver::Control | TestDriver::Shift);
    driver.pressKey('S');  // no line for a plain S
    driver.pressKey(VK_RETURN, TestDriver::Alt);
    driver.typeText("?");
    pump();
    EXPECT_EQ(seen, (std::vector<WPARAM>{2000, 101, 102, 103, 104}));
    commands = nullptr;
}

}  // namespace
