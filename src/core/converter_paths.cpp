/*
 * Turns one argument into two file names by unifying the separators and swapping the last
 * component's extension.
 */
#include "core/converter_paths.h"

#include <algorithm>

std::optional<ConverterPaths> converterPaths(std::string_view argument) {
    std::string base(argument);
    std::replace(base.begin(), base.end(), '\\', '/');
    if (base.empty() || base.back() == '/') return std::nullopt;
    std::string::size_type leaf = base.rfind('/');
    leaf = (leaf == std::string::npos) ? 0 : leaf + 1;
    std::string::size_type dot = base.rfind('.');
    // In "a.b/file" the dot lies before the leaf and stays; "x.y.txt" loses only ".txt".
    if (dot != std::string::npos && dot >= leaf) base.erase(dot);
    if (base.size() == leaf) return std::nullopt;  // nothing before the extension
    return ConverterPaths{base + ".txt", base + ".adb"};
}
