// One request to the help viewer, as it crosses to another process: as the
// viewer's argument vector when the viewer is started, or as the text of a
// request file for a viewer that already runs. Both forms are checked on the
// way in: a request comes from outside the program that reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class HelpRequest {
public:
    // Text: a plain-text document (a read-me), shown as one page; nothing
    // else may be asked of it.
    enum class Kind { Contents, Context, Key, PartialKey, HelpOnHelp, Text };

    static constexpr std::size_t kMaxFile = 1024;
    static constexpr std::size_t kMaxKey = 255;
    static constexpr std::size_t kMaxText = 4096;

    Kind kind = Kind::Contents;
    std::string file;          // empty only for HelpOnHelp; the document for Text
    std::uint32_t context = 0;  // Context only
    std::string key;           // Key and PartialKey only

    // The viewer's arguments after its own name: every value is its own
    // element after its option, so a value never reads as an option.
    std::vector<std::string> arguments() const;
    // No arguments at all: the viewer's own help.
    static bool fromArguments(const std::vector<std::string>& arguments, HelpRequest& out, std::string& why);

    std::string text() const;
    static bool fromText(std::string_view text, HelpRequest& out, std::string& why);

    // A file name or key holds no control characters and fits its limit.
    bool valid(std::string& why) const;

    bool operator==(const HelpRequest&) const = default;
};

}  // namespace platform
