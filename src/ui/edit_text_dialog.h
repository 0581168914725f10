// The single-line text dialog: one edit field, OK and Cancel, one template
// per kind of edit, each with its own caption and field width.
#pragma once

#include "core/string_helpers.h"
#include "platform/win16.h"

// The field of every text dialog template.
inline constexpr int kEditTextField = 1000;
// The least OK reads from the field; a longer initial text is read whole.
inline constexpr int kEditTextMinimumRead = 300;

// The templates: DLGINCLUDES, DLGFUNCTION, DLGRETURNTYPE, DLGRETURNDESC,
// DLGVERSION, DLGPREFIX, DLGARGTYPE, DLGARGDESC, DLGFAIL. Added to the
// resources by EditTextDialog itself; a program may add them earlier.
const platform::resources::ResourceSet& EditTextDialogResources();

// The edited text as a new heap string, or null when the user cancelled.
// The dialog is painted in `background` (callers pass light gray).
HeapString EditTextDialog(HWND parent, LPCSTR templateName, LPCSTR initialText, COLORREF background);
