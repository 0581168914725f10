#include "ini_location.h"

#include "platform/kernel/directories.h"
#include "platform/kernel/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool readWhole(const std::string& path, std::string& out) {
    // Not waiting on a FIFO in the file's place; only a regular file is read.
    platform::UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// Copies the installed file to the per-user one, which must not exist yet;
// the copy is the user's own (0600) whatever the original's mode.
bool seed(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!readWhole(from, bytes) || !platform::ensureWindowsDirectory()) return false;
    const std::string scratch = to + ".new";
    unlink(scratch.c_str());
    platform::UniqueFd fd(open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            unlink(scratch.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (!fd.close()) {
        unlink(scratch.c_str());
        return false;
    }
    // link() fails if another process seeded it meanwhile; its copy then stands.
    const bool made = link(scratch.c_str(), to.c_str()) == 0 || errno == EEXIST;
    unlink(scratch.c_str());
    return made;
}

}  // namespace

std::string settingsFileIn(std::string_view folder) {
    std::string dir(folder.empty() ? std::string_view(".") : folder);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::string beside = (dir == "/" ? dir : dir + "/") + std::string(kSettingsFileName);
    const bool besideExists = exists(beside);
    if (access(dir.c_str(), W_OK) == 0 && (!besideExists || access(beside.c_str(), W_OK) == 0)) return beside;

    const std::string own = platform::windowsDirectory() + "/" + std::string(kSettingsFileName);
    if (exists(own) || !besideExists) return own;
    // The user's copy could not be made: the installed file is still read.
    return seed(beside, own) ? own : beside;
}

std::string settingsFileForProgram() { return settingsFileIn(platform::programDirectory()); }
