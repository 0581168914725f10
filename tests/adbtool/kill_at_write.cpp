// Loaded with LD_PRELOAD into a writer under test: the Nth call of the write
// family (QUILL_KILL_AT=N, counted from 1) ends the process with SIGKILL, as
// a crash or an out-of-memory kill would. A write of more than one byte is
// first carried out half, since a kill can land in the middle of a large
// write. Without the variable every call passes straight through.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

long killAt() {
    static const long at = [] {
        const char* text = getenv("QUILL_KILL_AT");
        return text ? atol(text) : 0L;
    }();
    return at;
}

long calls = 0;

// True when this call is the one to die at.
bool dueNow() { return killAt() > 0 && ++calls == killAt(); }

[[noreturn]] void die() {
    raise(SIGKILL);
    _exit(137);
}

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t count) {
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (dueNow()) {
        if (count > 1) next(fd, buffer, count / 2);
        die();
    }
    return next(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t at) {
    static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (dueNow()) {
        if (count > 1) next(fd, buffer, count / 2, at);
        die();
    }
    return next(fd, buffer, count, at);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t at) {
    static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    if (dueNow()) {
        if (count > 1) next(fd, buffer, count / 2, at);
        die();
    }
    return next(fd, buffer, count, at);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
    static auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (dueNow()) die();
    return next(fd, parts, count);
}

int ftruncate(int fd, off_t length) {
    static auto next = real<int (*)(int, off_t)>("ftruncate");
    if (dueNow()) die();
    return next(fd, length);
}

int ftruncate64(int fd, off_t length) {
    static auto next = real<int (*)(int, off_t)>("ftruncate64");
    if (dueNow()) die();
    return next(fd, length);
}

int fsync(int fd) {
    static auto next = real<int (*)(int)>("fsync");
    if (dueNow()) die();
    return next(fd);
}

int fdatasync(int fd) {
    static auto next = real<int (*)(int)>("fdatasync");
    if (dueNow()) die();
    return next(fd);
}

int rename(const char* from, const char* to) {
    static auto next = real<int (*)(const char*, const char*)>("rename");
    if (dueNow()) die();
    return next(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (dueNow()) die();
    return next(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) {
    static auto next = real<int (*)(const char*)>("unlink");
    if (dueNow()) die();
    return next(path);
}

}  // extern "C"
