#include "database_to_text.h"

#include "core/message_catalog.h"

#include <csignal>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A file size limit makes a write fail, which is reported, rather than
    // ending the program half way.
    std::signal(SIGXFSZ, SIG_IGN);
    MessageCatalog messages;
    messages.setTitle("Quillery: Adb To Txt");
    messages.becomeProgramCatalog();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = convertDatabaseToText(arguments, messages);
    messages.release();
    return status;
}
