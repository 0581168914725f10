/*
 * Runs a converter from its arguments to its exit status: a standard option ends it early,
 * otherwise the title is set before convert starts and the messages are released after it.
 */
#include "core/converter_program.h"

#include <csignal>

int runConverterProgram(int argc, char** argv, const ProgramHelp& help, const char* title, Conversion convert) {
    int answered = 0;
    if (answerStandardOption(argc, argv, help, answered)) return answered;
    std::signal(SIGXFSZ, SIG_IGN);
    MessageCatalog messages;
    messages.setTitle(title);
    messages.becomeProgramCatalog();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = convert(arguments, messages);
    messages.release();
    return status;
}
