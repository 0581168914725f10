/*
 * Translates a file name by splitting it after the last slash of either kind and rewriting the
 * suffix of the last component only.
 */
#include "program_files.h"

#include <strings.h>

namespace platform {

namespace {

// The size test has to come first, as it keeps the start of the compared tail inside text.
bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() > suffix.size() &&
           strncasecmp(text.data() + text.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

}  // namespace

std::string localFileName(std::string_view platformName) {
    std::size_t slash = platformName.find_last_of("/\\");
    // Without a slash the folder is empty and the whole string is the name.
    std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view folder = platformName.substr(0, nameStart);
    std::string_view name = platformName.substr(nameStart);
    // A bare ".exe" names no program; keep it rather than make an empty name.
    if (endsWithNoCase(name, ".exe")) return std::string(folder) + std::string(name.substr(0, name.size() - 4));
    if (endsWithNoCase(name, ".dll"))
        return std::string(folder) + "lib" + std::string(name.substr(0, name.size() - 4)) + ".so";
    return std::string(platformName);
}

}  // namespace platform
