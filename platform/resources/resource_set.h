// The resources one program carries, found by name ignoring case as the
// platform finds them. A program (or a library of shared windows) adds its
// set once; the sets live in the platform context.
#pragma once

#include "../user/message_calls.h"
#include "dialog_template.h"

#include <span>

namespace platform::resources {

// A bitmap as pixel art: one string per row, one character per pixel, each
// character's colour given by the palette ("k" black, "w" white ...).
struct BitmapPaletteEntry {
    char key;
    COLORREF color;
};
struct BitmapResource {
    const char* name = nullptr;
    int width = 0;
    int height = 0;
    std::span<const char* const> rows;
    std::span<const BitmapPaletteEntry> palette;
};

// Accelerator flags, as a table line gives them.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;
// One line: a virtual key (with FVIRTKEY) or a character, and its command.
struct AcceleratorEntry {
    BYTE flags = 0;
    WORD key = 0;
    WORD command = 0;
};
struct AcceleratorTable {
    const char* name = nullptr;
    std::span<const AcceleratorEntry> entries;
};

struct ResourceSet {
    std::span<const DialogTemplate* const> dialogs;
    std::span<const BitmapResource* const> bitmaps = {};
    std::span<const AcceleratorTable* const> accelerators = {};
};

// The set is kept by address, so it is a constant of the program; adding
// the same set twice keeps one.
void addResourceSet(const ResourceSet& set);
const DialogTemplate* findDialog(const char* name);
const BitmapResource* findBitmap(const char* name);
const AcceleratorTable* findAccelerators(const char* name);
const AcceleratorTable* acceleratorsOf(HACCEL table);

}  // namespace platform::resources

// A new bitmap of the named resource, or 0 when no set has it. A name may
// also be a small number in a name's place.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
// A handle on the named table, 0 when no set has it.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// A key message matching a line of the table becomes WM_COMMAND to the
// window, with the command in wParam and 1 in HIWORD(lParam); TRUE then.
BOOL TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

namespace platform::resources {

}  // namespace platform::resources
