/*
 * Both lookups reduce a stat result to device and inode; an empty path, negative descriptor or
 * failed call gives an identity with known false.
 */
#include "file_identity.h"

#include <sys/stat.h>

namespace {

FileIdentity fromStat(const struct stat& st) { return FileIdentity{st.st_dev, st.st_ino, true}; }

}  // namespace

FileIdentity identityOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileIdentity{};
    return fromStat(st);
}

FileIdentity identityOfDescriptor(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return FileIdentity{};
    return fromStat(st);
}
