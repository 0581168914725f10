// Turns one manual page into descriptions: one per function its SYNOPSIS
// declares, with the page's one-line summary, includes, standard, related
// pages and, per parameter, the first sentence of the page that names it and
// the constants the page lists for it.
#pragma once

#include "import_counts.h"
#include "roff_document.h"

#include "core/function_description.h"

#include <string>
#include <vector>

// `pageName` is how the records name their page, such as "open(2)".
std::vector<FunctionDescription> importPage(const RoffDocument& page, const std::string& pageName,
                                            ImportCounts& counts);

// The first standard a STANDARDS or CONFORMING TO text names, cut down to
// the characters a version may hold: "POSIX.1-2008." gives "POSIX.1.2008".
std::string versionFromStandards(const std::string& text);

// The sentences of a text, each without its surrounding blanks.
std::vector<std::string> sentencesOf(const std::string& text);
