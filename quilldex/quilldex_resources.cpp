#include "quilldex_resources.h"

#include "platform/menus/menu_template.h"
#include "platform/resources/resource_set.h"

namespace {

using namespace platform::menus;
using namespace platform::resources;

constexpr MenuLine kMainLines[] = {
    MenuItem("E&xit", kCmdExit),
    Popup("&Help"),
        MenuItem("&Contents", kCmdHelpContents),
        MenuItem("&How to Use Help", kCmdHelpOnHelp),
        MenuItem("&Main Window", kCmdHelpMainWindow),
        MenuSeparator(),
        MenuItem("&About Quillery...", kCmdAbout),
        MenuItem("&Rock...", kCmdRock),
    End(),
    Popup("&Other"),
        MenuItem("&Open Database...", kCmdOpenDatabase),
        MenuItem("&New Database from Manual Pages...", kCmdNewFromManPages),
        MenuItem("&Delete Database...", kCmdDeleteDatabase),
        MenuItem("&Adb to Txt", kCmdAdbToTxt),
        MenuItem("&Txt to Adb", kCmdTxtToAdb),
        MenuItem("&Setup...", kCmdSetup),
    End(),
};
constexpr MenuTemplate kMainMenu{"quilldex", kMainLines};
constexpr const MenuTemplate* kMenus[] = {&kMainMenu};

// F1 alone, matched as a virtual key without Shift, Ctrl or Alt. Its command has no menu line, so
// a handler can tell the key from the Help menu.
constexpr AcceleratorEntry kAccelLines[] = {{FVIRTKEY, VK_F1, kCmdHelpKey}};
constexpr AcceleratorTable kAccels{"ACCELS", kAccelLines};
constexpr const AcceleratorTable* kAcceleratorTables[] = {&kAccels};

// Places are in dialog units within the 160 by 72 box below. The button is centred: 60 plus half
// its width of 40 gives 80, half of 160.
constexpr DialogItemTemplate kAboutItems[] = {
    LText("Quillery", 100, 34, 6, 110, 10),
    LText("A programmer's assistant: the API functions of a database from a hot key in any editor.", 101,
          34, 18, 116, 30),
    DefPushButton("OK", IDOK, 60, 52, 40, 14),
};
constexpr DialogTemplate kAbout{"DLGABOUT", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 40, 160, 72,
                                "About Quillery", nullptr, 0, kAboutItems};
constexpr const DialogTemplate* kDialogs[] = {&kAbout};

// Each character in the picture rows picks its colour here, so a character drawn there needs an
// entry.
constexpr BitmapPaletteEntry kPalette[] = {
    {'k', RGB(0, 0, 0)}, {'g', RGB(128, 128, 128)}, {'l', RGB(192, 192, 192)}, {'w', RGB(255, 255, 255)},
    {'b', RGB(0, 0, 128)}, {'c', RGB(0, 255, 255)}, {'y', RGB(255, 255, 0)}, {'.', RGB(0, 255, 255)},
};
// A quill over a page.
constexpr const char* kVtlRows[] = {
    "................................", "........................kk......", ".......................kyk......",
    "......................kyyk......", ".....................kyyk.......", "....................kyyk........",
    "...wwwwwwwwwwwwwww.kyyk.........", "...wkkkkkkkkkkkkwkyyk...........", "...wwwwwwwwwwwwwkyyk............",
    "...wkkkkkkkkkkkkyyk.............", "...wwwwwwwwwwwwkyk..............", "...wkkkkkkkkkkbkk...............",
    "...wwwwwwwwwwwbwww..............", "...wkkkkkkkkkkkkkw..............", "...wwwwwwwwwwwwwww..............",
    "...wkkkkkkkkkkkkkw..............", "...wwwwwwwwwwwwwww..............", "...wkkkkkkkkkkkkkw..............",
    "...wwwwwwwwwwwwwww..............", "...wkkkkkkkkkkkkkw..............", "...wwwwwwwwwwwwwww..............",
    "...gggggggggggggggg.............", "................................", "................................",
};
// The instructor: a grey rock with a face.
constexpr const char* kRockRows[] = {
    "wwwwwwwwwwwwwwwwwwwwwwww", "wwwwwwwwgggggggwwwwwwwww", "wwwwwwgglllllllggwwwwwww",
    "wwwwwglllllllllllgwwwwww", "wwwwglllkllllklllgwwwwww", "wwwglllkkkllkkkllllgwwww",
    "wwwglllllllllllllllgwwww", "wwglllllllllllllllllgwww", "wwgllllkllllllkllllllgww",
    "wwglllllkkkkkkklllllllgw", "wwgllllllllllllllllllgww", "wwwglllllllllllllllggwww",
    "wwwwgggllllllllllggwwwww", "wwwwwwwggggggggggwwwwwww", "wwwwwwwwwwwwwwwwwwwwwwww",
    "wwwwwwwwwwwwwwwwwwwwwwww",
};
// Width and height are given apart from the rows, 24 strings here and 16 in the next, so a redrawn
// picture must keep its numbers in step.
constexpr BitmapResource kVtl{"VTL", 32, 24, kVtlRows, kPalette};
constexpr BitmapResource kRock{"ROCK", 24, 16, kRockRows, kPalette};
constexpr const BitmapResource* kBitmaps[] = {&kVtl, &kRock};

constexpr ResourceSet kResources{kDialogs, kBitmaps, kAcceleratorTables};

}  // namespace

// Menus go in by a call of their own because the resource set carries only dialogs, bitmaps and
// accelerators. Both must have run before a resource is looked up by name.
void addQuilldexResources() {
    addResourceSet(kResources);
    addMenuResources(kMenus);
}
