/*
 * Makes a unique folder and redirects two environment variables into it for as long as the object
 * lives. The variables belong to the whole process, so code running meanwhile sees the redirected
 * values, and the old ones have to be saved before they are overwritten. The static helpers work
 * on whatever path they are given.
 */
#include "scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace {
const char* const kVariables[2] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME"};
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "platform-scratch-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer itself, hence the writable string.
    char* made = mkdtemp(pattern.data());
    path_ = made ? made : pattern;
    for (int i = 0; i < 2; ++i) {
        if (const char* value = std::getenv(kVariables[i])) {
            // Tells a variable that was set but empty from one that was unset, so the destructor
            // can restore either state.
            had_[i] = true;
            saved_[i] = value;
        }
    }
    setenv(kVariables[0], dataHome().c_str(), 1);
    setenv(kVariables[1], configHome().c_str(), 1);
}

ScratchFolder::~ScratchFolder() {
    for (int i = 0; i < 2; ++i) {
        if (had_[i])
            setenv(kVariables[i], saved_[i].c_str(), 1);
        else
            unsetenv(kVariables[i]);
    }
    // Errors go into this code so that cleanup does not throw from the destructor. Each folder
    // gets its owner permissions as the walk reaches it, before the next increment tries to enter
    // it.
    std::error_code ignored;
    // Tests make folders read-only; give them back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScratchFolder::write(const std::string& path, const std::string& bytes) {
    // Missing parent folders are made first, since opening a stream does not create them.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchFolder::listing(const std::string& folder) {
    // Directory iteration has no fixed order; the set sorts the names so that listings can be
    // compared as text. Files b and a/c give "a/c\nb\n", and a folder that cannot be opened gives
    // an empty string.
    std::set<std::string> names;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_regular_file(ignored)) names.insert(std::filesystem::relative(it->path(), folder).string());
    std::string out;
    for (const std::string& name : names) out += name + "\n";
    return out;
}
