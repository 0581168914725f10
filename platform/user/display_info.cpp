#include "display_info.h"

#include "user_state.h"
#include "../kernel/message_box.h"

namespace platform {

bool displayIsSeen() { return user::display().seen(); }

const char* displayNote() {
    // Opens the display first, since that may write the note.
    user::display();
    return context().area<user::BackendState>(Area::Backend).note.c_str();
}

void setDisplayLostHandler(std::function<void()> handler) {
    if (!handler) {
        user::display().setLostHandler(nullptr);
        return;
    }
    user::display().setLostHandler([handler = std::move(handler)] {
        setMessageBoxHandler(nullptr);
        handler();
    });
}

}  // namespace platform
