// The bitmaps the programs load by name, carried by every deliverable:
// "COMBO", "COMBOD", "SLOT", "ROCK", "VTL", "SETUPBMP". A program adds the
// set to its resources at start.
#pragma once

#include "resource_set.h"

namespace platform::resources {
const ResourceSet& ProgramBitmaps();
}  // namespace platform::resources
