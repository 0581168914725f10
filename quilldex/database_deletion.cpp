/*
 * Deletes a file in two steps around a question to the user: the check looks at the path and
 * returns the entry's identity, and the removal repeats that check and compares the two before it
 * unlinks.
 */
#include "database_deletion.h"

#include "core/path_helpers.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileIdentity fromStat(const struct stat& st) { return FileIdentity{st.st_dev, st.st_ino, true}; }

}  // namespace

DeletionTarget checkDeletion(const std::string& path, const FileIdentity& inUse, const std::string& inUsePath) {
    DeletionTarget target;
    // The name of the file in use, in any letter case, is refused before the disk is asked.
    if (!inUsePath.empty() && samePath(path, inUsePath)) {
        target.check = DeleteCheck::InUse;
        return target;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        target.errorNumber = errno;
        return target;
    }
    target.entry = fromStat(st);
    target.isLink = S_ISLNK(st.st_mode);
    // lstat describes a link and not its target, so a link is resolved here; otherwise one leading
    // to the file in use would pass as an unrelated entry.
    FileIdentity reached = target.isLink ? identityOf(path) : target.entry;
    if (inUse.known && reached.known && reached == inUse) {
        target.check = DeleteCheck::InUse;
        return target;
    }
    target.check = (target.isLink || S_ISREG(st.st_mode)) ? DeleteCheck::Deletable : DeleteCheck::NotAFile;
    return target;
}

bool removeChecked(const std::string& path, const DeletionTarget& checked, const FileIdentity& inUse,
                   const std::string& inUsePath, int& errorNumber) {
    // The question gave time for the file to change: look once more.
    DeletionTarget now = checkDeletion(path, inUse, inUsePath);
    // A file put in place of the checked one ends here with EBUSY; a path that has vanished
    // reports its own errno.
    if (now.check != DeleteCheck::Deletable || !(now.entry == checked.entry) || now.isLink != checked.isLink) {
        errorNumber = now.check == DeleteCheck::Missing ? now.errorNumber : EBUSY;
        return false;
    }
    if (::unlink(path.c_str()) != 0) {
        errorNumber = errno;
        return false;
    }
    errorNumber = 0;
    return true;
}
