/*
 * Either answers a standard option and exits before any hook is touched, or prepares the messages
 * and asks for the removal.
 */
#include "hook_remover.h"

#include "core/message_catalog.h"
#include "core/program_options.h"

int main(int argc, char** argv) {
    // Any other command line is not used.
    int answered = 0;
    if (answerStandardOption(argc, argv,
                             {"unhook", "Takes Quillery's hot key away by ending the running hook.",
                              "usage: unhook\n"
                              "Says in a box whether a hook was removed.\n"},
                             answered))
        return answered;
    MessageCatalog messages;
    messages.setTitle("Quillery: Remove Hook");
    messages.becomeProgramCatalog();
    // The result is dropped, so the exit status is 0 even for message 3, when the hook did not
    // end.
    removeHook(messages);
    messages.release();
    return 0;
}
