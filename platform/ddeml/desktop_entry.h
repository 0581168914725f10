// Writing values of freedesktop Desktop Entry files so that they read back
// exactly: string escapes for every value, and the quoting of Exec arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::desktop {

// A string value: '\' as "\\", blanks at either end as "\s" (a reader drops
// them otherwise). The text must hold no control characters.
std::string escapeValue(std::string_view text);

// The Exec value running `argv` with no field codes: every argument quoted,
// '"', '`', '$' and '\' escaped inside the quotes, '%' doubled, and the
// whole then escaped as a string value.
std::string execValue(const std::vector<std::string>& argv);

}  // namespace platform::desktop
