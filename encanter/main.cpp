#include "text_to_database.h"

#include "core/message_catalog.h"

#include <csignal>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A file size limit makes a write fail, which is reported, rather than
    // ending the program half way.
    std::signal(SIGXFSZ, SIG_IGN);
    MessageCatalog messages;
    messages.setTitle("Quillery: Txt to Adb");
    messages.becomeProgramCatalog();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = convertTextToDatabase(arguments, messages);
    messages.release();
    return status;
}
