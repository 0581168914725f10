// The resources the text line window and its alternatives need: the dialog
// template DLGALTS and the bitmaps "COMBO", "COMBOD" and "SLOT".
#pragma once

#include "platform/win16.h"

const platform::resources::ResourceSet& TextLineResources();
// Adds them to the program's resources (once, however often it is called).
void AddTextLineResources();
