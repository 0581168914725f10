// A manual page of the system, shown as a help topic: `man` is found on PATH
// and run with an argument vector, the section as the value of -s and the
// name after "--", output through a pipe at a given width and in the C
// locale. Only names made of identifier characters are looked up, so a
// keyword can never become one of man's options.
#pragma once

#include "help_topic.h"

#include <string>
#include <string_view>

class ManPage {
public:
    enum class Status { Shown, BadName, BadSection, NoMan, NoPage, TooSlow };

    static constexpr std::size_t kMaxOutput = 2 * 1024 * 1024;
    static constexpr int kTimeLimitMs = 15000;

    // The name looked up for a keyword: its last component after "::".
    static std::string nameOf(std::string_view keyword);
    static bool validName(std::string_view name);
    // Letters and digits only, at most 8 (for example "3", "3p", "n"); empty: any section.
    static bool validSection(std::string_view section);
    // The full path of `man` on PATH (absolute folders only), or empty.
    static std::string findMan();

    // Fills the topic with the page's lines; width in characters.
    static Status show(std::string_view section, std::string_view keyword, int width, HelpTopic& topic);
    // Output of man with its formatting taken out (overstrikes, escape sequences).
    static std::string plainText(std::string_view output);
};
