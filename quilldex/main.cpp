// quilldex: the lookup window a hot key brings up in any editor.
#include "quilldex_app.h"

#include <string>

int main(int argc, char** argv) {
    // The command line as the platform passes it: one argument, or none.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    QuilldexApp app(commandLine);
    return app.run();
}
