// The programs' bitmaps as pixel art, one character a pixel: the slot's
// drop-down button ("COMBO", pressed "COMBOD") and its empty mark ("SLOT"),
// the tutor's picture ("ROCK"), the About box picture ("VTL") and the
// installer's background tile ("SETUPBMP").
#include "program_bitmaps.h"

namespace platform::resources {

namespace {

// One palette serves all the pictures below, so a changed colour shows in each picture that uses
// its key. LoadBitmap takes the first entry whose key equals the character; a second entry for the
// same key would have no effect. Both '.' and 'w' are white: '.' is painted as solid white, not
// left transparent. A character missing from this table also comes out white, so a mistyped key
// shows as a white pixel rather than as an error.
constexpr BitmapPaletteEntry kPalette[] = {
    {'k', RGB(0, 0, 0)},       {'w', RGB(255, 255, 255)}, {'g', RGB(192, 192, 192)}, {'l', RGB(224, 224, 224)},
    {'d', RGB(128, 128, 128)}, {'.', RGB(255, 255, 255)}, {'c', RGB(0, 255, 255)},   {'b', RGB(0, 0, 160)},
    {'n', RGB(0, 0, 96)},      {'t', RGB(0, 128, 128)},
};

// COMBO, 16 x 18.
constexpr const char* kComboRows[] = {
    "kkkkkkkkkkkkkkkk",
    "kwwwwwwwwwwwwwdk",
    "kwgggggggggggddk",
    "kwgggggggggggddk",
    "kwgggggggggggddk",
    "kwgggggggggggddk",
    "kwggkkkkkkkggddk",
    "kwgggkkkkkgggddk",
    "kwggggkkkggggddk",
    "kwgggggkgggggddk",
    "kwgggggggggggddk",
    "kwgggggggggggddk",
    "kwggkkkkkkkggddk",
    "kwgggggggggggddk",
    "kwgggggggggggddk",
    "kwdddddddddddddk",
    "kwdddddddddddddk",
    "kkkkkkkkkkkkkkkk",
};
// The size is typed by hand and must agree with the rows: LoadBitmap returns 0 unless there are
// exactly 18 strings, while a string shorter than 16 characters is filled up with white and a
// longer one is cut. The raised look comes from 'w' along the top and left and a double 'd' along
// the bottom and right.
constexpr BitmapResource kCombo{"COMBO", 16, 18, kComboRows, kPalette};

// COMBOD, 16 x 18.
constexpr const char* kCombodRows[] = {
    "kkkkkkkkkkkkkkkk",
    "kddddddddddddddk",
    "kdgggggggggggggk",
    "kdgggggggggggggk",
    "kdgggggggggggggk",
    "kdgggggggggggggk",
    "kdgggggggggggggk",
    "kdgggkkkkkkkgggk",
    "kdggggkkkkkggggk",
    "kdgggggkkkgggggk",
    "kdggggggkggggggk",
    "kdgggggggggggggk",
    "kdgggggggggggggk",
    "kdgggkkkkkkkgggk",
    "kdgggggggggggggk",
    "kdgggggggggggggk",
    "kdgggggggggggggk",
    "kkkkkkkkkkkkkkkk",
};
// The pressed look comes from a 'd' line along the top and left, with no light edge, and from
// moving the arrow and the bar under it one pixel right and down. Counting from 0, the arrow's tip
// is at column 7, row 9 in COMBO and at column 8, row 10 here. A change to the mark in one picture
// needs the same change in the other to keep that step.
constexpr BitmapResource kCombod{"COMBOD", 16, 18, kCombodRows, kPalette};

// SLOT, 16 x 18.
constexpr const char* kSlotRows[] = {
    "................",
    "................",
    "................",
    "..dddddddddddw..",
    "..dkkkkkkkkkkw..",
    "..dk.........w..",
    "..dk.........w..",
    "..dk.........w..",
    "..dk.........w..",
    "..dk.........w..",
    "..dk.........w..",
    "..dk.........w..",
    "..dk.........w..",
    "..dk.........w..",
    "..dwwwwwwwwwww..",
    "................",
    "................",
    "................",
};
// The dark top and left lines enclose a 9 by 9 interior, columns 4 to 12 and rows 5 to 13. The
// right and bottom edges are 'w', which gives the same pixels as the '.' around them.
constexpr BitmapResource kSlot{"SLOT", 16, 18, kSlotRows, kPalette};

// ROCK, 48 x 48.
constexpr const char* kRockRows[] = {
    "................................................",
    "................................................",
    "................................................",
    "................................................",
    "................................................",
    "................................................",
    "................................................",
    "................................................",
    "................................................",
    "................................................",
    "................................................",
    "................................................",
    "........................k.......................",
    ".................kkkkkkkkkkkkkkk................",
    "..............kkkkwwwwwllllllllkkkk.............",
    "............kkkwwwwwwlllllllllllllkkk...........",
    "...........kkwwwwwwlllllllllllllllllkk..........",
    ".........kkwwwwwwlllllllllllllllllllllkk........",
    "........kkwwwwwwlllllllllllllllllllllllkk.......",
    ".......kkwwwwwlllllllllllllllllllllllgggkk......",
    "......kkwwwwlllllllldllllllllllllllggggggkk.....",
    "......kwwwllllllllllldlllllllllllgggggggggk.....",
    ".....kkwwllllllllllllldlllllllllggggggggggkk....",
    ".....kwllllllllllllllldlllllllgggggggggggggk....",
    "....kkllllllllllllllllldllllggggggdggggggggkk...",
    "....kllllllllllllllllllldlggggggggggggggggggk...",
    "....klllllllllllllllllllggggggggggggggggggggk...",
    "....kllllllllllllllllllgggggggggggggggggggggk...",
    "...kkllllllllllllllllgggggggggggggggggggggggkk..",
    "....kllllllllllllllgggggggggggggggggggggggddk...",
    "....kllllllllllllgggggggggggggdgggggggggddddk...",
    "....klllllllllllgggggggggggggggdggggggddddddk...",
    "....kkllllllllgdgggggggggggggggggggggddddddkk...",
    ".....kllllllgggggggggggggggggggggggddddddddk....",
    ".....kklllgggggggggggggggggggggggdddddddddkk....",
    "......kllggggggggggggggggggggggdddddddddddk.....",
    "......kkggggggggggggggggggggggdddddddddddkk.....",
    ".......kkgggggggggggggggggggddddddddddddkk......",
    "........kkggggggggggggggggdddddddddddddkk.......",
    ".........kkgggggggggggggddddddddddddddkk........",
    "...........kkggggggggggdddddddddddddkk..........",
    "............kkkggggggdddddddddddddkkk...........",
    "..............kkkkgddddddddddddkkkk.............",
    ".................kkkkkkkkkkkkkkk................",
    "........................k.......................",
    "......llllllllllllllllllllllllllllllllllll......",
    "................................................",
    "................................................",
};
// The outline is symmetrical about column 24 and row 28: its tips are at rows 12 and 44, and row
// 28 is the widest, from column 3 to column 45. A change to one side needs its mirror image to
// keep the shape. The shading goes from 'w' and 'l' at the upper left through 'g' to 'd' at the
// lower right.
constexpr BitmapResource kRock{"ROCK", 48, 48, kRockRows, kPalette};

// VTL, 64 x 48.
constexpr const char* kVtlRows[] = {
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccclwdwlcc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccclwdwlccc",
    "ccccccckkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkcccccccccclwdwlcccc",
    "ccccccckbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbkccccccccclwdwlccccc",
    "ccccccckbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbkcccccccclwdwlcccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbkccccccclwdwlccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbkcccccclwdwlcccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbkccccclwdwlccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbkcccclwdwlcccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbkccclwdwlccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbkcclwdwlcccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbkclwdwlccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbklwdwlcccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbblwdwlccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbblwdwlcccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbblwdwlccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbbblwdwlcccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbbblwdwlccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbbblwdwlkccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbbblwdwlbkccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbbblwdwlbbkccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbbblwdwlbbbkccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbbblwdwlbbbbkccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbblwdwlbbbbbkccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbblwdwlbbbbbbkccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbbwdwbbbbbbbbkccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbbwdwbbbbbbbbbkccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbbwdwbbbbbbbbbbkccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbbwdwbbbbbbbbbbbkccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbbwdwbbbbbbbbbbbbkccccccccccccccccccc",
    "ccccccckbbnbbbbbbbbbbbbbbbbbwdwbbbbbbbbbbbbbkccccccccccccccccccc",
    "ccccccckbbwwwwwwwwwwwwwwwwwwdwwwwwwwwwwwwwwwkccccccccccccccccccc",
    "ccccccckbbwwwwwwwwwwwwwwwwwdwwwwwwwwwwwwwwwwkccccccccccccccccccc",
    "ccccccckbbwwwwwwwwwwwwwwwwdwwwwwwwwwwwwwwwwwkccccccccccccccccccc",
    "ccccccckbbwwwwwwwwwwwwwwwkwwwwwwwwwwwwwwwwwwkccccccccccccccccccc",
    "ccccccckkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkccccccccccccccccccc",
    "ccccccccccccccccccccccckcccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccckccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
};
// The ground is 'c', not white, so a row one character short would leave a white pixel at the
// right edge, where a picture with a white margin would hide it. There are no layers: the slanted
// band of 'l', 'w' and 'd' replaces the ground and the panel it crosses, so moving it means
// redrawing what it covered.
constexpr BitmapResource kVtl{"VTL", 64, 48, kVtlRows, kPalette};

// SETUPBMP, 32 x 32.
constexpr const char* kSetupbmpRows[] = {
    "tbnnnnnnnnnnnnnntbnnnnnnnnnnnnnn",
    "btnnnnnnnnnnnnnbbtnnnnnnnnnnnnnb",
    "nntnnnnnnnnnnnbbnntnnnnnnnnnnnbb",
    "nnntnnnnnnnnnbbnnnntnnnnnnnnnbbn",
    "nnnntnnnnnnnbbnnnnnntnnnnnnnbbnn",
    "nnnnntnnnnnbbnnnnnnnntnnnnnbbnnn",
    "nnnnnntnnnbbnnnnnnnnnntnnnbbnnnn",
    "nnnnnnntnbbnnnnnnnnnnnntnbbnnnnn",
    "nnnnnnnntbnnnnnnnnnnnnnntbnnnnnn",
    "nnnnnnnbbtnnnnnnnnnnnnnbbtnnnnnn",
    "nnnnnnbbnntnnnnnnnnnnnbbnntnnnnn",
    "nnnnnbbnnnntnnnnnnnnnbbnnnntnnnn",
    "nnnnbbnnnnnntnnnnnnnbbnnnnnntnnn",
    "nnnbbnnnnnnnntnnnnnbbnnnnnnnntnn",
    "nnbbnnnnnnnnnntnnnbbnnnnnnnnnntn",
    "nbbnnnnnnnnnnnntnbbnnnnnnnnnnnnt",
    "tbnnnnnnnnnnnnnntbnnnnnnnnnnnnnn",
    "btnnnnnnnnnnnnnbbtnnnnnnnnnnnnnb",
    "nntnnnnnnnnnnnbbnntnnnnnnnnnnnbb",
    "nnntnnnnnnnnnbbnnnntnnnnnnnnnbbn",
    "nnnntnnnnnnnbbnnnnnntnnnnnnnbbnn",
    "nnnnntnnnnnbbnnnnnnnntnnnnnbbnnn",
    "nnnnnntnnnbbnnnnnnnnnntnnnbbnnnn",
    "nnnnnnntnbbnnnnnnnnnnnntnbbnnnnn",
    "nnnnnnnntbnnnnnnnnnnnnnntbnnnnnn",
    "nnnnnnnbbtnnnnnnnnnnnnnbbtnnnnnn",
    "nnnnnnbbnntnnnnnnnnnnnbbnntnnnnn",
    "nnnnnbbnnnntnnnnnnnnnbbnnnntnnnn",
    "nnnnbbnnnnnntnnnnnnnbbnnnnnntnnn",
    "nnnbbnnnnnnnntnnnnnbbnnnnnnnntnn",
    "nnbbnnnnnnnnnntnnnbbnnnnnnnnnntn",
    "nbbnnnnnnnnnnnntnbbnnnnnnnnnnnnt",
};
// The pattern repeats every 16 pixels both ways, so copies laid edge to edge join without a seam.
// The 't' diagonal lies where column and row are equal modulo 16; the 'b' diagonal, two pixels
// wide, lies at 16 - row and 17 - row modulo 16. Row 1 thus has 't' at column 1 and 'b' at columns
// 15 and 0. A change in one 16 by 16 quarter has to be repeated in the other three.
constexpr BitmapResource kSetupbmp{"SETUPBMP", 32, 32, kSetupbmpRows, kPalette};
// A picture can be found only if it is listed here. Names are compared whole, so "COMBO" does not
// match COMBOD and the order of the list has no effect.
constexpr const BitmapResource* kBitmaps[] = {&kCombo, &kCombod, &kSlot, &kRock, &kVtl, &kSetupbmp};
// The empty braces stand for the dialogs, the first member of ResourceSet; the accelerators keep
// their empty default. The set only views kBitmaps, which is static and so outlives its use.
constexpr ResourceSet kProgramBitmaps{{}, kBitmaps};

}  // namespace

// Hands out the one static set by reference, because addResourceSet keeps and compares addresses:
// a copy would count as a different set.
const ResourceSet& ProgramBitmaps() { return kProgramBitmaps; }

}  // namespace platform::resources
