// lzpack: compresses files into the classic compressed format.
//   lzpack INPUT OUTPUT          writes OUTPUT
//   lzpack -d FOLDER INPUT...    writes each INPUT into FOLDER under its
//                                compressed name (last character '_')
//
// Exit status: 0 done, 1 a file could not be read or written, 2 usage; every
// failure says why in one line on standard error. Only regular files are
// read (a FIFO or device could hang the run or never end), and only up to
// kMaxInput bytes, refused before anything is read. An output is replaced
// only when it is a regular file (or absent), and only by a complete new
// one, so a failed run leaves every earlier output as it was.
#include "lzpack/szdd_compressor.h"

#include "core/replacement_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Installation files are small; the format could state up to 4 GiB, but the
// whole input and its compressed form are held in memory.
constexpr std::uint64_t kMaxInput = std::uint64_t{256} << 20;

bool failed(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "lzpack: %s: %s\n", path.c_str(), why.c_str());
    return false;
}

bool readInput(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return failed(path, std::string("cannot be read: ") + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        const std::string kind = ReplacementFile::notAFile(path);
        return failed(path, (kind.empty() ? std::string("is not a regular file") : kind) + ", so it is not read");
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxInput) {
        ::close(fd);
        return failed(path, "is " + std::to_string(info.st_size) + " bytes; lzpack packs at most " +
                                std::to_string(kMaxInput) + " bytes");
    }
    out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    // The size was taken before reading: a file that grows meanwhile gives
    // what it held then, one that shrinks is an error.
    while (done < out.size()) {
        const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            const int error = got < 0 ? errno : 0;
            ::close(fd);
            return failed(path, error ? std::string("cannot be read: ") + std::strerror(error)
                                      : std::string("became shorter while it was read"));
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return true;
}

bool writeOutput(const std::string& path, const std::string& bytes) {
    ReplacementFile output(path);
    if (!output.create()) {
        if (output.targetRefused()) return failed(path, output.problem() + ", so it is not replaced");
        return failed(path, "cannot be written: " + output.problem());
    }
    if (!output.writeAll(bytes.data(), bytes.size()) || !output.commit())
        return failed(path, "cannot be written: " + output.problem());
    return true;
}

bool pack(const std::string& input, const std::string& output) {
    std::string data;
    if (!readInput(input, data)) return false;
    std::string name = std::filesystem::path(input).filename().string();
    char missing = name.empty() ? '\0' : name.back();
    return writeOutput(output, lzpack::compressSzdd(data, missing));
}

int usage() {
    std::fprintf(stderr, "usage: lzpack INPUT OUTPUT\n       lzpack -d FOLDER INPUT...\n");
    return 2;
}

int run(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "-d") == 0) {
        if (argc < 4) return usage();
        std::string folder = argv[2];
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (!std::filesystem::is_directory(folder, error)) {
            failed(folder, "is not a folder and cannot be made one");
            return 1;
        }
        bool ok = true;
        for (int i = 3; i < argc; ++i) {
            std::string name = std::filesystem::path(argv[i]).filename().string();
            ok = pack(argv[i], folder + "/" + lzpack::compressedName(name)) && ok;
        }
        return ok ? 0 : 1;
    }
    if (argc != 3) return usage();
    return pack(argv[1], argv[2]) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit makes a write fail, which is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    // The standard library's one way to fail here: an input too big for the
    // memory at hand. Said in one line, like every other failure.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "lzpack: not enough memory\n");
        return 1;
    }
}
