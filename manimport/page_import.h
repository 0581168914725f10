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

// What one record offers a user, for the figures of the run.
struct RecordFigures {
    bool withParameters = false;         // takes parameters
    bool describedParameter = false;     // one or more of them has a description
    bool allParametersDescribed = false; // every one of them has
    bool onPageListingConstants = false;
    bool withAlternatives = false;       // offers values for a parameter
};

struct PageFunction {
    FunctionDescription description;
    // Lower is better when two pages declare one name: the function's own
    // page first, then the page that names the fewest functions.
    int rank = 0;
    RecordFigures figures;
};

// `pageName` is how the records name their page, such as "open(2)".
std::vector<PageFunction> importPage(const RoffDocument& page, const std::string& pageName, ImportCounts& counts);

// The standard a STANDARDS or CONFORMING TO text names first for the
// function (or for all, when the text does not speak of functions one by
// one), from the table of standards, cut down to the characters a version
// may hold: "POSIX.1-2008." gives "POSIX.1.2008". Empty when it names none.
std::string versionFromStandards(const std::string& text, const std::string& function = "");

// What a page says that keeps a call from building: "not in glibc",
// "removed in Linux 2.6", "s390 only", and with `libraryToo` the library
// of its own it names ("link with -lkeyutils"). Empty when it says
// nothing of the kind.
std::string buildHint(const RoffDocument& page, bool libraryToo);

// What a page says that keeps a call of its functions from building even
// where the headers seem to declare them: "no glibc wrapper", "the C
// library's headers no longer declare it". Empty otherwise.
std::string forcedBuildHint(const RoffDocument& page);

// The names of the standards a version may come from.
const std::vector<std::string>& knownStandards();
