// The settings merge over any user file and any shipped file (the input is
// split at its first NUL): every line of the user's file stays, in order, and
// merging again changes nothing, so reinstalling never piles keys up.
#include "settings_merge.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find('\0');
    std::string user = input.substr(0, split);
    std::string shipped = split == std::string::npos ? std::string() : input.substr(split + 1);

    std::string merged = mergeSettings(user, shipped);
    std::vector<std::string> kept = linesOf(user);
    std::vector<std::string> out = linesOf(merged);
    std::size_t next = 0;
    for (const std::string& line : out)
        if (next < kept.size() && line == kept[next]) ++next;
    if (next != kept.size()) std::abort();
    if (mergeSettings(merged, shipped) != merged) std::abort();
    return 0;
}
