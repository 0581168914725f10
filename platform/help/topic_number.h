// Topic numbers as help files and help requests write them: decimal digits
// only, 0 to 4294967295.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace platform {

inline bool parseTopicNumber(std::string_view s, std::uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v > 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace platform
