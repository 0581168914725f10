#include "man_page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

struct GzCloser {
    void operator()(gzFile_s* file) const { gzclose(file); }
};
using GzHandle = std::unique_ptr<gzFile_s, GzCloser>;

}  // namespace

ManPageText readManPageFile(const std::string& path) {
    ManPageText out;
    // Opened without waiting, so that a FIFO or a device named as a page
    // is refused rather than read (or waited on) forever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out.problem = std::strerror(errno);
        return out;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        out.problem = "not a regular file";
        ::close(fd);
        return out;
    }
    if (static_cast<unsigned long long>(info.st_size) > kMaxManPageBytes) {
        out.problem = "larger than " + std::to_string(kMaxManPageBytes / (1024 * 1024)) + " MiB";
        ::close(fd);
        return out;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    errno = 0;
    // gzdopen reads a file that is not compressed as it is; it owns the
    // descriptor from here on.
    GzHandle file(gzdopen(fd, "rb"));
    if (!file) {
        out.problem = errno ? std::strerror(errno) : "cannot be opened";
        ::close(fd);
        return out;
    }
    char buffer[65536];
    for (;;) {
        int got = gzread(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            int code = 0;
            const char* message = gzerror(file.get(), &code);
            out.problem = code == Z_ERRNO ? std::strerror(errno) : std::string("damaged: ") + message;
            out.text.clear();
            return out;
        }
        if (got == 0) break;
        if (out.text.size() + static_cast<std::size_t>(got) > kMaxManPageBytes) {
            out.problem = "larger than " + std::to_string(kMaxManPageBytes / (1024 * 1024)) + " MiB expanded";
            out.text.clear();
            return out;
        }
        out.text.append(buffer, static_cast<std::size_t>(got));
    }
    // A truncated compressed stream reads as a short one; gzread reports it
    // only through the error state.
    int code = 0;
    const char* message = gzerror(file.get(), &code);
    if (code != Z_OK && code != Z_STREAM_END) {
        out.problem = std::string("damaged: ") + message;
        out.text.clear();
        return out;
    }
    if (out.text.find('\0') != std::string::npos) {
        out.problem = "holds NUL bytes: not a roff source";
        out.text.clear();
        return out;
    }
    out.ok = true;
    return out;
}
