// A plain-text document (the read-me the installer offers) shown as one
// page of the viewer. Paragraphs are separated by blank lines; a line
// underlined by a line of '=' or '-' is a heading (the first one, when the
// document begins with it, is the page's title); an indented line is kept
// as it is, in the fixed-pitch font. The same limits and checks as for a
// help file apply: the document comes from outside the viewer.
#pragma once

#include "help_file.h"
#include "help_topic.h"

#include <string>
#include <string_view>

class TextDocument {
public:
    // A tab moves an indented line on to the next multiple of this column.
    static constexpr std::size_t kTabWidth = 8;

    // fallbackTitle: the page's title when the document does not begin
    // with a heading (its file name, say).
    static bool read(const std::string& path, HelpTopic& page, HelpFile::Problem& problem);
    static bool parse(std::string_view text, const std::string& fallbackTitle, HelpTopic& page,
                      HelpFile::Problem& problem);
};
