// Our compressor for the classic compressed file format the installer's
// expander reads (layout in platform/lzexpand/szdd_format.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lzpack {

// The compressed file for these bytes; `missingChar` is the last character of
// the original name, recorded for the reader.
std::string compressSzdd(std::string_view data, char missingChar);

// The name a compressed file is shipped under: the last character becomes '_'.
std::string compressedName(std::string_view name);

}  // namespace lzpack
