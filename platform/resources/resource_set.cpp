#include "resource_set.h"

#include "../dialogs/dialog_state.h"

#include <strings.h>

namespace platform::resources {

void addResourceSet(const ResourceSet& set) {
    auto& lists = dialogs::dialogState().dialogTemplates;
    for (const auto& known : lists)
        if (known.data() == set.dialogs.data()) return;
    lists.push_back(set.dialogs);
}

const DialogTemplate* findDialog(const char* name) {
    if (!name) return nullptr;
    for (const auto& list : dialogs::dialogState().dialogTemplates)
        for (const DialogTemplate* t : list)
            if (t && t->name && strcasecmp(t->name, name) == 0) return t;
    return nullptr;
}

}  // namespace platform::resources
