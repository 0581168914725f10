/*
 * Brings files from the distribution folder to the target, expanding packed ones through the LZ
 * calls. copy picks the source and expandTo writes it to a ReplacementFile, committed only once
 * data and mode are in place. keepBackup works on the file now in the target, so it has to run
 * before that file is replaced.
 */
#include "install_copier.h"

#include "core/replacement_file.h"
#include "platform/win16.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An open LZ handle, closed when it goes.
class LzSource {
public:
    explicit LzSource(const std::string& path) {
        // LZOpenFile takes a writable, null-terminated name, hence the copy.
        std::vector<char> name(path.begin(), path.end());
        name.push_back('\0');
        OFSTRUCT record;
        handle_ = LZOpenFile(name.data(), &record, OF_READ);
    }
    ~LzSource() {
        // Error codes are negative, so only a real handle is closed; the code stays in handle_ for
        // the caller to tell the failure.
        if (handle_ >= 0) LZClose(handle_);
    }
    LzSource(const LzSource&) = delete;
    LzSource& operator=(const LzSource&) = delete;
    bool opened() const { return handle_ >= 0; }
    HFILE handle() const { return handle_; }

private:
    HFILE handle_ = HFILE_ERROR;
};

}  // namespace

InstallCopier::InstallCopier(std::string distribution, std::string target)
    : distribution_(std::move(distribution)), target_(std::move(target)) {}

std::string InstallCopier::sourceOf(const InstallFile& file) const {
    std::string plain = distribution_ + "/" + file.name;
    // A plain file wins over a packed one. Otherwise the last character gives way to an
    // underscore: "setup.exe" is looked for as "setup.ex_".
    if (isFile(plain)) return plain;
    std::string packed = plain;
    packed.back() = '_';
    return isFile(packed) ? packed : std::string();
}

std::string InstallCopier::destinationOf(const InstallFile& file) const { return target_ + "/" + file.name; }

std::uint64_t InstallCopier::sizeOf(const std::string& path) {
    struct stat info {};
    // A file that cannot be examined gives 0, the same as an empty one.
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

CopyResult InstallCopier::copy(const InstallFile& file) {
    std::string source = sourceOf(file);
    if (source.empty()) return CopyResult::Missing;
    return expandTo(source, destinationOf(file), installMode(file.kind));
}

CopyResult InstallCopier::expandTo(const std::string& source, const std::string& destination, unsigned mode) {
    LzSource in(source);
    if (!in.opened()) return in.handle() == LZERROR_BADINHANDLE ? CopyResult::Missing : CopyResult::Damaged;
    ReplacementFile out(destination);
    if (!out.create()) return CopyResult::WriteFailed;
    // Negative results are errors. Those of the output side are sorted out first, so that a full
    // disk is not reported as a damaged source.
    LONG copied = LZCopy(in.handle(), out.fd());
    if (copied == LZERROR_WRITE || copied == LZERROR_BADOUTHANDLE) return CopyResult::WriteFailed;
    if (copied < 0) return CopyResult::Damaged;
    if (::fchmod(out.fd(), mode) != 0) return CopyResult::WriteFailed;
    // Called, if set, when the new content is complete but not yet committed.
    if (beforeCommit_) beforeCommit_(destination);
    if (!out.commit()) return CopyResult::WriteFailed;
    // commit keeps the old file's bits; the table decides them.
    if (::chmod(destination.c_str(), mode) != 0) return CopyResult::WriteFailed;
    return CopyResult::Copied;
}

CopyResult InstallCopier::expandToText(const std::string& source, std::string& text) const {
    LzSource in(source);
    if (!in.opened()) return in.handle() == LZERROR_BADINHANDLE ? CopyResult::Missing : CopyResult::Damaged;
    text.clear();
    char buffer[16384];
    for (;;) {
        int got = LZRead(in.handle(), buffer, sizeof buffer);
        // On this return text holds the part read so far, so the caller must not use it.
        if (got < 0) return CopyResult::Damaged;
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return CopyResult::Copied;
}

bool InstallCopier::keepBackup(const InstallFile& file) const {
    std::string current = destinationOf(file);
    std::string backup = current + ".bak";
    // In process 42, "a.exe" gets the link ".a.exe.bak.42". It lies in the target folder because
    // neither link nor rename can cross file systems.
    std::string link = target_ + "/." + file.name + ".bak." + std::to_string(::getpid());
    ::unlink(link.c_str());
    // A second name for the old file, then that name over the old backup: the
    // backup is always whole, and the file itself is not touched.
    if (::link(current.c_str(), link.c_str()) != 0) return false;
    if (::rename(link.c_str(), backup.c_str()) != 0) {
        ::unlink(link.c_str());
        return false;
    }
    return true;
}

void InstallCopier::removeLeftTemporaries() const {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(target_.c_str()), ::closedir);
    if (!folder) return;
    // Names are gathered first, so the folder does not change while it is being read.
    std::vector<std::string> left;
    while (dirent* entry = ::readdir(folder.get())) {
        std::string name = entry->d_name;
        for (const InstallFile& file : installFiles()) {
            std::string prefix = std::string(".") + file.name + ".";
            // At least one character must follow the prefix. A link left by keepBackup matches as
            // well, while the finished "a.exe.bak" has no leading dot and stays.
            if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) left.push_back(name);
        }
    }
    // Failures are ignored: a name that cannot be removed does not keep the others from going.
    for (const std::string& name : left) ::unlinkat(::dirfd(folder.get()), name.c_str(), 0);
}
