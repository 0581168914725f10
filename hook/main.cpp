/*
 * Chooses between answering a standard option, passing a key press to the hook already running,
 * and becoming the resident hook itself. Only the last needs the message catalog.
 */
#include "hook_tool.h"

#include "core/message_catalog.h"
#include "core/program_options.h"

#include <cstring>

int main(int argc, char** argv) {
    int answered = 0;
    if (answerStandardOption(argc, argv,
                             {"hook", "Holds Quillery's hot key on the X display and starts quilldex from it.",
                              "usage: hook [--pressed]\n"
                              "Stays resident, one per user and display, until unhook asks it to end.\n"
                              "--pressed: the hot key was pressed (what GNOME's shortcut runs).\n"},
                             answered))
        return answered;
    if (argc == 2 && std::strcmp(argv[1], "--pressed") == 0) return HookTool::pressed();
    MessageCatalog messages;
    messages.setTitle("Quillery: Hook");
    messages.becomeProgramCatalog();
    HookTool tool(messages);
    const int status = tool.run();
    // Released only after run() has returned, because the tool holds a reference and fetches its
    // texts from it.
    messages.release();
    return status;
}
