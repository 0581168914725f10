// The show command a program was started with replaces the first show of its
// main window, so a starter that asks for a hidden or minimised program gets
// it even though the program simply shows its window.
#include "../kernel/exec.h"
#include "user_state.h"

namespace platform::user {

int startupShowFor(HWND hwnd, int command) {
    UserState& s = state();
    if (s.startupShowTaken || command == SW_HIDE) return command;
    const WindowRecord* w = find(hwnd);
    // Pop-ups (message and dialog boxes above all) are left alone: a box
    // shown hidden would wait for an answer nobody can give.
    if (!w || (w->style & (WS_CHILD | WS_POPUP)) || w->owner || !isOwnWindow(*w)) return command;
    s.startupShowTaken = true;
    int startup = platform::startupShowCommand(command);
    return startup <= SW_RESTORE ? startup : command;  // the platform's own commands only
}

}  // namespace platform::user
