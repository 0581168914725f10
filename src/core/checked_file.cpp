/*
 * Wraps file descriptor calls in two layers. The lower one makes a single kind of system call and
 * hands a -1 to reportInternalError with a line number of its own; the two piecewise loops are
 * built on it and advance through the buffer by what each call really moved. The positioned pair
 * bypasses that layer: it calls pwrite and pread directly, leaves the descriptor's own file offset
 * alone and returns failure to the caller.
 */
#include "checked_file.h"

#include "internal_error.h"

#include <cerrno>
#include <unistd.h>

namespace {

constexpr const char* source = "..\\src\\winerr";
constexpr int closeLine = 310;
constexpr int seekLine = 322;
constexpr int readLine = 340;
constexpr int writeLine = 352;

}  // namespace

int CheckedClose(int fd) {
    const int result = ::close(fd);
    // After an interrupted close the descriptor is gone all the same.
    if (result == -1 && errno != EINTR) reportInternalError(source, closeLine);
    return result;
}

off_t CheckedLseek(int fd, off_t offset, int whence) {
    const off_t result = ::lseek(fd, offset, whence);
    if (result == -1) reportInternalError(source, seekLine);
    return result;
}

ssize_t CheckedRead(int fd, void* buffer, std::size_t count) {
    ssize_t result;
    // A signal that arrives before any byte moves gives EINTR, which is no real failure, so the
    // same request is repeated.
    do {
        result = ::read(fd, buffer, count);
    } while (result == -1 && errno == EINTR);
    if (result == -1) reportInternalError(source, readLine);
    return result;
}

ssize_t CheckedWrite(int fd, const void* buffer, std::size_t count) {
    ssize_t result;
    do {
        result = ::write(fd, buffer, count);
    } while (result == -1 && errno == EINTR);
    if (result == -1) reportInternalError(source, writeLine);
    return result;
}

namespace {
constexpr std::size_t piece = 32000;
}  // namespace

std::size_t readInPieces(int fd, void* buffer, std::size_t count) {
    auto* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t want = count - done < piece ? count - done : piece;
        const ssize_t got = CheckedRead(fd, at + done, want);
        // Zero means end of file and must end the loop, since done would no longer grow. A count
        // of 70000 is asked for as 32000, 32000 and 6000.
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t writeInPieces(int fd, const void* buffer, std::size_t count) {
    const auto* at = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t want = count - done < piece ? count - done : piece;
        const ssize_t put = CheckedWrite(fd, at + done, want);
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    return done;
}

bool writeAllAt(int fd, const void* buffer, std::size_t count, off_t at, int& error) {
    const auto* from = static_cast<const char*>(buffer);
    while (count > 0) {
        const std::size_t want = count < piece ? count : piece;
        const ssize_t put = ::pwrite(fd, from, want, at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A pwrite that returns 0 sets no errno, so ENOSPC gives the caller a reason.
            error = put < 0 ? errno : ENOSPC;
            return false;
        }
        // Buffer, offset and remaining count move together, so a short write resumes at the first
        // unwritten byte.
        from += put;
        at += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

bool readAllAt(int fd, void* buffer, std::size_t count, off_t at) {
    auto* to = static_cast<char*>(buffer);
    while (count > 0) {
        const std::size_t want = count < piece ? count : piece;
        const ssize_t got = ::pread(fd, to, want, at);
        if (got < 0 && errno == EINTR) continue;
        // End of file before count bytes is a failure here, unlike in readInPieces; bytes already
        // read stay in the buffer.
        if (got <= 0) return false;
        to += got;
        at += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}
