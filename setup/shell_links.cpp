/*
 * Puts links to the installed shell programs into the user's folder. For each marked program it
 * checks that the program exists, then that the link's name is free or held by a link of ours, and
 * only then replaces it.
 */
#include "shell_links.h"

#include "file_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

// A link an installation made: it leads to nothing any more, or to a program
// in a folder that holds the system's catalogue. Links to anything else are
// the user's own.
bool isOurLink(const std::string& link) {
    std::error_code error;
    std::filesystem::path to = std::filesystem::read_symlink(link, error);
    if (error) return false;
    // A relative link is meant from the folder that holds it, not from the current folder.
    if (to.is_relative()) to = std::filesystem::path(link).parent_path() / to;
    if (!std::filesystem::exists(to, error)) return true;
    return std::filesystem::exists(to.parent_path() / "msgs.dat", error);
}

}  // namespace

std::vector<std::string> linkShellPrograms(const std::string& target, const std::string& binFolder,
                                           std::vector<std::string>& failed) {
    std::vector<std::string> leftAlone;
    bool folderMade = false;
    for (const InstallFile& file : installFiles()) {
        if (!file.shellLink) continue;
        std::string program = target + "/" + file.name;
        struct stat info {};
        // A program that was not installed gets no link and is not reported as failed.
        if (::stat(program.c_str(), &info) != 0) continue;
        if (!folderMade) {
            std::error_code error;
            // An error here is not reported by itself: the links then cannot be made and end up in
            // failed.
            std::filesystem::create_directories(binFolder, error);
            folderMade = true;
        }
        std::string link = binFolder + "/" + file.name;
        // lstat looks at the link itself, so a link that leads nowhere still counts as taking the
        // name.
        if (::lstat(link.c_str(), &info) == 0 && !(S_ISLNK(info.st_mode) && isOurLink(link))) {
            leftAlone.push_back(link);
            continue;
        }
        // rename replaces the old link in one step, so the name is never missing in between.
        // symlink refuses an existing name, hence the unlink of a leftover first.
        std::string temporary = binFolder + "/." + file.name + ".link." + std::to_string(::getpid());
        ::unlink(temporary.c_str());
        if (::symlink(program.c_str(), temporary.c_str()) != 0 || ::rename(temporary.c_str(), link.c_str()) != 0) {
            ::unlink(temporary.c_str());
            failed.push_back(link);
        }
    }
    return leftAlone;
}
