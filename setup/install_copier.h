// Copying one file of the table into the target folder, expanded: the new
// file is written beside the old one without a name, flushed to disk and
// renamed into place in one step, so whatever stops the installer leaves each
// file either as it was or wholly new, and a running program or a loaded
// library keeps the file it opened.
#pragma once

#include "file_table.h"

#include <cstdint>
#include <functional>
#include <string>

enum class CopyResult {
    Copied,
    Kept,           // the file there stays, as the user or a check decided
    Missing,        // under neither name in the distribution folder
    Damaged,        // the compressed file cannot be expanded
    WriteFailed,    // the target folder cannot take it (full, read-only ...)
};

class InstallCopier {
public:
    InstallCopier(std::string distribution, std::string target);

    // The file in the distribution folder: its own name, else its compressed
    // name (the last character an underscore); empty when neither is there.
    std::string sourceOf(const InstallFile& file) const;
    std::string destinationOf(const InstallFile& file) const;
    static std::uint64_t sizeOf(const std::string& path);

    [[nodiscard]] CopyResult copy(const InstallFile& file);
    // Expands the source into any path the same way (the settings merge and
    // the documentation use it); false when it cannot.
    [[nodiscard]] CopyResult expandTo(const std::string& source, const std::string& destination, unsigned mode);
    // Expands the source into memory.
    [[nodiscard]] CopyResult expandToText(const std::string& source, std::string& text) const;

    // Keeps the file as it is now under its name with ".bak" added, replacing
    // an older backup in one step; false when it cannot.
    bool keepBackup(const InstallFile& file) const;
    // Removes what an installer stopped in the middle of committing left
    // behind: hidden temporaries of the table's files.
    void removeLeftTemporaries() const;

    // Test seam: runs when a file's new contents are complete, just before
    // it takes the old one's place.
    void setBeforeCommit(std::function<void(const std::string& name)> seam) { beforeCommit_ = std::move(seam); }

private:
    std::string distribution_;
    std::string target_;
    std::function<void(const std::string&)> beforeCommit_;
};
