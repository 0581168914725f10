// The resident hook tool: loads the hook library, puts its keyboard hook in
// place with the hot key grabbed, and stays out of the way. It has no window
// of its own that anyone sees; a hidden one of class "quillhook" lets our
// other programs find it and ask it to re-read the hot key or to end.
//
// One runs per user and display. It ends on SIGTERM or SIGINT, when asked,
// or when the display goes.
#pragma once

#include "platform/win16_types.h"

#include <string>

class MessageCatalog;

class HookTool {
public:
    explicit HookTool(MessageCatalog& messages) : messages_(messages) {}
    // The exit status: 0 after a normal end or when one runs already, 1 when
    // the library cannot be loaded, 2 when the hot key cannot be had.
    int run();
    // What `hook --pressed` does (the command GNOME's custom shortcut runs):
    // tells the resident hook its key was pressed. 0 when one was there.
    static int pressed();

private:
    bool holdInstanceLock();
    void say(int number, const std::string& argument = "");

    MessageCatalog& messages_;
    int lockFd_ = -1;
};
