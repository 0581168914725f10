// The two options every Quillery program answers the same way, before it
// looks at the rest of its command line: "--help" prints how to use it and
// "--version" its name and the system's version, both on standard output,
// and the program then ends with status 0. Each counts only as the one and
// only argument, so a program whose single argument is a path still takes
// every other path (a database called "--help" is reached as "./--help").
#pragma once

#include <string>
#include <string_view>

struct ProgramHelp {
    std::string_view name;     // "encanter"
    std::string_view summary;  // one line saying what the program does
    std::string_view usage;    // the usage lines and what follows, each ending in a line feed
};

// The version of the system, from the build (the project's version).
std::string_view quillVersion();

// The text "--help" prints: the usage, the summary, the two options.
std::string helpText(const ProgramHelp& help);
// The line "--version" prints: "NAME (Quillery) VERSION".
std::string versionText(std::string_view name);

// When argv holds exactly one argument and it is "--help" or "--version",
// prints the answer on standard output and gives true: the program ends
// then, with status 0 (1 when standard output could not be written).
bool answerStandardOption(int argc, const char* const* argv, const ProgramHelp& help, int& status);
