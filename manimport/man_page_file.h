// Reads a manual page's source, gzip-compressed as installed or plain.
#pragma once

#include <cstddef>
#include <string>

struct ManPageText {
    bool ok = false;
    std::string text;
    std::string problem;  // why it could not be read, when !ok
};

// Pages larger than this once expanded are refused rather than read whole.
inline constexpr std::size_t kMaxManPageBytes = 16 * 1024 * 1024;

ManPageText readManPageFile(const std::string& path);
