#include "shared_state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <thread>

namespace hotclaw {

namespace {

std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Compares device and inode, so a path that was unlinked or now names a newer file gives false.
// lstat looks at the name itself, not at what a link there points to.
bool sameFile(int fd, const std::string& path) {
    struct stat a {}, b {};
    return fstat(fd, &a) == 0 && lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A fresh layout: zeroes, the robust process-shared lock, the marks.
bool fillIn(SharedLayout& layout) {
    std::memset(static_cast<void*>(&layout), 0, sizeof(SharedLayout));
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    const int made = pthread_mutex_init(&layout.mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (made != 0) return false;
    layout.version = kSharedVersion;
    layout.size = sizeof(SharedLayout);
    layout.magic = kSharedMagic;
    return true;
}

}  // namespace

SharedState::~SharedState() { close(); }

void SharedState::close() {
    if (layout_ && layout_ != &own_) munmap(layout_, sizeof(SharedLayout));
    layout_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void SharedState::keepSound() {
    struct stat st {};
    if (fd_ < 0 || (fstat(fd_, &st) == 0 && st.st_size == static_cast<off_t>(sizeof(SharedLayout)))) return;
    // Cut short or grown by someone: a page past its end would kill us at
    // the next touch (SIGBUS). Nobody can use that file any more, so it is
    // taken away (unless another process has made the new one already) and
    // the state made afresh; what it held is lost, the hook goes on.
    std::fprintf(stderr, "hotclaw: the shared state %s was cut to %lld bytes; it is made afresh\n", path_.c_str(),
                 static_cast<long long>(st.st_size));
    if (sameFile(fd_, path_)) unlink(path_.c_str());
    const std::string path = path_;
    std::string why;
    if (open(path, why)) return;
    // No file to be had: the state of this process alone, so it still runs.
    std::fprintf(stderr, "hotclaw: %s\n", why.c_str());
    fillIn(own_);
    layout_ = &own_;
}

std::string SharedState::runtimeFolder(std::string& why) {
    why.clear();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative XDG_RUNTIME_DIR is passed over for a folder in /tmp that carries
    // the user id.
    const bool given = runtime && runtime[0] == '/';
    const std::string dir = given ? std::string(runtime) + "/quillery" : "/tmp/quillery-" + std::to_string(getuid());
    // A folder that already exists is no failure here; it has to pass the same checks below as a
    // new one.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        why = failure("cannot make the folder", dir);
        return "";
    }
    struct stat st {};
    // Another user's folder, a link, or one others may enter would let them
    // change what our programs share.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        why = "the folder " + dir + " is not this user's alone (it must be a folder of mode 0700)";
        return "";
    }
    return dir;
}

// Characters that could not stand in a file name, such as a slash, become '_': ":0.1" gives
// "hotclaw-_0.1.state".
std::string SharedState::fileNameFor(const std::string& display) {
    std::string name = "hotclaw-";
    if (display.empty()) name += "headless";
    for (const char c : display)
        name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ? c : '_';
    return name + ".state";
}

bool SharedState::open(const std::string& path, std::string& why) {
    close();
    path_ = path;
    why.clear();
    // Two processes may start at once, or a stale file may vanish between the steps. An empty
    // reason means such a race and leads to another try, a filled one ends the loop; 20 tries with
    // 5 ms pauses wait about 100 ms in all.
    for (int attempt = 0; attempt < 20; ++attempt) {
        switch (openExisting(why)) {
        case Outcome::Opened: return true;
        case Outcome::Refused: return false;
        case Outcome::Retry: break;
        }
        if (!why.empty()) return false;
        if (create(why)) return true;
        if (!why.empty()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    why = "the shared state " + path + " keeps changing under us";
    return false;
}

// Retry with an empty reason: no file there (any more), make one.
SharedState::Outcome SharedState::openExisting(std::string& why) {
    int fd = ::open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Outcome::Retry;
        // ELOOP is what O_NOFOLLOW gives when the last part of the path is a link.
        why = errno == ELOOP ? "the shared state " + path_ + " is a symbolic link, so it is not used"
                             : failure("cannot open the shared state", path_);
        return Outcome::Refused;
    }
    fd_ = fd;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "the shared state " + path_ + " is not a plain file, so it is not used";
        close();
        return Outcome::Refused;
    }
    if (st.st_uid != geteuid()) {
        why = "the shared state " + path_ + " belongs to another user, so it is not used";
        close();
        return Outcome::Refused;
    }
    if ((st.st_mode & 07777) != 0600) {
        why = "the shared state " + path_ + " may be read or changed by others (its mode must be 0600), so it is not used";
        close();
        return Outcome::Refused;
    }
    // Held for as long as the file is in use, so a stale file can be told from one in use.
    while (flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    // Between open and flock another process may have unlinked this file as stale. Going on would
    // leave us sharing a file that no newcomer can find by name.
    if (!sameFile(fd, path_)) {  // replaced meanwhile
        close();
        return Outcome::Retry;
    }
    // The size is checked before mapping, because touching a mapped page beyond the file's end
    // raises SIGBUS.
    bool sound = fstat(fd, &st) == 0 && st.st_size == static_cast<off_t>(sizeof(SharedLayout));
    if (sound) {
        void* p = mmap(nullptr, sizeof(SharedLayout), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            why = failure("cannot map the shared state", path_);
            close();
            return Outcome::Refused;
        }
        layout_ = static_cast<SharedLayout*>(p);
        sound = layout_->magic == kSharedMagic && layout_->version == kSharedVersion &&
                layout_->size == sizeof(SharedLayout);
        if (sound) return Outcome::Opened;
    }
    // Left by a program of another layout, or damaged: made afresh when no
    // process has it open, never changed under one that has.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // The exclusive lock is granted only when no other descriptor holds the shared one, so
        // nobody has the file in use. The name goes while the lock is still held, and the retry
        // leads to create().
        unlink(path_.c_str());
        close();
        return Outcome::Retry;
    }
    why = "the shared state " + path_ + " has another size or layout and is in use by another program";
    close();
    return Outcome::Refused;
}

// False with an empty reason when another process made the file first.
bool SharedState::create(std::string& why) {
    const std::string scratch = path_ + "." + std::to_string(getpid()) + ".new";
    unlink(scratch.c_str());
    int fd = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = failure("cannot make the shared state", scratch);
        return false;
    }
    fd_ = fd;
    void* p = MAP_FAILED;
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, sizeof(SharedLayout)) != 0 ||
        (p = mmap(nullptr, sizeof(SharedLayout), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) == MAP_FAILED) {
        why = failure("cannot make the shared state", scratch);
        unlink(scratch.c_str());
        close();
        return false;
    }
    layout_ = static_cast<SharedLayout*>(p);
    // Filled in completely before the file takes its name, so no other
    // process ever sees it half made.
    if (!fillIn(*layout_)) {
        why = "cannot make the shared state's lock";
        unlink(scratch.c_str());
        close();
        return false;
    }
    flock(fd, LOCK_SH);
    const bool named = link(scratch.c_str(), path_.c_str()) == 0;
    const int error = errno;
    unlink(scratch.c_str());
    if (named) return true;
    close();
    if (error != EEXIST) {
        errno = error;
        why = failure("cannot make the shared state", path_);
    }
    return false;
}

SharedState::Lock::Lock(SharedState& state) : layout_((state.keepSound(), state.layout_)) {
    const int got = pthread_mutex_lock(&layout_->mutex);
    if (got == EOWNERDEAD) {
        // Its holder died in the middle of a change.
        repairQueue(*layout_);
        pthread_mutex_consistent(&layout_->mutex);
    }
}

SharedState::Lock::~Lock() { pthread_mutex_unlock(&layout_->mutex); }

// Both indices are reset even if only one is out of range, since the events between them can no
// longer be told. The slots keep their old words, which the empty ring never reads.
bool repairQueue(SharedLayout& layout) {
    if (layout.writeIndex < kQueueSlots && layout.readIndex < kQueueSlots) return true;
    layout.writeIndex = layout.readIndex = 0;
    return false;
}

}  // namespace hotclaw
