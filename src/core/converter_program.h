// The whole of a converter's main: the standard options, a file size limit
// that makes a write fail (reported) instead of ending the program half way,
// its messages under its own title, and the conversion of its arguments.
#pragma once

#include "core/message_catalog.h"
#include "core/program_options.h"

#include <string>
#include <vector>

using Conversion = int (*)(const std::vector<std::string>& arguments, MessageCatalog& messages);

// The program's exit status.
int runConverterProgram(int argc, char** argv, const ProgramHelp& help, const char* title, Conversion convert);
