// The two files a converter works on, named from its one argument: the
// argument's extension (from the last '.' of its last component) is replaced
// by ".txt" for the text export and by ".adb" for the database, so both lie
// side by side under one base name. An argument with no extension is the
// base name itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ConverterPaths {
    std::string text;
    std::string database;
};

// None for an empty argument or one that names a folder (ends in a separator).
std::optional<ConverterPaths> converterPaths(std::string_view argument);
