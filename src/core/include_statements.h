// The include statements for a description's includes field, as the
// Include button puts them on the clipboard.
#pragma once

#include "function_description.h"

#include <optional>
#include <string>

// The statements never take more than this many characters together.
inline constexpr std::size_t kMaxIncludeText = 9999;

// One "#include <word>" line ending in CR LF for each blank-separated word
// of the includes field. None when the field is empty, has no words or
// begins with "no "; statements that would pass the bound are left out
// whole, from the first that does not fit.
std::optional<std::string> includeStatements(const FunctionDescription& description);
