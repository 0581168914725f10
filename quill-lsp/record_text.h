// What the editor shows of a description: its signature with each
// parameter's place in it, and the hover text. Every text is valid UTF-8,
// whatever 8-bit text the record holds.
#pragma once

#include "core/function_description.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct SignatureText {
    std::string label;  // "int open(const char *pathname, int flags)"
    std::size_t parametersAt = 0;  // the byte of the label where "(" opens the parameters
    // Each parameter's [start, end) in the label, in UTF-16 code units.
    std::vector<std::pair<std::size_t, std::size_t>> parameters;
    bool variadic = false;  // the last parameter is "..."
};

SignatureText signatureOf(const FunctionDescription& record);
// One parameter as the signature shows it: its type and name.
std::string parameterText(const ArgumentEntry& argument);
// What the function does and returns, when it fails, its includes, version and see-also.
std::string hoverText(const FunctionDescription& record, bool markdown);
// A description text without the CR a CR LF record leaves at its end.
std::string shownText(const std::string& text);
