/*
 * Maps the file calls onto POSIX descriptors. _lopen(), _lcreat() and OpenFile() turn a path into
 * a descriptor, which the other calls use directly, so the position they share is the one the
 * system keeps. OpenFile() also writes the full path and an error code into a record, from which a
 * later OF_REOPEN can take the path.
 */
#include "file_io.h"

#include "directories.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

HFILE _lopen(LPCSTR path, int mode) {
    if (!path) return HFILE_ERROR;
    int access = O_RDONLY;
    // The low two bits hold the access mode; their fourth value, 3, is refused.
    switch (mode & 0x3) {
        case OF_WRITE: access = O_WRONLY; break;
        case OF_READWRITE: access = O_RDWR; break;
        case OF_READ: access = O_RDONLY; break;
        default: return HFILE_ERROR;
    }
    int fd = open(platform::nativePath(path).c_str(), access | O_CLOEXEC);
    return fd < 0 ? HFILE_ERROR : fd;
}

HFILE _lcreat(LPCSTR path, int attribute) {
    if (!path) return HFILE_ERROR;
    // Attribute 1 is read-only: the file is made so, but this handle still writes.
    mode_t mode = (attribute & 1) ? 0444 : 0666;
    // The mode applies only to a newly made file and is narrowed by the umask; an existing file is
    // emptied but keeps its permissions.
    int fd = open(platform::nativePath(path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    return fd < 0 ? HFILE_ERROR : fd;
}

int _lread(HFILE file, void* buffer, UINT count) {
    // A null buffer is accepted only with a count of 0.
    if (file < 0 || (!buffer && count)) return HFILE_ERROR;
    std::size_t done = 0;
    // One read may give less than asked, so reading goes on until count is reached or the file
    // ends. An interrupted call is repeated; another error gives -1 even if some bytes were
    // already read.
    while (done < count) {
        ssize_t n = read(file, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return HFILE_ERROR;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int>(done);
}

int _lwrite(HFILE file, const void* buffer, UINT count) {
    if (file < 0) return HFILE_ERROR;
    if (count == 0) {
        // At position 100 a file of 300 bytes is cut to 100, and one of 50 bytes is extended to
        // 100. A descriptor that cannot seek, such as a pipe, fails here.
        off_t at = lseek(file, 0, SEEK_CUR);
        return (at >= 0 && ftruncate(file, at) == 0) ? 0 : HFILE_ERROR;
    }
    if (!buffer) return HFILE_ERROR;
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = write(file, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return HFILE_ERROR;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int>(done);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    if (file < 0) return -1;
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0) return -1;
    off_t at = lseek(file, offset, whence);
    // The range is checked after the seek, so the position has moved even when -1 is returned for
    // being too large.
    if (at < 0 || at > INT32_MAX) return -1;
    return static_cast<LONG>(at);
}

HFILE _lclose(HFILE file) {
    if (file < 0) return HFILE_ERROR;
    return close(file) == 0 ? 0 : HFILE_ERROR;
}

namespace {

WORD openError(int error, const std::string& full) {
    if (error == ENOENT) {
        std::error_code ignored;
        // ENOENT does not say which part is missing: for "/a/b.txt" the result is 2 if "/a" is a
        // folder, else 3.
        return std::filesystem::is_directory(std::filesystem::path(full).parent_path(), ignored) ? 2 : 3;
    }
    if (error == ENOTDIR) return 3;
    return 5;  // denied, read-only, a folder, and the like
}

// The full path of a name without touching the disk.
std::string fullPath(const std::string& name) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(name, error);
    // Normalizing works on the text alone: "/a/x/../b" becomes "/a/b" without following links.
    return error ? name : full.lexically_normal().string();
}

}  // namespace

HFILE OpenFile(LPCSTR path, LPOFSTRUCT record, UINT style) {
    // Stands in for a null record, so the code below can write to r either way.
    OFSTRUCT scratch;
    OFSTRUCT& r = record ? *record : scratch;
    // With OF_REOPEN the path argument is not looked at. The name is a copy, since szPathName is
    // overwritten below.
    std::string name = (style & OF_REOPEN) ? std::string(r.szPathName) : platform::nativePath(path);
    r.nErrCode = 0;
    if (name.empty()) {
        r.nErrCode = 2;
        return HFILE_ERROR;
    }
    std::string full = fullPath(name);
    // 259 characters is the longest path that fits with its NUL.
    if (full.size() >= sizeof r.szPathName) {
        r.nErrCode = 3;  // a path this record cannot hold
        return HFILE_ERROR;
    }
    // Stored before the disk is touched, so the record names the file even when opening or
    // deleting it fails.
    std::memcpy(r.szPathName, full.c_str(), full.size() + 1);
    // The order settles combined flags: OF_PARSE wins over OF_DELETE, and both over OF_CREATE.
    if (style & OF_PARSE) return 1;
    if (style & OF_DELETE) {
        if (unlink(full.c_str()) == 0) return 1;
        r.nErrCode = openError(errno, full);
        return HFILE_ERROR;
    }
    int fd = -1;
    if (style & OF_CREATE) {
        fd = open(full.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else {
        // Unlike _lopen(), an access value of 3 opens for reading.
        int access = (style & 0x3) == OF_WRITE ? O_WRONLY : (style & 0x3) == OF_READWRITE ? O_RDWR : O_RDONLY;
        fd = open(full.c_str(), access | O_CLOEXEC);
    }
    if (fd < 0) {
        r.nErrCode = openError(errno, full);
        return HFILE_ERROR;
    }
    if (style & OF_EXIST) {
        // Together with OF_CREATE the file stays behind, created or emptied.
        close(fd);
        return 1;
    }
    return fd;
}
