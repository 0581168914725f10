// A help topic as the viewer shows it: a number, a title, the keywords that
// lead to it, and paragraphs made of spans of text, some of which link to
// another topic or to a keyword.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HelpSpan {
    enum class Link { None, Topic, Keyword };
    std::string text;
    Link link = Link::None;
    std::uint32_t topic = 0;  // Link::Topic
    std::string keyword;      // Link::Keyword

    bool operator==(const HelpSpan&) const = default;
};

struct HelpParagraph {
    // Text is wrapped to the window; a bullet is an item of a list; a
    // verbatim line is shown as it is, in a fixed-pitch font; a heading
    // stands out as a title does.
    enum class Kind { Text, Bullet, Verbatim, Heading };
    Kind kind = Kind::Text;
    std::vector<HelpSpan> spans;

    bool operator==(const HelpParagraph&) const = default;
};

struct HelpTopic {
    std::uint32_t number = 0;
    std::string title;
    std::vector<std::string> keywords;
    std::vector<HelpParagraph> paragraphs;
};
