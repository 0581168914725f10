// The command strings Program Manager takes over DDE:
//   [Name(argument,argument,...)][Name(...)]...
// An argument is bare text (blanks around it dropped) or quoted with '"', in
// which a doubled '"' is one quote and brackets and commas are plain text.
// A bare argument may not hold a bracket, parenthesis or quote, and no part
// of the string may hold a control character or be invalid UTF-8: such a
// string is refused whole, so nothing in an argument can become a command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProgmanCommand {
    std::string name;
    std::vector<std::string> arguments;
};

// False, with `commands` empty, when the string is not a well-formed list of
// at least one command.
bool parseProgmanCommands(std::string_view text, std::vector<ProgmanCommand>& commands);

}  // namespace platform
