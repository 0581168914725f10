/*
 * Turns the typed folder into an absolute path and answers the questions asked before installing
 * there: whether a menu entry can carry the name, what is there now, and how much space is free.
 * Apart from makeTarget, nothing here changes the disk.
 */
#include "target_folder.h"

#include "platform/ddeml/progman_command.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

std::string normaliseTarget(const std::string& typed, const std::string& home) {
    std::size_t first = typed.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    std::size_t last = typed.find_last_not_of(" \t");
    std::string path = typed.substr(first, last - first + 1);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path == "~" || path.rfind("~/", 0) == 0) path = home + path.substr(1);
    if (path.empty() || path[0] != '/') {
        std::error_code error;
        fs::path current = fs::current_path(error);
        if (error) return {};
        path = (current / path).string();
    }
    std::string normal = fs::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

bool targetNameIsCarried(const std::string& path) {
    // A quote would end the quoted argument early in the command built below.
    if (path.empty() || path.find('"') != std::string::npos) return false;
    // The menu service's own reader decides: the name must come back unchanged
    // as a quoted argument.
    std::vector<platform::ProgmanCommand> commands;
    if (!platform::parseProgmanCommands("[Check(\"" + path + "\")]", commands)) return false;
    return commands.size() == 1 && commands[0].arguments.size() == 1 && commands[0].arguments[0] == path;
}

TargetState inspectTarget(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link to a folder is judged by that folder. Only ENOENT means
    // missing; for instance, a path that leads through a plain file is NotOurs.
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? TargetState::Missing : TargetState::NotOurs;
    if (!S_ISDIR(info.st_mode)) return TargetState::NotOurs;
    if (info.st_uid != ::geteuid()) return TargetState::NotOurs;
    if (info.st_mode & (S_IWGRP | S_IWOTH)) return TargetState::NotOurs;
    return TargetState::Usable;
}

bool makeTarget(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    // create_directories returns false for a folder that already exists, so its result is no
    // guide; the error and a fresh look decide.
    return !error && fs::is_directory(path, error);
}

std::uint64_t freeBytesFor(const std::string& path) {
    fs::path at(path);
    for (;;) {
        struct statvfs info {};
        if (::statvfs(at.c_str(), &info) == 0)
            return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
        // The root is its own parent, which ends the climb; 0 then means that no level could be
        // measured.
        if (!at.has_parent_path() || at.parent_path() == at) return 0;
        at = at.parent_path();
    }
}
