#include "display_info.h"

#include "user_state.h"

#include <cstring>

namespace platform {

const char* displayName() { return user::display().name(); }

bool displayIsSeen() { return std::strcmp(displayName(), "headless") != 0; }

const char* displayNote() {
    user::display();
    return context().area<user::BackendState>(Area::Backend).note.c_str();
}

}  // namespace platform
