// Parses arbitrary command strings. Whatever is accepted must hold no control
// character in a name or argument, and a name must be plain (no bracket, comma
// or quote), so no argument can have smuggled in a second command.
#include "platform/ddeml/progman_command.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::ProgmanCommand> commands;
    bool ok = platform::parseProgmanCommands(text, commands);
    if (!ok && !commands.empty()) std::abort();
    for (const auto& command : commands) {
        if (command.name.empty()) std::abort();
        for (unsigned char c : command.name)
            if (c < 0x20 || c == 0x7F || c == '[' || c == ']' || c == '(' || c == ')' || c == ',' || c == '"')
                std::abort();
        for (const auto& argument : command.arguments)
            for (unsigned char c : argument)
                if (c < 0x20 || c == 0x7F) std::abort();
    }
    return 0;
}
