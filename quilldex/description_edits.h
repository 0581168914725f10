// The checks a description's edited fields pass before the function window
// takes them: the include list rule, the prefix, the name, and the texts no
// field may hold (a tag opening, which would split the record when it is
// read back, and line breaks, which would end its line).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The include list normalised: items "<name>" or "\"name\"" with header
// extensions (.h, .hpp, .hxx, any case), blanks beside the brackets trimmed,
// one blank between items. None when the list is not valid; a blank list is
// valid and becomes empty.
std::optional<std::string> normaliseIncludeList(std::string_view text);

// "::", or one or more identifiers each followed by "::".
bool isValidPrefix(std::string_view text);

// An optional '~' and then identifier characters (a letter or '_' first).
bool isValidFunctionName(std::string_view text);

// Why an edited text cannot be stored as a field's value, if it cannot.
enum class FieldRefusal { None, TagOpening, LineBreak, AtSign };
// Every field refuses "[@" and line breaks; a type also refuses '@', which
// separates the parts of an argument's line.
[[nodiscard]] FieldRefusal refuseFieldText(std::string_view text, bool isType);
