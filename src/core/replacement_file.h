// A new version of a file, written beside it and put in its place only when
// it is complete: until commit() the old file is untouched, and a run that
// ends early (a failure, a fatal exit, a crash) leaves nothing behind.
//
// Only a regular file is replaced: create() looks at the target first and
// refuses a folder, device, FIFO or socket (problem() says which), creating
// nothing. A symbolic link is followed and the file it names replaced, so the
// link keeps pointing at it.
//
// The new file is made without a name (O_TMPFILE) in the target's folder, so
// even a process that dies without unwinding leaves no stray file; where the
// file system cannot do that, or at commit, a hidden name beside the target
// is used, made with O_EXCL under random letters so that nothing planted
// there in advance is written through, and removed on every failure.
#pragma once

#include "file_lock.h"

#include <cstddef>
#include <string>

class ReplacementFile {
public:
    explicit ReplacementFile(std::string target);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();  // not committed: the new file is thrown away

    // Makes the new, empty file. False when the target is not a regular file
    // or the folder cannot take the new one; problem() says why.
    [[nodiscard]] bool create();

    // Takes the exclusive lock of the file being replaced (see FileLock) and
    // keeps it until the new file has its name, so that readers and writers
    // who lock the file wait and then find the new one. A missing target is
    // made empty to carry the lock and is removed again if nothing is
    // committed. Call after create(). False (problem() says why) when the
    // lock cannot be had.
    bool lockTarget();

    // A path that opens the new file, for code that opens files by name.
    const std::string& writePath() const { return writePath_; }
    // The new file's own descriptor, open for reading and writing.
    int fd() const { return fd_; }

    // Writes the whole buffer at the current position; false on any error
    // (problem() then gives the system's reason, a full disk say).
    [[nodiscard]] bool writeAll(const char* data, std::size_t size);

    // Flushes the new file to disk and gives it the target's name in one
    // step, replacing the old file. The new file keeps the old one's
    // permission bits. False (the old file untouched) when any step fails.
    [[nodiscard]] bool commit();

    // The file replaced: the target named, or where its symbolic link leads.
    const std::string& target() const { return target_; }

    // Why the last step failed, as a phrase: "is a folder", "is a device",
    // "is a FIFO", "is a socket", "is locked by another program", or the
    // system's reason ("No space left on device").
    const std::string& problem() const { return problem_; }
    // Whether create() refused the target for what it is (not a regular file).
    bool targetRefused() const { return targetRefused_; }

    // What stands at a path when it is no regular file ("is a folder", "is
    // a FIFO" ...), following links; empty for a regular or missing file.
    static std::string notAFile(const std::string& path);

private:
    void discard();
    void fail(int error);

    std::string target_;
    std::string folder_;
    std::string writePath_;
    std::string tempName_;  // set only while a named temporary exists
    std::string problem_;
    FileLock lock_;
    bool madeTarget_ = false;
    bool targetRefused_ = false;  // lockTarget made an empty target to lock
    int fd_ = -1;
    bool anonymous_ = false;
    bool committed_ = false;
};
