// The include-list rule of the function window, for tests of the records
// our data and our importer write.
#pragma once

#include <string>

// Items "<name>" or "\"name\"" separated by blanks, each name ending in .h,
// .hpp or .hxx (any case). Gives an empty string when valid, else what is wrong.
std::string includeListProblem(const std::string& includes);
