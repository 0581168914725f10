// quilldex: the lookup window a hot key brings up in any editor.
#include "quilldex_app.h"

#include "core/program_options.h"

#include <string>

int main(int argc, char** argv) {
    int answered = 0;
    if (answerStandardOption(argc, argv,
                             {"quilldex", "Looks up an API function and types a call to it into your editor.",
                              "usage: quilldex [/b]\n"
                              "The hot key starts it with /b: OK then types the call into the window that had\n"
                              "the focus. Started without it, entries can be looked up and edited.\n"},
                             answered))
        return answered;
    // The command line as the platform passes it: one argument, or none.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    QuilldexApp app(commandLine);
    return app.run();
}
