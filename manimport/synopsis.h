// What a manual page's SYNOPSIS declares: its include lines and the text of
// each declaration, up to the feature test macro notes that follow them.
#pragma once

#include "roff_document.h"

#include <string>
#include <vector>

struct Synopsis {
    std::vector<std::string> includes;      // "<fcntl.h>", in order, each once
    std::vector<std::string> declarations;  // one statement each, ';' included
    int functionLikeDefines = 0;            // "#define NAME(args) ..." lines
};

Synopsis readSynopsis(const RoffSection& section);
