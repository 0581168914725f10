// Which file a path or a descriptor reached when it was looked at: the same
// file is the same device and inode, whatever name, letter case or link led
// to it.
#pragma once

#include <string>
#include <sys/types.h>

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
    bool operator==(const FileIdentity&) const = default;
};

// The file the path leads to (links followed); unknown when it cannot be reached.
FileIdentity identityOf(const std::string& path);
// The file open on the descriptor; unknown for a bad one.
FileIdentity identityOfDescriptor(int fd);
