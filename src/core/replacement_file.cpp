#include "core/replacement_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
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

// Twelve letters and digits nobody can guess in advance.
std::string randomLetters() {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[12] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy to be had: the address of a stack byte and the clock still vary.
        const auto seed = reinterpret_cast<std::uintptr_t>(&bytes) ^ static_cast<std::uintptr_t>(::time(nullptr)) ^
                          static_cast<std::uintptr_t>(::getpid());
        for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string out;
    for (unsigned char b : bytes) out.push_back(letters[b % (sizeof letters - 1)]);
    return out;
}

// Why a file of this type cannot be replaced; empty for a regular file.
const char* kindProblem(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

}  // namespace

std::string ReplacementFile::notAFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return kindProblem(info.st_mode);
}

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)), folder_(folderOf(target_)) {}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::fail(int error) { problem_ = std::strerror(error); }

void ReplacementFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty() && !committed_) ::unlink(tempName_.c_str());
    tempName_.clear();
    writePath_.clear();
    if (madeTarget_ && !committed_ && lock_.isOpen() && lock_.namedBy(target_)) {
        // The empty file made only to hold the lock goes, while still locked.
        struct stat info {};
        if (::fstat(lock_.fd(), &info) == 0 && info.st_size == 0) ::unlink(target_.c_str());
    }
    madeTarget_ = false;
    lock_.close();
}

bool ReplacementFile::create() {
    discard();
    committed_ = false;
    targetRefused_ = false;
    problem_.clear();
    // What stands at the name decides: a link is followed to the file it
    // names; anything but a regular file is left alone.
    struct stat link {};
    if (::lstat(target_.c_str(), &link) == 0) {
        if (S_ISLNK(link.st_mode)) {
            if (char* real = ::realpath(target_.c_str(), nullptr)) {
                target_ = real;
                std::free(real);
                folder_ = folderOf(target_);
            }
            struct stat named {};
            if (::stat(target_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
                problem_ = kindProblem(named.st_mode);
                targetRefused_ = true;
                return false;
            }
        } else if (!S_ISREG(link.st_mode)) {
            problem_ = kindProblem(link.st_mode);
            targetRefused_ = true;
            return false;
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
    if (fd_ < 0) {
        fail(errno);
        return false;
    }
    ::fchmod(fd_, defaultMode());
    anonymous_ = false;
    tempName_ = pattern;
    writePath_ = pattern;
    return true;
}

bool ReplacementFile::lockTarget() {
    if (fd_ < 0) return false;
    struct stat info {};
    const bool existed = ::stat(target_.c_str(), &info) == 0;
    switch (lock_.open(target_, existed ? O_RDONLY : O_RDONLY | O_CREAT, FileLock::Kind::Exclusive)) {
    case FileLock::Status::Ok:
        madeTarget_ = !existed;
        return true;
    case FileLock::Status::NotRegular: problem_ = "is not a regular file"; break;
    case FileLock::Status::Busy: problem_ = "is locked by another program"; break;
    case FileLock::Status::CannotOpen: fail(lock_.error()); break;
    }
    return false;
}

bool ReplacementFile::writeAll(const char* data, std::size_t size) {
    if (fd_ < 0) return false;
    while (size > 0) {
        ssize_t done = ::write(fd_, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return false;
        }
        if (done == 0) {
            fail(ENOSPC);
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
    if (::stat(target_.c_str(), &old) == 0) {
        // Looked at again: the target may have changed since create().
        if (!S_ISREG(old.st_mode)) {
            problem_ = kindProblem(old.st_mode);
            discard();
            return false;
        }
        if (!(madeTarget_ && old.st_size == 0)) ::fchmod(fd_, old.st_mode & 07777);
    }
    if (::fsync(fd_) != 0) {
        fail(errno);
        discard();
        return false;
    }
    if (anonymous_) {
        // An unnamed file can only be linked under a new name, not over an
        // existing one; link it under a hidden name nobody can guess (linkat
        // never follows or replaces what is there), then rename that over
        // the target, which replaces it in one step.
        for (int attempt = 0; attempt < 100 && tempName_.empty(); ++attempt) {
            std::string name = folder_ + "/." + leafOf(target_) + "." + randomLetters();
            if (::linkat(AT_FDCWD, writePath_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                tempName_ = name;
            } else if (errno != EEXIST) {
                fail(errno);
                discard();
                return false;
            }
        }
        if (tempName_.empty()) {
            fail(EEXIST);
            discard();
            return false;
        }
    }
    if (::rename(tempName_.c_str(), target_.c_str()) != 0) {
        fail(errno);
        discard();
        return false;
    }
    committed_ = true;
    tempName_.clear();
    ::close(fd_);
    fd_ = -1;
    writePath_.clear();
    // The old file's lock goes only now that the new file has the name.
    madeTarget_ = false;
    lock_.close();
    return true;
}
