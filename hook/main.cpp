/*
 * Answers a standard command line option, or runs the hook tool and returns its status. The
 * catalogue is made before the tool, which keeps a reference to it, and is released only after
 * run() returns.
 */
#include "hook_tool.h"

#include "core/message_catalog.h"
#include "core/program_options.h"

int main(int argc, char** argv) {
    int answered = 0;
    if (answerStandardOption(argc, argv,
                             {"hook", "Holds Quillery's hot key on the X display and starts quilldex from it.",
                              "usage: hook\n"
                              "Stays resident, one per user and display, until unhook asks it to end.\n"},
                             answered))
        return answered;
    MessageCatalog messages;
    messages.setTitle("Quillery: Hook");
    messages.becomeProgramCatalog();
    HookTool tool(messages);
    const int status = tool.run();
    messages.release();
    return status;
}
