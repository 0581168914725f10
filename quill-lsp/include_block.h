// Where the include lines a description names go in a C file: into the
// file's include block, the ones it lacks only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct IncludeInsertion {
    std::size_t offset = 0;  // a line start outside any comment
    std::string text;        // "#include <x.h>\n" lines; empty when nothing is missing
    std::vector<std::string> added;  // the headers added, as written ("<x.h>")
};

// A file's include block, read once for as many records as a request asks about.
class IncludeBlock {
public:
    // The lines go after the last include line of the file that stands
    // outside comments, or, without one, after the file's opening comments
    // and include guard.
    explicit IncludeBlock(std::string_view text);

    // `statements` are "#include X" lines (LF or CR LF) as includeStatements
    // gives them; a header the file already includes (in <> or "", the same
    // name) is never added again.
    IncludeInsertion insertion(std::string_view statements) const;

private:
    std::vector<std::string> present_;  // the headers included, without their brackets
    std::size_t offset_ = 0;
    bool needsBreak_ = false;  // the file ends without a line break where the lines go
};

// IncludeBlock(text).insertion(statements).
IncludeInsertion includeInsertion(std::string_view text, std::string_view statements);
