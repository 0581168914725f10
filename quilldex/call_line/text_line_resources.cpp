/*
 * Describes the alternatives dialog in constant tables and registers it together with the
 * program's bitmaps. The line window calls AddTextLineResources while it is constructed, before it
 * loads its bitmaps and before a dialog can be opened from it.
 */
#include "text_line_resources.h"

#include "alternatives_dialog.h"

#include "platform/resources/program_bitmaps.h"

using namespace platform::resources;

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kFieldStyle = ES_AUTOHSCROLL;

// The ids are those AlternativesDialog::handle switches on. Quit uses IDCANCEL, so Escape closes
// the dialog as well. The order of the items is also the Tab order.
constexpr DialogItemTemplate kAltsItems[] = {
    LText("Alternative", -1, 5, 7, 42, 8),
    EditText(AlternativesDialog::kValueField, 50, 5, 110, 12, kFieldStyle),
    LText("Description", -1, 5, 23, 42, 8),
    EditText(AlternativesDialog::kDescriptionField, 50, 21, 200, 12, kFieldStyle),
    DefPushButton("&Add/Modify", AlternativesDialog::kAddModify, 5, 40, 55, 14),
    PushButton("&Delete", AlternativesDialog::kDelete, 66, 40, 55, 14),
    PushButton("&Erase list", AlternativesDialog::kEraseList, 127, 40, 55, 14),
    PushButton("&Quit", IDCANCEL, 195, 40, 55, 14),
};

constexpr DialogTemplate kAlts{AlternativesDialog::kTemplate, kDialogStyle, 0, 0, 256, 60,
                               "Quillery: Edit alternatives.", "MS Sans Serif", 8, kAltsItems};

constexpr const DialogTemplate* kTemplates[] = {&kAlts};
const ResourceSet kResources{kTemplates};

}  // namespace

const ResourceSet& TextLineResources() { return kResources; }

void AddTextLineResources() {
    addResourceSet(kResources);
    addResourceSet(ProgramBitmaps());
}
