// Deleting a database file the user chose, never the one in use: that one
// is known by the open file itself (device and inode), so another letter
// case, a second hard link or a symbolic link to it are refused as well,
// whatever the settings now name.
#pragma once

#include "core/file_identity.h"

#include <string>

enum class DeleteCheck {
    Deletable,  // a regular file, or a symbolic link (only the link goes)
    InUse,      // the database in use, by its file or through a link
    NotAFile,   // a folder, a device, a pipe …
    Missing,    // cannot be looked at; errorNumber says why
};

struct DeletionTarget {
    DeleteCheck check = DeleteCheck::Missing;
    bool isLink = false;
    FileIdentity entry;  // the directory entry itself (lstat)
    int errorNumber = 0;
};

// Looks at the path without following a last link.
[[nodiscard]] DeletionTarget checkDeletion(const std::string& path, const FileIdentity& inUse, const std::string& inUsePath);

// Removes the entry when it is still the one checked (and still not the file
// in use); false with errno's value in errorNumber otherwise.
bool removeChecked(const std::string& path, const DeletionTarget& checked, const FileIdentity& inUse,
                   const std::string& inUsePath, int& errorNumber);
