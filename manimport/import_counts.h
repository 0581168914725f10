// What an import run read, made and left out, for the summary and the figures.
#pragma once

#include <string>
#include <vector>

struct ImportCounts {
    int pagesRead = 0;
    int pagesUnreadable = 0;
    int aliasPages = 0;                 // pages that only include another page (.so)
    int pagesWithoutPrototypes = 0;     // no function declared in SYNOPSIS
    int declarations = 0;               // statements in SYNOPSIS sections
    int notFunctions = 0;               // variables, types, macro calls
    int functionsDeclared = 0;          // prototypes and function-like macros
    int functionsImported = 0;          // records written
    int repeatedInPage = 0;             // a second prototype of a name on one page
    int repeatedAcrossPages = 0;        // a name another page also declares (its own page wins)
    int untypedMacros = 0;              // skipped: function-like macros without types
    int fixedArgumentForms = 0;         // skipped: syscall(SYS_x, ...) and ioctl request forms
    int notCPages = 0;                  // skipped: pages of Perl modules in section 3
    int functionLikeDefines = 0;        // skipped: "#define NAME(args)" lines
    int complexDeclarators = 0;         // skipped: returning function pointers and the like
    int unbalanced = 0;                 // skipped: brackets that do not pair up
    int variadic = 0;                   // read with a "..." parameter
    int functionPointerParameters = 0;  // read with a function pointer parameter
    int restrictDropped = 0;            // read without their "restrict" qualifiers
    int arraysAdjusted = 0;             // read with array parameters as pointers
    int unnamedParameters = 0;          // read with parameters named by their place (arg2)
    int untypedArguments = 0;           // macros read with arguments that have no type (isgreater(x, y))
    int systemCalls = 0;                // read from syscall(SYS_x, ...) forms
    int wrappersPreferred = 0;          // ... whose wrapper the headers now declare, called as such
    int notBuilding = 0;                // records told why a call does not build here
    int alternativesDropped = 0;        // records that would pass the record limit with their values
    int tooLong = 0;                    // skipped: records over the limit even without them
    int withParameters = 0;             // imported functions that take parameters
    int withDescribedParameter = 0;     // ... of which one or more parameters has a description
    int withAllParametersDescribed = 0; // ... of which every parameter has one
    int onPagesListingConstants = 0;    // imported functions whose page lists tagged constants
    int withAlternatives = 0;           // ... of which one or more parameters offers them
    std::vector<std::string> problems;  // "path: reason" for every unreadable page
    std::vector<std::string> failures;  // "path: reason" for every page or folder named that could not be read

    void add(const ImportCounts& other);
};
