/*
 * Writes the bytes to a temporary file beside the target, syncs and closes it, and renames it over
 * the target only if each step before succeeded; otherwise the temporary file is removed.
 */
#include "atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    std::filesystem::path target(path);
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) return false;
    std::string temporary = (target.parent_path() / ".quillery-XXXXXX").string();
    // mkstemp fills in the X's in place, so `temporary` holds the real name for the later rename
    // and unlink.
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, 0644) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // The call stands left of && so that it runs even after a failed write; the close below does
    // the same and releases the descriptor.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace platform
