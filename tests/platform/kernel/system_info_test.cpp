/*
 * Checks the version number, the tick counter and virtual-key translation of the platform layer
 * against fixed expected values. The tick test alone changes shared state: it installs its own
 * tick source, then removes it and resets the context before it ends.
 */
#include "platform/context.h"
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(SystemInfo, VersionIsPlatform310OnDos50) {
    DWORD version = GetVersion();
    EXPECT_EQ(LOBYTE(LOWORD(version)), 3);
    EXPECT_EQ(HIBYTE(LOWORD(version)), 10);
    // The DOS half has its major number in the high byte, the reverse of the Windows half above.
    EXPECT_EQ(HIBYTE(HIWORD(version)), 5);
    EXPECT_EQ(LOBYTE(HIWORD(version)), 0);
}

TEST(SystemInfo, TickCountRunsAndCanBeDriven) {
    DWORD first = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Unsigned subtraction gives the right elapsed time even if the counter wraps between the
    // calls; 19 leaves room for rounding to whole milliseconds.
    EXPECT_GE(GetTickCount() - first, 19u);
    DWORD fake = 1000;
    // The source holds a reference to fake, so it must be removed before fake goes out of scope.
    platform::setTickCountSource([&] { return fake; });
    EXPECT_EQ(GetTickCount(), 1000u);
    fake = 0xFFFFFFFFu;
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
    platform::setTickCountSource(nullptr);
    EXPECT_NE(GetTickCount(), 0xFFFFFFFFu);
    platform::resetContext();
}

TEST(SystemInfo, MapsVirtualKeysToPcScanCodesAndBack) {
    struct Case {
        UINT virtualKey;
        UINT scanCode;
        UINT character;
    } cases[] = {
        {0x70, 0x3B, 0},     // F1
        {0x79, 0x44, 0},     // F10
        {0x7A, 0x57, 0},     // F11
        {0x7B, 0x58, 0},     // F12
        {'V', 0x2F, 'V'},    {'A', 0x1E, 'A'}, {'0', 0x0B, '0'}, {'1', 0x02, '1'},
        {0x11, 0x1D, 0},     // Ctrl
        {0x10, 0x2A, 0},     // Shift
        {0x12, 0x38, 0},     // Alt
        {0x0D, 0x1C, '\r'},  // Enter
        {0x1B, 0x01, 0x1B},  // Escape
        {0x26, 0x48, 0},     // Up
        {0x20, 0x39, ' '},   {0xBA, 0x27, ';'}, {0xDC, 0x2B, '\\'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapVirtualKey(c.virtualKey, 0), c.scanCode) << c.virtualKey;
        EXPECT_EQ(MapVirtualKey(c.scanCode, 1), c.virtualKey) << c.virtualKey;
        EXPECT_EQ(MapVirtualKey(c.virtualKey, 2), c.character) << c.virtualKey;
    }
    EXPECT_EQ(MapVirtualKey(0x68, 0), 0x48u);  // number pad 8 shares Up's scan code
    EXPECT_EQ(MapVirtualKey(0xFF, 0), 0u);
    EXPECT_EQ(MapVirtualKey(0x70, 7), 0u);
}

}  // namespace
