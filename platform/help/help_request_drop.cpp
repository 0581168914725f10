/*
 * Passes a request between processes through a file whose number is all the other side needs.
 * put() checks the request, opens the folder, clears out stale files and writes under a fresh
 * random number; take() opens that file, unlinks it, checks it and parses what it read. Both go
 * through openFolder() and then work relative to its descriptor, so the folder that was checked is
 * the one used, even if its path is renamed meanwhile.
 */
#include "help_request_drop.h"

#include "../kernel/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

namespace platform {

namespace {

constexpr int kStaleSeconds = 120;  // a request nobody took in this time never will be

// Clearing the top bit keeps the number in 1 to 2^31-1, the range take() accepts; a drawn 0
// becomes 1.
std::uint32_t freshNumber() {
    std::uint32_t n = 0;
    if (getrandom(&n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) n = std::random_device()();
    n &= 0x7FFFFFFF;
    return n ? n : 1;
}

bool ownAndPrivate(const struct stat& st) { return st.st_uid == getuid() && (st.st_mode & 077) == 0; }

// Requests left behind by a viewer that went before taking them.
void sweepStale(int folder) {
    // closedir() closes the descriptor it was given, so the scan runs on a duplicate and the
    // caller's stays open.
    int fd = dup(folder);
    if (fd < 0) return;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::time_t now = std::time(nullptr);
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "help-", 5) != 0) continue;
        struct stat st{};
        if (fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // A request 120 seconds old stays, one of 121 goes.
        if (S_ISREG(st.st_mode) && st.st_uid == getuid() && now - st.st_mtime > kStaleSeconds)
            unlinkat(folder, e->d_name, 0);
    }
    closedir(dir);
}

}  // namespace

HelpRequestDrop::HelpRequestDrop(std::string runtimeFolder) {
    // A relative value of the variable is ignored, which leaves folder_ empty and makes
    // openFolder() fail.
    if (runtimeFolder.empty())
        if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && r[0] == '/') runtimeFolder = r;
    if (!runtimeFolder.empty()) folder_ = runtimeFolder + "/quillery";
}

std::string HelpRequestDrop::fileName(std::uint32_t number) { return "help-" + std::to_string(number) + ".req"; }

int HelpRequestDrop::openFolder(std::string& why) const {
    if (folder_.empty()) return why = "XDG_RUNTIME_DIR is not set to a folder", -1;
    // An existing folder is no error here; its owner and mode are checked below. Missing parents
    // are not made.
    if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
        return why = folder_ + " cannot be made: " + std::strerror(errno), -1;
    int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return why = folder_ + " cannot be opened: " + std::strerror(errno), -1;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || !ownAndPrivate(st)) {
        ::close(fd);
        return why = folder_ + " is not a folder of this user's alone", -1;
    }
    return fd;
}

bool HelpRequestDrop::usable(std::string& why) const {
    UniqueFd folder(openFolder(why));
    return static_cast<bool>(folder);
}

bool HelpRequestDrop::put(const HelpRequest& request, std::uint32_t& number, std::string& why) {
    if (!request.valid(why)) return false;
    UniqueFd folder(openFolder(why));
    if (!folder) return false;
    sweepStale(folder.get());
    const std::string text = request.text();
    // O_EXCL fails when the name is taken, so another number is drawn, up to eight tries in all;
    // any other error ends the call at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::uint32_t n = freshNumber();
        std::string name = fileName(n);
        UniqueFd file(openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file) {
            if (errno == EEXIST) continue;
            why = "a request file cannot be made in " + folder_ + ": " + std::strerror(errno);
            return false;
        }
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t w = write(file.get(), text.data() + done, text.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        // A half-written file is removed, and the number is handed out only after the close has
        // succeeded, so the viewer is not told of an incomplete request.
        if (done != text.size() || !file.close()) {
            unlinkat(folder.get(), name.c_str(), 0);
            why = "the request file in " + folder_ + " cannot be written";
            return false;
        }
        number = n;
        return true;
    }
    why = "no free request file name in " + folder_;
    return false;
}

bool HelpRequestDrop::take(std::uint32_t number, HelpRequest& request, std::string& why) {
    if (number == 0 || number > 0x7FFFFFFF) return why = "the request number is not valid", false;
    UniqueFd folder(openFolder(why));
    if (!folder) return false;
    std::string name = fileName(number);
    // O_NONBLOCK keeps the open from waiting for a writer if the name is a FIFO; the S_ISREG test
    // then refuses it.
    UniqueFd file(openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) {
        // A link in its place is nobody's request: it goes, its target stays.
        if (errno == ELOOP) unlinkat(folder.get(), name.c_str(), 0);
        return why = "request " + std::to_string(number) + " is not there", false;
    }
    // Whatever happens next, the file has been seen once and is not read again;
    // so a second name for it (a hard link) shows as a link count above 0.
    unlinkat(folder.get(), name.c_str(), 0);
    struct stat st{};
    if (fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || !ownAndPrivate(st) || st.st_nlink > 0)
        return why = "request " + std::to_string(number) + " is not a private file of this user", false;
    if (st.st_size > static_cast<off_t>(HelpRequest::kMaxText))
        return why = "request " + std::to_string(number) + " is too long", false;
    // One byte more than the size: 100 bytes get a buffer of 101, so a file that has grown since
    // fstat() shows as longer text instead of being cut silently at the old size.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        ssize_t r = read(file.get(), text.data() + got, text.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    text.resize(got);
    return HelpRequest::fromText(text, request, why);
}

}  // namespace platform
