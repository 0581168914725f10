/*
 * Finds the user's and the program's folders from the environment, the account entry and
 * /proc/self/exe, and gives them out as strings or through a caller's buffer. Nothing is cached,
 * so a changed environment shows in the next call. Only ensureWindowsDirectory() changes the disk.
 */
#include "directories.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; the account entry comes next, and /tmp last.
    if (home && *home) return home;
    // getpwuid_r puts the strings of the entry in here, so pw_dir is valid only as long as this
    // buffer; the return copies it.
    std::vector<char> scratch(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

// A lone "/" is kept, since removing it would leave an empty path.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string windowsDirectory() {
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base = (config && config[0] == '/') ? std::string(config) : homeDirectory() + "/.config";
    return withoutTrailingSlash(base) + "/quillery";
}

bool ensureWindowsDirectory() {
    std::string dir = windowsDirectory();
    struct stat st{};
    // Something already there decides the result: a plain file of that name gives false.
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Create the parents as well: a fresh account may have no ~/.config yet.
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1)) {
        // For "/a/.config/quillery" the parts are "/a" and "/a/.config"; the search starts at 1 to
        // skip the empty part before the first slash. A parent that exists already is no failure.
        std::string part = dir.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string programDirectory() {
    std::vector<char> path(4096);
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return ".";
    // readlink adds no NUL, so its result gives the length.
    std::string exe(path.data(), static_cast<std::size_t>(n));
    std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return exe.substr(0, slash);
}

std::string nativePath(const char* path) {
    std::string out = path ? path : "";
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string baseName(const std::string& path) {
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace platform

namespace {

UINT copyFolder(const std::string& dir, LPSTR buffer, UINT size) {
    // The size must leave room for the NUL: a folder of 10 characters needs 11, and a buffer of 10
    // is left untouched with 11 returned.
    if (!buffer || size <= dir.size()) return static_cast<UINT>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<UINT>(dir.size());
}

}  // namespace

UINT GetWindowsDirectory(LPSTR buffer, UINT size) { return copyFolder(platform::windowsDirectory(), buffer, size); }

UINT GetSystemDirectory(LPSTR buffer, UINT size) { return copyFolder(platform::programDirectory(), buffer, size); }
