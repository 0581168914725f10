/*
 * Describes three dialogs as constant tables and hands them to the resource registry. Each item
 * array belongs to one template, the templates are gathered in kDialogs, and kResources wraps that
 * list for addConfigResources, the one function visible outside. A dialog added here must also be
 * entered in kDialogs, or it is not passed on. The order of items within an array counts: it gives
 * the tab order and the z-order of the controls.
 */
#include "config_resources.h"

#include "platform/resources/resource_set.h"

using namespace platform::resources;
using namespace config_ids;

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr const char* kFont = "MS Sans Serif";

// The first radio button's WS_GROUP opens a group that the Colors button's WS_GROUP ends, so the
// arrow keys move among the three methods alone; keep them together in this order. The combo box's
// height of 110 includes its dropped list.
constexpr DialogItemTemplate kConfigItems[] = {
    LText("Function Key", -1, 21, 49, 44, 12),
    ComboBox(kFunctionKey, 26, 65, 35, 110, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
    CheckBox("Shift", kShift, 75, 41, 25, 8),
    CheckBox("Alt", kAlt, 75, 54, 25, 8),
    CheckBox("Ctrl", kCtrl, 75, 70, 25, 8),
    LText("Default database", -1, 5, 92, 65, 7),
    EditText(kDatabase, 10, 102, 165, 12, ES_AUTOHSCROLL),
    LText("Strings identifying editing windows", -1, 5, 120, 125, 8),
    EditText(kEditorTitles, 10, 129, 165, 12, ES_AUTOHSCROLL),
    RadioButton("Post Messages", kPost, 20, 175, 65, 10, WS_GROUP | WS_TABSTOP),
    RadioButton("Send Messages", kSend, 20, 190, 75, 10),
    RadioButton("Use clipboard", kClipboard, 20, 205, 60, 10),
    PushButton("&Colors", kColours, 125, 5, 50, 15, WS_GROUP),
    PushButton("&Edit API list", kHelpMappings, 125, 20, 50, 14),
    DefPushButton("OK", IDOK, 125, 45, 50, 14),
    PushButton("Cancel", IDCANCEL, 125, 60, 50, 14),
    PushButton("&Help", kSetupHelp, 125, 80, 50, 14),
    // Last, so that a click inside a group box reaches the control under it.
    GroupBox("Hot Key", -1, 10, 30, 95, 55),
    GroupBox("Call Transmission Method", -1, 10, 155, 165, 65),
};
constexpr DialogTemplate kConfig{"DLGCONFIG", kDialogStyle, 40, 20, 181, 233, "Quillery: Set up.", kFont, 8,
                                 kConfigItems};

// LBS_SORT places strings by their text, so an entry's position is not the order it was added in.
// Number 1025 also serves a radio button in DLGCONFIG, which is no clash, as control numbers count
// within one dialog.
constexpr DialogItemTemplate kEditApiItems[] = {
    ListBox(kMappingList, 10, 7, 245, 103, LBS_SORT | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT),
    PushButton("&Help", kMappingHelp, 266, 5, 50, 14),
    PushButton("&Add", kMappingAdd, 265, 35, 50, 14),
    PushButton("&Modify", kMappingModify, 265, 50, 50, 14),
    PushButton("&Delete", kMappingDelete, 265, 65, 50, 14),
    DefPushButton("OK", IDOK, 265, 95, 50, 14),
};
constexpr DialogTemplate kEditApi{"DLGEDITAPI", kDialogStyle, 20, 20, 321, 118,
                                  "Quillery: Edit help file mappings.", kFont, 8, kEditApiItems};

constexpr DialogItemTemplate kApiAddItems[] = {
    LText("API/Version", -1, 5, 5, 60, 7),
    EditText(kMappingKey, 10, 15, 165, 12, ES_AUTOHSCROLL),
    LText("Help File", -1, 5, 35, 30, 9),
    EditText(kMappingFile, 10, 45, 165, 12, ES_AUTOHSCROLL),
    DefPushButton("OK", IDOK, 70, 65, 50, 14),
    PushButton("Cancel", IDCANCEL, 125, 65, 50, 14),
};
constexpr DialogTemplate kApiAdd{"DLGAPIADD", kDialogStyle, 60, 40, 185, 88, "Quillery: Add or Modify Mapping",
                                 kFont, 8, kApiAddItems};

constexpr const DialogTemplate* kDialogs[] = {&kConfig, &kEditApi, &kApiAdd};
constexpr ResourceSet kResources{kDialogs};

}  // namespace

void addConfigResources() { addResourceSet(kResources); }
