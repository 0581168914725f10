#include "man_page_file.h"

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
    errno = 0;
    // gzopen reads a file that is not compressed as it is.
    GzHandle file(gzopen(path.c_str(), "rb"));
    if (!file) {
        out.problem = errno ? std::strerror(errno) : "cannot be opened";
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
