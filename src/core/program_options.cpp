/*
 * Builds the help and version texts and, when one of them is asked for, writes it and turns the
 * outcome of the write into the exit status.
 */
#include "program_options.h"

#include <cstdio>
#include <cstring>

#ifndef QUILL_VERSION
#error "the build names the version (QUILL_VERSION)"
#endif

std::string_view quillVersion() { return QUILL_VERSION; }

std::string helpText(const ProgramHelp& help) {
    std::string text(help.usage);
    // Ends the usage's last line if needed, so that the next line feed makes a blank line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += '\n';
    text += help.summary;
    text += "\n\n"
            "  --help     show this help and end\n"
            "  --version  show the version and end\n"
            "\n"
            "The manual page tells more: man ";
    text += help.name;
    text += '\n';
    return text;
}

std::string versionText(std::string_view name) {
    std::string text(name);
    text += " (Quillery) ";
    text += quillVersion();
    text += '\n';
    return text;
}

// status is set only when the result is true; otherwise the caller's value stands.
bool answerStandardOption(int argc, const char* const* argv, const ProgramHelp& help, int& status) {
    // argc counts the program name too, so 2 means one argument.
    if (argc != 2 || argv == nullptr || argv[1] == nullptr) return false;
    std::string text;
    if (std::strcmp(argv[1], "--help") == 0)
        text = helpText(help);
    else if (std::strcmp(argv[1], "--version") == 0)
        text = versionText(help.name);
    else
        return false;
    // A closed or full standard output is a failure like any other write.
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    // The flush has to succeed too, as fwrite may merely have filled the buffer.
    status = written ? 0 : 1;
    return true;
}
