/*
 * Answers questions about the display by passing them to the backend.
 */
#include "display_info.h"

#include "user_state.h"


namespace platform {

const char* displayName() { return user::display().name(); }

bool displayIsSeen() { return user::display().seen(); }

const char* displayNote() {
    // Opens the display first, since that may write the note.
    user::display();
    return context().area<user::BackendState>(Area::Backend).note.c_str();
}

}  // namespace platform
