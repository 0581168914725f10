// The resources one program carries, found by name ignoring case as the
// platform finds them. A program (or a library of shared windows) adds its
// set once; the sets live in the platform context.
#pragma once

#include "dialog_template.h"

#include <span>

namespace platform::resources {

struct ResourceSet {
    std::span<const DialogTemplate* const> dialogs;
};

// Adding the same set twice keeps one copy.
void addResourceSet(const ResourceSet& set);
const DialogTemplate* findDialog(const char* name);

}  // namespace platform::resources
