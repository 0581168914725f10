// A new version of a file, written beside it and put in its place only when
// it is complete: until commit() the old file is untouched, and a run that
// ends early (a failure, a fatal exit, a crash) leaves nothing behind.
//
// The new file is made without a name (O_TMPFILE) in the target's folder, so
// even a process that dies without unwinding leaves no stray file; where the
// file system cannot do that, a hidden temporary name beside the target is
// used and removed by the destructor.
#pragma once

#include <string>

class ReplacementFile {
public:
    explicit ReplacementFile(std::string target);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();  // not committed: the new file is thrown away

    // Makes the new, empty file. False (with errno set) when the folder
    // cannot take it.
    bool create();

    // A path that opens the new file, for code that opens files by name.
    const std::string& writePath() const { return writePath_; }
    // The new file's own descriptor, open for reading and writing.
    int fd() const { return fd_; }

    // Writes the whole buffer at the current position; false on any error.
    bool writeAll(const char* data, std::size_t size);

    // Flushes the new file to disk and gives it the target's name in one
    // step, replacing the old file. The new file keeps the old one's
    // permission bits. False (the old file untouched) when any step fails.
    bool commit();

    // The file replaced: the target named, or where its symbolic link leads.
    const std::string& target() const { return target_; }

private:
    void discard();

    std::string target_;
    std::string folder_;
    std::string writePath_;
    std::string tempName_;  // set only while a named temporary exists
    int fd_ = -1;
    bool anonymous_ = false;
    bool committed_ = false;
};
