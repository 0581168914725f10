// The files the installer copies, in order. The table itself is written once,
// in setup/CMakeLists.txt, which also fills the distribution folder from it.
#pragma once

#include <span>

enum class FileKind { Program, Library, Data };

struct InstallFile {
    const char* name;
    bool overwrite;  // false: ask before replacing a file that is there
    FileKind kind;
    bool shellLink;  // linked into ~/.local/bin for use from a shell
};

std::span<const InstallFile> installFiles();

// Permission bits of an installed file of that kind: 0755 for a program,
// 0644 for a shared library or data.
unsigned installMode(FileKind kind);
