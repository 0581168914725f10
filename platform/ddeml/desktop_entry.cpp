/*
 * Builds values in two layers: execValue quotes each argument for the command line, then passes
 * the whole through escapeValue, so a reader undoes them in the opposite order.
 */
#include "desktop_entry.h"

namespace platform::desktop {

std::string escapeValue(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    std::size_t last = text.find_last_not_of(' ');
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Text of blanks alone has no first other character, so each blank is escaped. Inner
        // blanks stay: " a b" becomes "\sa b".
        if (c == ' ' && (first == std::string_view::npos || i < first || i > last))
            out += "\\s";
        else if (c == '\\')
            out += "\\\\";
        else
            out.push_back(c);
    }
    return out;
}

std::string execValue(const std::vector<std::string>& argv) {
    std::string quoted;
    for (const std::string& argument : argv) {
        if (!quoted.empty()) quoted.push_back(' ');
        quoted.push_back('"');
        for (char c : argument) {
            // A backslash doubled here is doubled again by escapeValue, so one in an argument ends
            // up as four.
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
            if (c == '%') quoted.push_back('%');
            quoted.push_back(c);
        }
        quoted.push_back('"');
    }
    return escapeValue(quoted);
}

}  // namespace platform::desktop
