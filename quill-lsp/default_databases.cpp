/*
 * Builds the start-up list of databases from three sources, each appended in turn through one
 * helper that drops files already listed. Since the order is kept, a file reachable from two
 * sources stands at its earlier place. Sources that are unset or unreadable add nothing.
 */
#include "default_databases.h"

#include "core/ini_location.h"
#include "core/path_helpers.h"
#include "core/settings_path.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The .adb files of a folder, by name; none when it cannot be read.
std::vector<std::string> databasesIn(const std::filesystem::path& folder) {
    // Failures are reported through error codes instead of exceptions; an error midway ends the
    // loop and keeps what was found so far.
    std::vector<std::string> found;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        std::string extension = path.extension().string();
        for (char& c : extension)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // Kept apart from `error`, so an entry whose type cannot be read is skipped without ending
        // the loop.
        std::error_code kind;
        if (extension == ".adb" && it->is_regular_file(kind)) found.push_back(path.string());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

std::filesystem::path userDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over in favour of HOME. With neither usable the path is empty,
    // which the caller checks.
    if (data && *data == '/') return std::filesystem::path(data) / "quillery";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local/share/quillery";
    return {};
}

}  // namespace

std::vector<std::string> defaultDatabases() {
    std::vector<std::string> paths;
    auto add = [&paths](const std::string& path) {
        if (path.empty()) return;
        for (const std::string& known : paths)
            if (samePath(known, path)) return;
        paths.push_back(path);
    };
    // Must come before ReadSetting, which is not told which file to read.
    SetSettingsFile(settingsFileForProgram());
    const std::string configured = ReadSetting("/main/adb", "");
    if (!configured.empty()) add(programPath(configured));
    const std::string program = programFile();
    if (!program.empty())
        for (const std::string& path : databasesIn(std::filesystem::path(program).parent_path())) add(path);
    const std::filesystem::path user = userDataFolder();
    if (!user.empty())
        for (const std::string& path : databasesIn(user)) add(path);
    return paths;
}
