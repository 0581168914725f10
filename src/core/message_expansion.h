// Expanding a catalogue text with its arguments.
#pragma once

#include "message_arg.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// %s inserts the next argument as text, %d as a signed 16-bit number, %%
// a single '%'; arguments are taken in the order of the placeholders, and a
// placeholder without an argument inserts nothing. The result is cut at
// maxLength characters. Gives false, with the text expanded so far, at a
// '%' followed by anything else (the caller ends the program: the catalogue
// is broken).
bool expandMessage(std::string_view text, std::span<const MessageArg> args, std::string& out,
                   std::size_t maxLength);
