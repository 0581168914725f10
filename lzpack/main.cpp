// lzpack: compresses files into the classic compressed format.
//   lzpack INPUT OUTPUT          writes OUTPUT
//   lzpack -d FOLDER INPUT...    writes each INPUT into FOLDER under its
//                                compressed name (last character '_')
#include "lzpack/szdd_compressor.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace {

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Written beside the target and renamed over it, so a failed run leaves no
// half-written file under the shipped name.
bool writeFile(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".lzpack-tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) std::filesystem::remove(temporary, error);
    return !error;
}

bool pack(const std::string& input, const std::string& output) {
    std::string data;
    if (!readFile(input, data)) {
        std::fprintf(stderr, "lzpack: cannot read %s\n", input.c_str());
        return false;
    }
    if (data.size() > UINT32_MAX) {
        std::fprintf(stderr, "lzpack: %s is too large for the format\n", input.c_str());
        return false;
    }
    std::string name = std::filesystem::path(input).filename().string();
    char missing = name.empty() ? '\0' : name.back();
    if (!writeFile(output, lzpack::compressSzdd(data, missing))) {
        std::fprintf(stderr, "lzpack: cannot write %s\n", output.c_str());
        return false;
    }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: lzpack INPUT OUTPUT\n       lzpack -d FOLDER INPUT...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "-d") == 0) {
        if (argc < 4) return usage();
        std::string folder = argv[2];
        std::error_code error;
        std::filesystem::create_directories(folder, error);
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
