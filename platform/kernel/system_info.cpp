/*
 * Reports the platform version, the running time and the mapping between key codes. The version is
 * a constant and the key mapping a search through a fixed table. The tick count comes from the
 * monotonic clock, unless setTickCountSource has put a source into the kernel state, which
 * GetTickCount asks first on each call.
 */
#include "system_info.h"

#include "kernel_state.h"

#include <time.h>

namespace {

// One key of the table. A character of 0 means that the key yields none, and letters are held as
// capitals.
struct KeyRow {
    BYTE virtualKey;
    BYTE scanCode;
    char character;
};

// US layout. Where two keys share a scan code (the arrows and the number pad)
// the first row wins when mapping back from the scan code.
constexpr KeyRow kKeys[] = {
    {0x08, 0x0E, '\b'}, {0x09, 0x0F, '\t'}, {0x0D, 0x1C, '\r'}, {0x10, 0x2A, 0},    {0x11, 0x1D, 0},
    {0x12, 0x38, 0},    {0x14, 0x3A, 0},    {0x1B, 0x01, 0x1B}, {0x20, 0x39, ' '},  {0x21, 0x49, 0},
    {0x22, 0x51, 0},    {0x23, 0x4F, 0},    {0x24, 0x47, 0},    {0x25, 0x4B, 0},    {0x26, 0x48, 0},
    {0x27, 0x4D, 0},    {0x28, 0x50, 0},    {0x2D, 0x52, 0},    {0x2E, 0x53, 0},    {0x30, 0x0B, '0'},
    {0x31, 0x02, '1'},  {0x32, 0x03, '2'},  {0x33, 0x04, '3'},  {0x34, 0x05, '4'},  {0x35, 0x06, '5'},
    {0x36, 0x07, '6'},  {0x37, 0x08, '7'},  {0x38, 0x09, '8'},  {0x39, 0x0A, '9'},  {'A', 0x1E, 'A'},
    {'B', 0x30, 'B'},   {'C', 0x2E, 'C'},   {'D', 0x20, 'D'},   {'E', 0x12, 'E'},   {'F', 0x21, 'F'},
    {'G', 0x22, 'G'},   {'H', 0x23, 'H'},   {'I', 0x17, 'I'},   {'J', 0x24, 'J'},   {'K', 0x25, 'K'},
    {'L', 0x26, 'L'},   {'M', 0x32, 'M'},   {'N', 0x31, 'N'},   {'O', 0x18, 'O'},   {'P', 0x19, 'P'},
    {'Q', 0x10, 'Q'},   {'R', 0x13, 'R'},   {'S', 0x1F, 'S'},   {'T', 0x14, 'T'},   {'U', 0x16, 'U'},
    {'V', 0x2F, 'V'},   {'W', 0x11, 'W'},   {'X', 0x2D, 'X'},   {'Y', 0x15, 'Y'},   {'Z', 0x2C, 'Z'},
    {0x60, 0x52, '0'},  {0x61, 0x4F, '1'},  {0x62, 0x50, '2'},  {0x63, 0x51, '3'},  {0x64, 0x4B, '4'},
    {0x65, 0x4C, '5'},  {0x66, 0x4D, '6'},  {0x67, 0x47, '7'},  {0x68, 0x48, '8'},  {0x69, 0x49, '9'},
    {0x6A, 0x37, '*'},  {0x6B, 0x4E, '+'},  {0x6D, 0x4A, '-'},  {0x6E, 0x53, '.'},  {0x6F, 0x35, '/'},
    {0x70, 0x3B, 0},    {0x71, 0x3C, 0},    {0x72, 0x3D, 0},    {0x73, 0x3E, 0},    {0x74, 0x3F, 0},
    {0x75, 0x40, 0},    {0x76, 0x41, 0},    {0x77, 0x42, 0},    {0x78, 0x43, 0},    {0x79, 0x44, 0},
    {0x7A, 0x57, 0},    {0x7B, 0x58, 0},    {0x90, 0x45, 0},    {0x91, 0x46, 0},    {0x13, 0x45, 0},
    {0xBA, 0x27, ';'},  {0xBB, 0x0D, '='},  {0xBC, 0x33, ','},  {0xBD, 0x0C, '-'},  {0xBE, 0x34, '.'},
    {0xBF, 0x35, '/'},  {0xC0, 0x29, '`'},  {0xDB, 0x1A, '['},  {0xDC, 0x2B, '\\'}, {0xDD, 0x1B, ']'},
    {0xDE, 0x28, '\''},
};

}  // namespace

DWORD GetVersion() { return 0x05000A03; }

DWORD GetTickCount() {
    platform::KernelState& state = platform::kernelState();
    if (state.tickSource) return state.tickSource();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Computed in 64 bits, since the seconds times 1000 may not fit in 32. Example: 12 s and
    // 345678901 ns give 12345.
    unsigned long long ms = static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                            static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL;
    // Keeps the low 32 bits, so the count starts again at 0 after about 49.7 days. Unsigned
    // subtraction of two counts still gives the right interval across one wrap.
    return static_cast<DWORD>(ms);
}

// Searches from the top and stops at the first match, so the order of the rows decides between
// keys that share a scan code. Type 1 with 0x48 gives 0x26, because that row stands before the one
// for 0x68.
UINT MapVirtualKey(UINT code, UINT mapType) {
    for (const KeyRow& row : kKeys) {
        switch (mapType) {
            case 0:
                if (row.virtualKey == code) return row.scanCode;
                break;
            case 1:
                if (row.scanCode == code) return row.virtualKey;
                break;
            case 2:
                // The cast through BYTE keeps a character above 0x7F from being sign-extended into
                // a large UINT.
                if (row.virtualKey == code) return static_cast<BYTE>(row.character);
                break;
            default: return 0;
        }
    }
    return 0;
}

namespace platform {
// Passing an empty function brings the real clock back, as GetTickCount tests the source before
// calling it.
void setTickCountSource(std::function<DWORD()> source) { kernelState().tickSource = std::move(source); }
}  // namespace platform
