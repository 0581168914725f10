// The value of a header's #if, #ifdef or #elif condition in a file that
// starts with "#define _GNU_SOURCE", as far as it can be told without
// compiling: the feature macros the C library's <features.h> makes of
// _GNU_SOURCE, the machine's own macros and C (not C++) are known; any other
// macro may be defined by a header read before, so a condition on it is
// Unknown, never false. Only a False condition hides what it guards.
#pragma once

#include <optional>
#include <string_view>

class PreprocessorCondition {
public:
    enum class Value { False, True, Unknown };

    // `expression` is the text after #if or #elif, comments removed.
    static Value ofIf(std::string_view expression);
    // `name` is the word after #ifdef (or #ifndef, negated by the caller).
    static Value ofDefined(std::string_view name);

private:
    // A macro's value where it is known: 0 for one known to be undefined.
    static std::optional<long long> known(std::string_view name);
    static std::optional<bool> isDefined(std::string_view name);
};
