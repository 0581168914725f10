#include "core/replacement_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::string folderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string leafOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Mode for a file that replaces nothing: what the user's umask allows.
mode_t defaultMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)), folder_(folderOf(target_)) {}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty() && !committed_) ::unlink(tempName_.c_str());
    tempName_.clear();
    writePath_.clear();
}

bool ReplacementFile::create() {
    discard();
    committed_ = false;
    // A target reached through a symbolic link is replaced where it really
    // lies, so the link keeps pointing at it.
    struct stat link {};
    if (::lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(target_.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
            folder_ = folderOf(target_);
        }
    }
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        anonymous_ = true;
        writePath_ = "/proc/self/fd/" + std::to_string(fd_);
        return true;
    }
    // Some file systems cannot make unnamed files; a hidden name beside the
    // target does the same job, short of surviving a hard crash.
    std::string pattern = folder_ + "/." + leafOf(target_) + ".XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return false;
    ::fchmod(fd_, defaultMode());
    anonymous_ = false;
    tempName_ = pattern;
    writePath_ = pattern;
    return true;
}

bool ReplacementFile::writeAll(const char* data, std::size_t size) {
    if (fd_ < 0) return false;
    while (size > 0) {
        ssize_t done = ::write(fd_, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool ReplacementFile::commit() {
    if (fd_ < 0 || committed_) return false;
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
    if (::fsync(fd_) != 0) return false;
    if (anonymous_) {
        // An unnamed file can only be linked under a new name, not over an
        // existing one; link it under a hidden name, then rename that over
        // the target, which replaces it in one step.
        for (int attempt = 0; attempt < 100 && tempName_.empty(); ++attempt) {
            std::string name = folder_ + "/." + leafOf(target_) + "." + std::to_string(::getpid()) + "." +
                               std::to_string(attempt);
            if (::linkat(AT_FDCWD, writePath_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                tempName_ = name;
            } else if (errno != EEXIST) {
                return false;
            }
        }
        if (tempName_.empty()) return false;
    }
    if (::rename(tempName_.c_str(), target_.c_str()) != 0) {
        int saved = errno;
        ::unlink(tempName_.c_str());
        tempName_.clear();
        errno = saved;
        return false;
    }
    committed_ = true;
    tempName_.clear();
    ::close(fd_);
    fd_ = -1;
    writePath_.clear();
    return true;
}
